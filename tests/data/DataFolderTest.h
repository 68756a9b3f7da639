#pragma once
// A data folder in a temporary folder, set up the way the Code Library sets up a new one, and the
// few helpers the data tests share.
#include "components/data/DataEngine.h"
#include "components/text/FileSystemCalls.h"
#include "text/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The statements the Code Library sends when it sets up a data folder, as it sends them.
inline const std::string kCreateSnippetTypes =
    "Create Table SnippetTypes (Id Integer, Name String(50));\r\n"
    "Insert Into SnippetTypes Values (2, 'HTML'; 3, 'PHP'; 4, 'JavaScript';5, 'ASP';6, 'VB6');\r\n";
inline const std::string kCreateAuthors = "Create Table Authors (ID Integer, Name String(50));\r\nInsert "
                                          "Into Authors Values (2, 'Telvin Kestrow');\r\n";
inline const std::string kSeedProcedureLib =
    "Select * Into ProcedureLib [extension=dat, Delimited=true, RecordDelimiter=chr$(255) & chr$(254), "
    "TextQualifier=chr$(252), FieldDelimiter=chr$(253)] From ProcedureLib_Old Where ID < 20";
inline const std::string kOpenProcedures = "Select * From Procedurelib Split By SnippetTypesID, AuthorsID";

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// The Code Library's Add: the last row's ID plus one, filed under author 2 and the given type.
// Answers the ID it numbered; the row keeps another when a second writer took that one meanwhile.
inline int64_t AddSnippet(DataEngine& engine, const std::string& name, int type) {
    engine.MoveLast(0);
    int64_t id = engine.Fields().Item("ID").Value().Number() + 1;
    engine.AddNew();
    engine.Fields().Item("id").SetValue(id);
    engine.Fields().Item("name").SetValue(name);
    engine.Fields().Item("Date").SetValue("05/06/2024");
    engine.Fields().Item("AuthorsID").SetValue(2);
    engine.Fields().Item("SnippetTypesid").SetValue(type);
    engine.Update();
    engine.Refresh();
    return id;
}

// Keeps every Error an engine raises and marks it handled.
class ErrorLog {
public:
    explicit ErrorLog(DataEngine& engine) {
        engine.OnError([this](const std::string& message, bool& handled) {
            mMessages.push_back(message);
            handled = true;
        });
    }
    const std::vector<std::string>& Messages() const { return mMessages; }
    std::string Last() const { return mMessages.empty() ? "" : mMessages.back(); }

private:
    std::vector<std::string> mMessages;
};

class DataFolderTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(Folder()); }
    void TearDown() override { FileSystemCalls::SetFailAt(0, 0); }

    std::string Folder() const { return mFolder.Path("data"); }
    std::string File(const std::string& table) const { return Folder() + "/" + table + ".dat"; }
    std::string Bytes(const std::string& table) const { return TempFolder::ReadBytes(File(table)); }

    // Runs statements that must succeed.
    void Run(const std::string& sql) {
        DataEngine engine;
        ASSERT_TRUE(engine.Execute(sql, Folder())) << sql;
    }

    // A fresh install: the shipped library beside the tables that setup makes.
    void SetUpLibrary() {
        TempFolder::WriteBytes(File("ProcedureLib_Old"),
                               TempFolder::ReadBytes(PENWICK_SOURCE_DIR "/data/ProcedureLib_Old.dat"));
        Run(kCreateSnippetTypes);
        Run(kCreateAuthors);
        Run(kSeedProcedureLib);
    }

    // Each row of the open result from MoveFirst to EOF, its fields joined by '|'.
    static std::vector<std::string> Walk(DataEngine& engine) {
        std::vector<std::string> rows;
        for (engine.MoveFirst(0); !engine.Eof(); engine.MoveNext(0))
            rows.push_back(CurrentRow(engine));
        return rows;
    }

    static std::string CurrentRow(DataEngine& engine) {
        std::string row;
        for (int32_t i = 0; i < engine.Fields().Count(); ++i)
            row += (i ? "|" : "") + engine.Fields().Item(i).Value().Text();
        return row;
    }

    TempFolder mFolder;
};
