// The Code Library's storage: the data folder, its tables on first use, and the queries the window
// works on while it is open.
#include "codelib/frmCodeLibrary.h"

#include "codelib/LibraryFolder.h"
#include "components/data/DataEngine.h"
#include "components/data/ProcedureLibrary.h"
#include "platform/Platform.h"

#include <QFile>
#include <QGroupBox>

namespace {

const std::string kCreateSnippetTypes =
    "Create Table SnippetTypes (Id Integer, Name String(50));\r\n"
    "Insert Into SnippetTypes Values (2, 'HTML'; 3, 'PHP'; 4, 'JavaScript';5, 'ASP';6, 'VB6');\r\n";
const std::string kCreateAuthors = "Create Table Authors (ID Integer, Name String(50));\r\nInsert Into "
                                   "Authors Values (2, 'Telvin Kestrow');\r\n";
// A new library starts with the shipped snippets below ID 20.
const std::string kSeedProcedureLib =
    "Select * Into ProcedureLib [extension=dat, Delimited=true, RecordDelimiter=chr$(255) & chr$(254), "
    "TextQualifier=chr$(252), FieldDelimiter=chr$(253)] From ProcedureLib_Old Where ID < 20";

// An installed program's tables live in the user's folder, its shipped snippets in the installation's:
// the engine seeds from a table of the data folder, so the shipped one is lent to it for the seeding.
class ShippedSeed {
public:
    ShippedSeed(const LibraryPlaces& places, const QString& dataFolder) {
        const QString table = QStringLiteral("ProcedureLib_Old");
        if (places.shippedFolder.isEmpty() || dataFolder != places.OwnFolder() ||
            LibraryFolder::FileExists(LibraryFolder::TableFile(dataFolder, table)))
            return;
        const QString shipped = LibraryFolder::TableFile(places.shippedFolder, table);
        const QString lent = LibraryFolder::TableFile(dataFolder, table);
        if (LibraryFolder::FileExists(shipped) && QFile::copy(shipped, lent)) mLent = lent;
    }
    ~ShippedSeed() {
        if (!mLent.isEmpty()) QFile::remove(mLent);
    }
    ShippedSeed(const ShippedSeed&) = delete;
    ShippedSeed& operator=(const ShippedSeed&) = delete;

private:
    QString mLent;
};

}  // namespace

void frmCodeLibrary::Initialize() {
    mDataFolder = LibraryFolder::Choose(mPlaces);
    mDataEngine = std::make_unique<DataEngine>();
}

void frmCodeLibrary::Load() {
    // The frames' full heights, which the animations grow them back to; the entry starts collapsed.
    Frame2->setProperty("Tag", QString::number(Twips(Frame2->height())));
    SetFrameHeight(Frame2, 0.07f * Twips(Frame2->height()));
    Frame2->setVisible(false);
    Frame1->setProperty("Tag", QString::number(Twips(Frame1->height())));
    NewDbSetup();
    OpenQueries();
}

void frmCodeLibrary::Unload() {
    if (mUnloaded) return;
    mUnloaded = true;
    for (DataEngine* query : {mQ_Authors.get(), mQ_Procedures.get(), mQ_SnippetTypes.get()})
        if (query) query->Close();
}

bool frmCodeLibrary::TableExists(const char* table) const {
    return LibraryFolder::FileExists(LibraryFolder::TableFile(mDataFolder, QString::fromLatin1(table)));
}

// A step that fails is reported and skips the steps after it; the window opens all the same.
void frmCodeLibrary::NewDbSetup() {
    try {
        CreateMissingTables();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this,
                              QStringLiteral("NewDbSetup: '%1'").arg(QString::fromStdString(failure.what())));
    }
    mDataEngine->Close();
}

void frmCodeLibrary::CreateMissingTables() {
    const std::string folder = mDataFolder.toStdString();
    if (!LibraryFolder::FolderExists(mDataFolder)) LibraryFolder::Create(mDataFolder);
    if (!TableExists("SnippetTypes")) mDataEngine->Execute(kCreateSnippetTypes, folder);
    if (!TableExists("Authors")) mDataEngine->Execute(kCreateAuthors, folder);
    if (TableExists("ProcedureLib")) return;
    // Without the shipped snippets the library starts empty rather than not at all.
    const ShippedSeed seed(mPlaces, mDataFolder);
    if (TableExists("ProcedureLib_Old"))
        mDataEngine->Execute(kSeedProcedureLib, folder);
    else
        mDataEngine->Execute(std::string(ProcedureLibrary::kCreateEmpty), folder);
}

void frmCodeLibrary::OpenQueries() {
    mQ_Authors =
        OpenLookup("select id, name from authors order by id", "Failed to Initialize the Authors table.");
    OpenProceduresQuery();
    mQ_SnippetTypes =
        OpenLookup("select * from SnippetTypes order by id", "Failed to Initialize the SnippetTypes table.");
    FillFilterCombos();
    FillProcedureList();
}

// The name look-ups report their own errors and answer as not found.
std::unique_ptr<DataEngine> frmCodeLibrary::OpenLookup(const char* sql, const char* failure) {
    auto query = std::make_unique<DataEngine>();
    query->OnError([this](const std::string& msgTxt, bool& wasHandled) {
        mPlatform.ShowFailure(this, QString::fromStdString(msgTxt));
        wasHandled = true;
    });
    if (!query->Execute(sql, mDataFolder.toStdString()))
        mPlatform.MsgBox(this, QString::fromLatin1(failure), MsgButtons::OK, MsgIcon::Critical,
                         Platform::AppTitle());
    return query;
}

// A library that cannot be opened is reported; the window still opens, with an empty list.
void frmCodeLibrary::OpenProceduresQuery() {
    mQ_Procedures = std::make_unique<DataEngine>();
    try {
        mQ_Procedures->Execute("Select * From Procedurelib Split By SnippetTypesID, AuthorsID",
                               mDataFolder.toStdString());
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

bool frmCodeLibrary::RunQuery(DataEngine& engine, const std::string& sql) {
    bool found = false;
    try {
        engine.Execute(sql, mDataFolder.toStdString());
        if (engine.RecordCount() != 0) {
            engine.MoveFirst(0);
            found = true;
        }
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
    return found;
}
