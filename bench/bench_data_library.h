#pragma once
// The Code Library's snippet table under load: a library of n snippets of about 2 KB, in our table
// files and in an SQLite database (WAL, synchronous=FULL) holding the same rows, and the operations the
// library window makes, each timed on both in the same run: opening its queries and listing one group;
// Find by name; Add; Update; Delete. The writes are also set beside the floor of any whole-file rewrite:
// copying the table file and syncing the copy. Both sides list, find and change the same rows; a
// difference stops the benchmark, since a fast wrong answer is no figure.
#include "BenchFiles.h"
#include "BenchReport.h"

#include "components/data/DataEngine.h"
#include "components/data/ProcedureLibrary.h"
#include "components/data/TableFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace bench::data {

namespace fs = std::filesystem;

// Authors and snippet types get the IDs 2 to 6, as the shipped tables number them.
constexpr int kFirstId = 2;
constexpr int kKinds = 5;
constexpr size_t kCodeBytes = 2048;

[[noreturn]] inline void Stop(const std::string& why) {
    std::fprintf(stderr, "bench data: %s\n", why.c_str());
    std::exit(1);
}

inline void Check(bool fine, const std::string& what) {
    if (!fine) Stop(what);
}

struct Snippet {
    int64_t id;
    std::string name;
    std::string date;
    int64_t author;
    int64_t type;
    std::string code;
};

// About 2 KB of PHP and HTML, one CR LF ended line after another, as a text box hands it over.
inline std::string CodeText(uint32_t seed) {
    SampleLines lines(seed);
    std::string text;
    while (text.size() < kCodeBytes)
        text += lines.Next() + "\r\n";
    return text;
}

inline Snippet MakeSnippet(int64_t id, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(kFirstId, kFirstId + kKinds - 1);
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/20%02d", int(id % 12) + 1, int(id % 28) + 1, int(id % 25));
    const int64_t author = kind(random);
    return {id, "Snippet " + std::to_string(id), date, author, kind(random), CodeText(uint32_t(id))};
}

// --- SQLite: the same tables, with the indexes a library that lists groups and finds names would make.

class Database {
public:
    explicit Database(const std::string& path) {
        Check(sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                  SQLITE_OK,
              "cannot open " + path);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");
    }
    ~Database() { sqlite3_close(mDb); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            Stop(sql + ": " + (error ? error : "failed"));
    }
    sqlite3* Handle() const { return mDb; }

private:
    sqlite3* mDb = nullptr;
};

class Query {
public:
    Query(const Database& db, const std::string& sql) : mDb(db.Handle()) {
        Check(sqlite3_prepare_v2(mDb, sql.c_str(), -1, &mStatement, nullptr) == SQLITE_OK,
              sql + ": " + sqlite3_errmsg(mDb));
    }
    ~Query() { sqlite3_finalize(mStatement); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, int64_t value) {
        sqlite3_bind_int64(mStatement, index, value);
        return *this;
    }
    Query& Bind(int index, const std::string& text) {
        sqlite3_bind_text(mStatement, index, text.data(), int(text.size()), SQLITE_STATIC);
        return *this;
    }
    // Answers whether a row came; a statement that failed stops the benchmark.
    bool Step() {
        const int status = sqlite3_step(mStatement);
        if (status != SQLITE_ROW && status != SQLITE_DONE) Stop(sqlite3_errmsg(mDb));
        return status == SQLITE_ROW;
    }
    int64_t Number(int column) const { return sqlite3_column_int64(mStatement, column); }
    std::string Text(int column) const {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
        return text ? text : "";
    }
    // Ready for the next binding and run, as a kept statement is reused.
    void Reset() {
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
    }

private:
    sqlite3* mDb;
    sqlite3_stmt* mStatement = nullptr;
};

inline void InsertSnippet(Database& db, const Snippet& s) {
    Query insert(db, "INSERT INTO procedurelib (id, name, date, authorsid, snippettypesid, codetext) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, s.id).Bind(2, s.name).Bind(3, s.date).Bind(4, s.author).Bind(5, s.type).Bind(6, s.code);
    insert.Step();
}

// --- The library on disk, made once for each size and copied afresh for every run.

struct Library {
    std::string folder;    // ProcedureLib.dat, Authors.dat, SnippetTypes.dat
    std::string database;  // the same rows in SQLite
    size_t snippets = 0;
    std::string TableFile() const { return folder + "/ProcedureLib.dat"; }
};

inline void MakeTables(const std::string& folder, size_t snippets) {
    fs::create_directories(folder);
    DataEngine setup;
    const char* const statements[] = {
        "Create Table SnippetTypes (Id Integer, Name String(50));\r\nInsert Into SnippetTypes Values (2, "
        "'HTML'; 3, 'PHP'; 4, 'JavaScript';5, 'ASP';6, 'VB6');\r\n",
        "Create Table Authors (ID Integer, Name String(50));\r\nInsert Into Authors Values (2, 'Telvin "
        "Kestrow'; 3, 'Ann Ward'; 4, 'Bo Lind'; 5, 'Cy Moss'; 6, 'Di Reyes');\r\n",
        ProcedureLibrary::kCreateEmpty.data()};
    for (const char* sql : statements)
        Check(setup.Execute(sql, folder), sql);
    setup.Close();

    // The rows go straight into the file through the engine's own writer: 100,000 Updates would
    // take an hour and measure nothing that the benchmark does not measure again.
    TableData table;
    table.schema = TableFile::Parse(ReadWhole(folder + "/ProcedureLib.dat"), "ProcedureLib.dat").schema;
    table.generation = 2;
    Database db(folder + "/library.sqlite");
    db.Exec("CREATE TABLE authors (id INTEGER PRIMARY KEY, name TEXT)");
    db.Exec("CREATE TABLE snippettypes (id INTEGER PRIMARY KEY, name TEXT)");
    db.Exec("INSERT INTO authors VALUES (2, 'Telvin Kestrow'), (3, 'Ann Ward'), (4, 'Bo Lind'), "
            "(5, 'Cy Moss'), (6, 'Di Reyes')");
    db.Exec("INSERT INTO snippettypes VALUES (2, 'HTML'), (3, 'PHP'), (4, 'JavaScript'), (5, 'ASP'), "
            "(6, 'VB6')");
    db.Exec("CREATE TABLE procedurelib (id INTEGER PRIMARY KEY, name TEXT, date TEXT, authorsid INTEGER, "
            "snippettypesid INTEGER, codetext TEXT)");
    db.Exec("BEGIN");
    std::mt19937 random(20240506);
    for (size_t i = 0; i < snippets; ++i) {
        const Snippet s = MakeSnippet(kFirstId + int64_t(i), random);
        table.rows.push_back(std::make_shared<const DataRow>(DataRow{DataValue(s.id), DataValue(s.name),
                                                                     DataValue(s.date), DataValue(s.author),
                                                                     DataValue(s.type), DataValue(s.code)}));
        InsertSnippet(db, s);
    }
    db.Exec("COMMIT");
    db.Exec("CREATE INDEX procedurelib_split ON procedurelib (snippettypesid, authorsid, id)");
    db.Exec("CREATE INDEX procedurelib_name ON procedurelib (name)");
    const std::string bytes = TableFile::Write(table);
    std::ofstream(folder + "/ProcedureLib.dat", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh copy of the library of n snippets; the original is made on the first run and kept.
inline Library FreshLibrary(size_t snippets) {
    const std::string name = "data-library-" + std::to_string(snippets);
    const std::string made = CacheFolder() + "/" + name;
    if (!fs::exists(made + "/complete")) {
        fs::remove_all(made);
        fs::remove_all(made + ".part");
        MakeTables(made + ".part", snippets);
        std::ofstream(made + ".part/complete") << snippets << "\n";
        fs::rename(made + ".part", made);
    }
    Library library{CacheFolder() + "/" + name + "-run", "", snippets};
    fs::remove_all(library.folder);
    fs::copy(made, library.folder);
    library.database = library.folder + "/library.sqlite";
    // Both sides from the page cache, so that neither pays for the disk the other did not, and the
    // copies on disk, so that their writing back does not slow the syncs that are measured.
    for (const auto& entry : fs::directory_iterator(library.folder)) {
        ReadWhole(entry.path().string());
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0 && ::fsync(fd) == 0, "cannot sync " + entry.path().string());
        ::close(fd);
    }
    return library;
}

// --- The floor of a whole-file rewrite: the table file copied to a new file by the kernel, which
// touches no memory of ours, and the copy synced.

inline void CopyAndSync(const std::string& from) {
    const std::string to = from + ".floor";
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(in >= 0 && out >= 0, "cannot copy " + from);
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
        Check(n >= 0, "cannot copy " + from);
        if (n == 0) break;
    }
    Check(::fsync(out) == 0, "cannot sync " + to);
    ::close(out);
    ::close(in);
}

// --- The library window's operations, on our engine.

// The Code Library's three queries, open until its window closes.
struct OurQueries {
    DataEngine authors, procedures, types;
};

inline int64_t FirstId(const std::string& sql, const std::string& folder) {
    DataEngine engine;
    Check(engine.Execute(sql, folder), sql);
    engine.MoveFirst(0);
    const int64_t id = engine.Fields().Item("id").Value().Number();
    engine.Close();
    return id;
}

// Opens the queries, takes the first author and type as the filters do, and lists that group's
// snippets (name and locator) as the list box is filled. Answers the names listed.
inline std::vector<std::string> OpenOurs(OurQueries& q, const std::string& folder) {
    Check(q.authors.Execute("select id, name from authors order by id", folder), "authors");
    q.procedures.Execute("Select * From Procedurelib Split By SnippetTypesID, AuthorsID", folder);
    Check(q.types.Execute("select * from SnippetTypes order by id", folder), "snippet types");
    const int64_t author = FirstId("select * from authors", folder);
    const int64_t type = FirstId("select * from SnippetTypes", folder);
    std::vector<std::string> listed;
    std::vector<int32_t> locators;
    DataEngine& p = q.procedures;
    for (p.FirstSplit(); !p.EndOfSplits(); p.NextSplit()) {
        if (p.Fields().Item("SnippetTypesID").Value().Number() != type ||
            p.Fields().Item("AuthorsID").Value().Number() != author)
            continue;
        for (p.MoveFirst(0); !p.Eof(); p.MoveNext(0)) {
            listed.push_back(p.Fields().Item("name").Value().Text());
            locators.push_back(p.Position());
        }
        break;
    }
    return listed;
}

// Answers the ID of the snippet found, 0 when none is.
inline int64_t FindOurs(DataEngine& procedures, const std::string& name) {
    return procedures.Find("name", DataValue(name)) ? procedures.Fields().Item("Id").Value().Number() : 0;
}

// Add: a name not taken yet gets the last ID plus one, today's date and the filters' author and type.
inline int64_t AddOurs(DataEngine& procedures, const std::string& name) {
    Check(FindOurs(procedures, name) == 0, "the new name is taken");
    procedures.MoveLast(0);
    const int64_t id = procedures.Fields().Item("ID").Value().Number() + 1;
    procedures.AddNew();
    procedures.Fields().Item("id").SetValue(id);
    procedures.Fields().Item("name").SetValue(name);
    procedures.Fields().Item("Date").SetValue("05/06/2024");
    procedures.Fields().Item("AuthorsID").SetValue(kFirstId);
    procedures.Fields().Item("SnippetTypesid").SetValue(kFirstId);
    Check(procedures.Update(), "Add did not store the row");
    procedures.Refresh();
    return id;
}

// Update: the snippet chosen in the list, every field of the Modify tab written back.
inline void UpdateOurs(DataEngine& procedures, const std::string& name, const Snippet& edit) {
    Check(FindOurs(procedures, name) != 0, "the snippet to update is missing");
    procedures.Fields().Item("Name").SetValue(edit.name);
    procedures.Fields().Item("CodeText").SetValue(edit.code);
    procedures.Fields().Item("Date").SetValue(edit.date);
    procedures.Fields().Item("AuthorsID").SetValue(edit.author);
    procedures.Fields().Item("SnippetTypesid").SetValue(edit.type);
    Check(procedures.Update(), "Update did not store the row");
}

inline void DeleteOurs(DataEngine& procedures, const std::string& name) {
    Check(FindOurs(procedures, name) != 0, "the snippet to delete is missing");
    Check(procedures.Delete(), "Delete did not remove the row");
}

// --- The same operations on SQLite.

inline std::vector<std::string> OpenSqlite(std::unique_ptr<Database>& db, const std::string& path) {
    db = std::make_unique<Database>(path);
    for (const char* sql :
         {"select id, name from authors order by id", "select * from snippettypes order by id"}) {
        Query rows(*db, sql);
        while (rows.Step()) {
        }
    }
    Query authors(*db, "select * from authors"), types(*db, "select * from snippettypes");
    Check(authors.Step() && types.Step(), "no authors or types");
    Query group(*db,
                "SELECT id, name FROM procedurelib WHERE snippettypesid = ? AND authorsid = ? ORDER BY id");
    group.Bind(1, types.Number(0)).Bind(2, authors.Number(0));
    std::vector<std::string> listed;
    std::vector<int64_t> ids;
    while (group.Step()) {
        ids.push_back(group.Number(0));
        listed.push_back(group.Text(1));
    }
    return listed;
}

inline int64_t FindSqlite(Query& find, const std::string& name) {
    find.Reset();
    find.Bind(1, name);
    return find.Step() ? find.Number(0) : 0;
}

inline int64_t AddSqlite(Database& db, const std::string& name) {
    Query find(db, "SELECT id FROM procedurelib WHERE name = ? ORDER BY id LIMIT 1");
    Check(FindSqlite(find, name) == 0, "the new name is taken in SQLite");
    Query last(db, "SELECT max(id) FROM procedurelib");
    last.Step();
    const Snippet added{last.Number(0) + 1, name, "05/06/2024", kFirstId, kFirstId, ""};
    InsertSnippet(db, added);
    return added.id;
}

inline void UpdateSqlite(Database& db, const std::string& name, const Snippet& edit) {
    Query find(db, "SELECT id FROM procedurelib WHERE name = ? ORDER BY id LIMIT 1");
    const int64_t id = FindSqlite(find, name);
    Check(id != 0, "the snippet to update is missing in SQLite");
    Query update(db, "UPDATE procedurelib SET name = ?, codetext = ?, date = ?, authorsid = ?, "
                     "snippettypesid = ? WHERE id = ?");
    update.Bind(1, edit.name).Bind(2, edit.code).Bind(3, edit.date).Bind(4, edit.author).Bind(5, edit.type);
    update.Bind(6, id).Step();
}

inline void DeleteSqlite(Database& db, const std::string& name) {
    Query find(db, "SELECT id FROM procedurelib WHERE name = ? ORDER BY id LIMIT 1");
    const int64_t id = FindSqlite(find, name);
    Check(id != 0, "the snippet to delete is missing in SQLite");
    Query remove(db, "DELETE FROM procedurelib WHERE id = ?");
    remove.Bind(1, id).Step();
}

// --- The run: every operation, several rounds, medians; one line for each figure.

struct Rounds {
    int open;
    int find;
    int write;
};

// What a user waits for, in ms. A library ten times larger gets ten times as much: the engine holds
// and rewrites the whole table, so its figures grow with the rows by design.
struct Budgets {
    double open;   // the window's queries opened and its list filled
    double find;   // one Find
    double write;  // one Add, Update or Delete, on disk when the click is done
};

struct Bench {
    Library library;
    std::string size;  // "10k", in the figures' names
    Budgets budget;
    std::string note;
};

inline void MeasureOpen(const Bench& b, int rounds) {
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        OurQueries q;
        std::unique_ptr<Database> db;
        double start = NowMs();
        const auto ourList = OpenOurs(q, b.library.folder);
        ours.push_back(NowMs() - start);
        start = NowMs();
        const auto theirList = OpenSqlite(db, b.library.database);
        theirs.push_back(NowMs() - start);
        Check(!ourList.empty() && ourList == theirList, "the two libraries list different snippets");
    }
    ReportAbsolute("data_open_" + b.size, Median(ours), "ms", "sqlite3", Median(theirs), "ms", b.budget.open,
                   b.note);
}

// Names spread over the whole table, so that a scan meets every part of it.
inline std::vector<std::string> NamesToFind(size_t snippets) {
    constexpr int kFinds = 50;
    std::vector<std::string> names;
    for (int i = 0; i < kFinds; ++i)
        names.push_back("Snippet " +
                        std::to_string(kFirstId + int64_t(snippets) * (2 * i + 1) / (2 * kFinds)));
    return names;
}

inline void MeasureFind(const Bench& b, int rounds, DataEngine& procedures, Database& db) {
    const std::vector<std::string> names = NamesToFind(b.library.snippets);
    Query find(db, "SELECT id FROM procedurelib WHERE name = ? ORDER BY id LIMIT 1");
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        std::vector<int64_t> ourIds, theirIds;
        double start = NowMs();
        for (const std::string& name : names)
            ourIds.push_back(FindOurs(procedures, name));
        ours.push_back((NowMs() - start) / double(names.size()));
        start = NowMs();
        for (const std::string& name : names)
            theirIds.push_back(FindSqlite(find, name));
        theirs.push_back((NowMs() - start) / double(names.size()));
        Check(ourIds == theirIds && ourIds.front() != 0, "the two libraries find different snippets");
    }
    ReportAbsolute("data_find_" + b.size, Median(ours), "ms", "sqlite3", Median(theirs), "ms", b.budget.find,
                   b.note);
}

// One write operation's samples: ours, the floor measured right after it, SQLite's.
struct WriteFigures {
    explicit WriteFigures(const char* operation) : name(operation) {}

    const char* name;
    std::vector<double> ours, floor, sqlite;

    void Report(const Bench& b) const {
        const std::string figure = "data_" + std::string(name) + "_" + b.size;
        bench::Report(figure, Median(ours), "ms", "copy+sync", Median(floor), "ms", 2);
        ReportAbsolute(figure + "_sqlite", Median(ours), "ms", "sqlite3", Median(sqlite), "ms",
                       b.budget.write, b.note);
    }
};

// Each round adds a snippet, updates another and deletes that one again, on both sides alike.
inline void MeasureWrites(const Bench& b, int rounds, DataEngine& procedures, Database& db) {
    const std::vector<std::string> names = NamesToFind(b.library.snippets);
    const std::string table = b.library.TableFile();
    WriteFigures add{"add"}, update{"update"}, remove{"delete"};
    auto floor = [&](WriteFigures& figures) {
        figures.floor.push_back(TimeMs(1, [&] { CopyAndSync(table); }));
    };
    std::mt19937 random(7);
    for (int round = 0; round < rounds; ++round) {
        const std::string added = "New snippet " + std::to_string(round);
        int64_t ourId = 0, theirId = 0;
        add.ours.push_back(TimeMs(1, [&] { ourId = AddOurs(procedures, added); }));
        floor(add);
        add.sqlite.push_back(TimeMs(1, [&] { theirId = AddSqlite(db, added); }));
        Check(ourId == theirId, "the two libraries numbered the new snippet differently");

        const std::string target = names[size_t(round) % names.size()];
        Snippet edit = MakeSnippet(ourId, random);
        edit.name = target + " (edited)";
        update.ours.push_back(TimeMs(1, [&] { UpdateOurs(procedures, target, edit); }));
        floor(update);
        update.sqlite.push_back(TimeMs(1, [&] { UpdateSqlite(db, target, edit); }));

        remove.ours.push_back(TimeMs(1, [&] { DeleteOurs(procedures, edit.name); }));
        floor(remove);
        remove.sqlite.push_back(TimeMs(1, [&] { DeleteSqlite(db, edit.name); }));
    }
    fs::remove(table + ".floor");
    for (const WriteFigures* figures : {&add, &update, &remove})
        figures->Report(b);
}

// What is on disk at the end must be the same library on both sides.
inline void CheckSameLibrary(const Bench& b, Database& db) {
    DataEngine count;
    Check(count.Execute("select id from procedurelib", b.library.folder), "reading the table back");
    Query rows(db, "SELECT count(*) FROM procedurelib");
    rows.Step();
    Check(count.RecordCount() == rows.Number(0), "the two libraries hold different numbers of snippets");
}

inline void Run(size_t snippets, const std::string& size, Rounds rounds, Budgets budget,
                const std::string& note = {}) {
    const Bench b{FreshLibrary(snippets), size, budget, note};
    MeasureOpen(b, rounds.open);
    OurQueries q;
    OpenOurs(q, b.library.folder);
    Database db(b.library.database);
    MeasureFind(b, rounds.find, q.procedures, db);
    MeasureWrites(b, rounds.write, q.procedures, db);
    CheckSameLibrary(b, db);
}

}  // namespace bench::data
