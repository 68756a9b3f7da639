// The server dialogs: saved sites, passwords kept for the run and in the keychain, the connection dialog
// driven with the keyboard, and the server file browser over a made-up server.
#include "ControlCharacters.h"
#include "ScriptedPlatform.h"
#include "WhenShown.h"
#include "components/base/Failure.h"
#include "components/filelink/PasswordVault.h"
#include "components/filelink/QtServerDialogs.h"
#include "components/filelink/ServerBrowser.h"
#include "components/filelink/SiteProfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <map>

// GoogleTest finds this through the namespace of QString, the global one, so it has to stand
// outside the unnamed namespace below. Failed comparisons then print the text instead of raw
// bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
// A keychain in memory; "unavailable" behaves like a desktop without a keychain service.
class MemoryKeychain : public Keychain {
public:
    explicit MemoryKeychain(bool available = true) : available(available) {}
    bool Available() override { return available; }
    // Without a keychain service nothing is found, even if entries holds the key.
    std::optional<std::string> Read(const std::string& key) override {
        const auto found = entries.find(key);
        if (!available || found == entries.end()) return std::nullopt;
        return found->second;
    }
    // The result tells whether the password was stored, which lets a caller see that an
    // unavailable keychain took nothing.
    bool Write(const std::string& key, const std::string& password) override {
        if (available) entries[key] = password;
        return available;
    }
    void Remove(const std::string& key) override { entries.erase(key); }

    // Open to the tests, which switch it between two dialogs of one fixture.
    bool available;
    std::map<std::string, std::string> entries;
};

// Builds an address in one expression. Port 0 stands for the protocol's own port, so for SFTP it
// connects as 22 does.
ServerAddress Server(Protocol protocol, const std::string& host, int port, const std::string& user,
                     const std::string& folder = "/") {
    ServerAddress a;
    a.protocol = protocol;
    a.host = host;
    a.port = port;
    a.user = user;
    a.startFolder = folder;
    return a;
}

// Compares field by field so that a failure names the field. The port is compared as written: 0
// and 21 differ here even where they lead to the same port.
void ExpectSameServer(const ServerAddress& a, const ServerAddress& b) {
    EXPECT_EQ(a.protocol, b.protocol);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.user, b.user);
    EXPECT_EQ(a.startFolder, b.startFolder);
}

// Finds a widget at any depth by its object name, so the tests depend on those names and not on
// the layout. EXPECT is used because ASSERT cannot return from a function that has a result.
template <class W> W* Child(QWidget* parent, const char* name) {
    W* child = parent->findChild<W*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Clears the field first, so the text replaces what the dialog had filled in. The text goes in as
// key presses and so passes the field's own input checks, as a user's typing would.
void Type(QWidget* parent, const char* field, const QString& text) {
    auto* line = Child<QLineEdit>(parent, field);
    line->clear();
    QTest::keyClicks(line, text);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
}  // namespace

// --- saved sites ---

TEST(SiteProfiles, SavesReadsBackAndRemovesSites) {
    QTemporaryDir dir;
    SiteProfiles profiles{AppSettings(dir.filePath("settings.ini"))};
    // The names hold a slash, an apostrophe, a space and a backslash, which have to survive the
    // way into the settings file and back. The addresses differ in protocol, in a port written out
    // or left at 0, and in an empty user.
    const SiteProfile saved[] = {
        {"Clients/Anna's shop", Server(Protocol::Sftp, "example.org", 2222, "anna", "/var/www/"),
         "/home/me/.ssh/id_ed25519", true},
        {"blog", Server(Protocol::Ftps, "ftp.example.net", 0, "bob"), "", false},
        {"Plain \\ old", Server(Protocol::Ftp, "10.0.0.7", 21, ""), "", false},
    };
    for (const SiteProfile& p : saved)
        profiles.Save(p);

    const std::vector<SiteProfile> listed = profiles.List();
    // Stops here on a wrong count; the lookups by name below then tell which field of which site
    // was lost.
    ASSERT_EQ(listed.size(), 3u);
    for (const SiteProfile& p : saved) {
        const std::optional<SiteProfile> found = profiles.Find(p.name);
        ASSERT_TRUE(found) << p.name.toStdString();
        EXPECT_EQ(found->name, p.name);
        ExpectSameServer(found->address, p.address);
        EXPECT_EQ(found->privateKeyFile, p.privateKeyFile);
        EXPECT_EQ(found->rememberPassword, p.rememberPassword);
    }
    // Looks a site up by its address alone, without its name.
    EXPECT_EQ(profiles.FindServer(saved[1].address)->name, "blog");
    // Saving a site makes it the last used one, so after the loop it is the third.
    EXPECT_EQ(profiles.LastUsed()->name, "Plain \\ old");

    profiles.Save(saved[0]);  // saved again: replaced, not doubled, and now the last used
    EXPECT_EQ(profiles.List().size(), 3u);
    EXPECT_EQ(profiles.LastUsed()->name, "Clients/Anna's shop");
    profiles.Remove("Clients/Anna's shop");
    EXPECT_FALSE(profiles.Find("Clients/Anna's shop"));
    // Removing the last used site leaves none in that place, although two others are still saved.
    EXPECT_FALSE(profiles.LastUsed());
    EXPECT_EQ(profiles.List().size(), 2u);
}

TEST(SiteProfiles, SettingsDifferInAnyOfWhatTheyConnectWith) {
    const SiteProfile saved{"shop", Server(Protocol::Sftp, "example.org", 0, "anna", "/www/"), "/k/id",
                            false};
    // Each entry changes a single field, so a field left out of SameSettings makes exactly its own
    // round fail.
    const std::function<void(SiteProfile&)> changes[] = {
        [](SiteProfile& p) { p.address.protocol = Protocol::Ftps; },
        [](SiteProfile& p) { p.address.host = "example.net"; },
        [](SiteProfile& p) { p.address.port = 2222; },
        [](SiteProfile& p) { p.address.user = "bob"; },
        [](SiteProfile& p) { p.address.startFolder = "/www/blog/"; },
        [](SiteProfile& p) { p.privateKeyFile = "/k/other"; },
    };
    for (const auto& change : changes) {
        // A fresh copy for each round, or the changes would add up and a later one could hide
        // behind an earlier one.
        SiteProfile changed = saved;
        change(changed);
        EXPECT_FALSE(SiteProfiles::SameSettings(saved, changed));
    }
    SiteProfile alike = saved;
    alike.address.port = 22;  // the protocol's own port, written out
    // Whether the password is remembered has no part in how the connection is made, so it must not
    // count as a change.
    alike.rememberPassword = true;
    EXPECT_TRUE(SiteProfiles::SameSettings(saved, alike));
}

// --- passwords ---

TEST(PasswordVault, AFreshVaultFindsWhatWasEnteredInThisRun) {
    // Two keychains and two vaults: the second vault shares neither object with the first, so what
    // it finds must come from memory that all vaults of the process share.
    MemoryKeychain keychain, otherKeychain;
    // The final false means not to remember. The vault here is a temporary and is gone by the next
    // statement, but the password must not go with it.
    PasswordVault(keychain).Keep("ftp:anna@vault-run.example:21", {"pw-run", "", "", ""}, false);
    const std::optional<Credentials> found =
        PasswordVault(otherKeychain).Find("ftp:anna@vault-run.example:21");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->password, "pw-run");
    EXPECT_TRUE(keychain.entries.empty()) << "not remembered: kept for this run only";
    EXPECT_FALSE(PasswordVault(otherKeychain).Find("ftp:anna@vault-unknown.example:21"));
}

TEST(PasswordVault, RemembersInTheKeychainWhenThereIsOne) {
    struct Case {
        bool keychainAvailable;
        bool keptInKeychain;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        MemoryKeychain keychain(c.keychainAvailable);
        PasswordVault vault(keychain);
        // Passwords kept for the run outlive the vault and the test. Each case therefore has its
        // own key; with a shared one, a password left by another case could satisfy Find.
        const std::string key =
            c.keychainAvailable ? "sftp:anna@vault-kc.example:22" : "sftp:anna@vault-nokc.example:22";
        EXPECT_EQ(vault.KeychainAvailable(), c.keychainAvailable);
        // Keep answers whether the keychain took the password, not whether it was kept at all:
        // without a keychain it says false, and Find below still has the password.
        EXPECT_EQ(vault.Keep(key, {"pw-remembered", "", "", ""}, true), c.keptInKeychain);
        EXPECT_EQ(keychain.entries.count(key), c.keptInKeychain ? 1u : 0u);
        ASSERT_TRUE(vault.Find(key)) << "kept for this run either way";
        EXPECT_EQ(vault.Find(key)->password, "pw-remembered");
        // Forget has to clear both places. If one were left out, Find would bring the password
        // back from the run's memory or from the keychain.
        vault.Forget(key);
        EXPECT_FALSE(vault.Find(key));
        EXPECT_TRUE(keychain.entries.empty());
    }
}

TEST(PasswordVault, FindsAPasswordRememberedInAnEarlierRun) {
    MemoryKeychain keychain;
    // Written straight into the keychain, past Keep, under a key used nowhere else here. The run's
    // memory cannot know it, so Find has to fall back on the keychain.
    keychain.entries["ftps:carl@vault-earlier.example:21"] = "pw-earlier";
    const std::optional<Credentials> found =
        PasswordVault(keychain).Find("ftps:carl@vault-earlier.example:21");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->password, "pw-earlier");
}

// --- the connection dialog ---

class ConnectionDialogTest : public ::testing::Test {
protected:
    QString SettingsFile() const { return dir.filePath("settings.ini"); }
    // The members are built in this order and lean on those above: profiles needs dir for its
    // file, vault needs keychain, and dialogs needs platform, profiles and vault. Moving one up
    // would hand over an object that is not built yet.
    QTemporaryDir dir;
    ScriptedPlatform platform;
    SiteProfiles profiles{AppSettings(SettingsFile())};
    MemoryKeychain keychain;
    PasswordVault vault{keychain};
    QtServerDialogs dialogs{platform, profiles, vault};
};

TEST_F(ConnectionDialogTest, AnswersWhatWasTypedAndSavesTheSiteWithoutItsPassword) {
    const QString key = dir.filePath("id_ed25519");
    // Makes both halves of the key pair as empty files. The user picks the private one alone, and
    // the answer is expected to name the .pub file beside it.
    for (const QString& file : {key, key + ".pub"})
        QFile(file).open(QIODevice::WriteOnly);
    platform.AnswerFileDialog(key);
    // Set up before AskConnection, because that call does not return until the dialog is closed.
    // The lambda plays the user in the meantime and has to end by closing the dialog.
    WhenShown("connectionDialog", [&](QDialog* d) {
        auto* protocol = Child<QComboBox>(d, "protocol");
        // Looks the entry up by its protocol value, so the order and wording of the list do not
        // matter.
        protocol->setCurrentIndex(protocol->findData(int(Protocol::Sftp)));
        Type(d, "host", "typed.example.org");
        Type(d, "port", "2222");
        Type(d, "user", "anna");
        Type(d, "password", "s3cret-Pw!");
        // Opens the file dialog, which takes the key path queued above as its answer.
        QTest::mouseClick(Child<QPushButton>(d, "browseKey"), Qt::LeftButton);
        Type(d, "startFolder", "/var/www/");
        Child<QCheckBox>(d, "remember")->setChecked(true);
        Type(d, "siteName", "Anna's shop");
        QTest::keyClick(Child<QLineEdit>(d, "siteName"), Qt::Key_Return);
    });
    const std::optional<ConnectAnswer> answer = dialogs.AskConnection(nullptr, std::nullopt);

    ASSERT_TRUE(answer);
    const ServerAddress typed = Server(Protocol::Sftp, "typed.example.org", 2222, "anna", "/var/www/");
    ExpectSameServer(answer->address, typed);
    EXPECT_EQ(answer->credentials.password, "s3cret-Pw!");
    EXPECT_EQ(answer->credentials.privateKeyFile, key.toStdString());
    EXPECT_EQ(answer->credentials.publicKeyFile, (key + ".pub").toStdString());
    EXPECT_TRUE(answer->rememberPassword);

    const std::optional<SiteProfile> site = profiles.LastUsed();
    ASSERT_TRUE(site);
    EXPECT_EQ(site->name, "Anna's shop");
    ExpectSameServer(site->address, typed);
    EXPECT_EQ(site->privateKeyFile, key);
    // The password is filed under the address's Key(), so the lookup works with an address built
    // anew from the same parts.
    EXPECT_EQ(keychain.entries[typed.Key()], "s3cret-Pw!");
    EXPECT_EQ(vault.Find(typed.Key())->password, "s3cret-Pw!");
    EXPECT_EQ(dialogs.KnownCredentials(typed)->privateKeyFile, key.toStdString());
    // Searches the raw bytes of the settings file, so the password would be found under whatever
    // key it was written. That the host is in there shows the file has really been saved, without
    // which the check for the password would prove nothing.
    const QByteArray settings = Bytes(SettingsFile());
    EXPECT_TRUE(settings.contains("typed.example.org"));
    EXPECT_FALSE(settings.contains("s3cret-Pw!"));
    EXPECT_TRUE(platform.ScriptUsedUp());
}

TEST_F(ConnectionDialogTest, OffersTheLastUsedSiteWithItsKnownPassword) {
    const ServerAddress server = Server(Protocol::Ftps, "known.example.org", 0, "bob", "/htdocs/");
    profiles.Save({"Bob's blog", server, "", false});
    // Kept for the run and not remembered, which is why the keychain must still be empty at the
    // end.
    vault.Keep(server.Key(), {"pw-known", "", "", ""}, false);
    QString shownSite;
    WhenShown("connectionDialog", [&](QDialog* d) {
        // Read while the dialog is open and copied out, as the widget may be gone once
        // AskConnection returns.
        shownSite = Child<QComboBox>(d, "site")->currentText();
        // Nothing is typed: Return on the untouched dialog must be enough to connect, so the site,
        // its address and its password all have to be filled in already.
        QTest::keyClick(d, Qt::Key_Return);
    });
    const std::optional<ConnectAnswer> answer = dialogs.AskConnection(nullptr, std::nullopt);

    ASSERT_TRUE(answer);
    EXPECT_EQ(shownSite, "Bob's blog");
    ExpectSameServer(answer->address, server);
    EXPECT_EQ(answer->credentials.password, "pw-known");
    EXPECT_FALSE(answer->rememberPassword);
    EXPECT_TRUE(keychain.entries.empty());
}

TEST_F(ConnectionDialogTest, EscapeCancelsAndSavesNothing) {
    for (const bool hasKeychain : {true, false}) {
        keychain.available = hasKeychain;
        bool noteShown = !hasKeychain;
        WhenShown("connectionDialog", [&](QDialog* d) {
            noteShown = Child<QLabel>(d, "keychainNote")->isVisible();
            // Gives the dialog something it could save, so that the empty list afterwards means
            // something.
            Type(d, "host", "cancelled.example.org");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(dialogs.AskConnection(nullptr, std::nullopt));
        EXPECT_EQ(noteShown, !hasKeychain) << "the note about the missing keychain";
        EXPECT_TRUE(profiles.List().empty());
    }
}

TEST_F(ConnectionDialogTest, PlainFtpIsMarkedUnencryptedWithAWayOverToFtps) {
    struct Seen {
        bool warned;
        QString port;
        bool passwordFits;  // rows shown and hidden leave every other row its height
    };
    std::vector<Seen> seen;
    QString warning;
    WhenShown("connectionDialog", [&](QDialog* d) {
        auto* protocol = Child<QComboBox>(d, "protocol");
        auto* row = Child<QWidget>(d, "ftpWarning");
        // Records one state of the dialog. Widgets are laid out again through the event loop after
        // rows are shown or hidden, so the heights are right only after the wait.
        const auto look = [&] {
            QTest::qWait(50);  // the layout settles
            auto* password = Child<QLineEdit>(d, "password");
            // A password field lower than its own minimum would mean that the warning row took its
            // space from the others.
            seen.push_back({row->isVisible(), Child<QLineEdit>(d, "port")->text(),
                            password->height() >= password->minimumSizeHint().height()});
        };
        look();  // a new site starts on FTP
        warning = Child<QLabel>(d, "ftpWarningText")->text();
        protocol->setCurrentIndex(protocol->findData(int(Protocol::Sftp)));
        Type(d, "port", "22");
        look();
        // The port field holds 22, which is SFTP's own port, so the change of protocol replaces it
        // with 21. Left at 22, the dialog would try FTP on the SSH port.
        protocol->setCurrentIndex(protocol->findData(int(Protocol::Ftp)));
        look();  // the SFTP port became FTP's own
        QTest::mouseClick(Child<QPushButton>(d, "useFtps"), Qt::LeftButton);
        look();
        Type(d, "host", "plain.example.org");
        QTest::keyClick(d, Qt::Key_Return);
    });
    const std::optional<ConnectAnswer> answer = dialogs.AskConnection(nullptr, std::nullopt);

    EXPECT_EQ(warning, "FTP sends your password and files unencrypted; choose FTPS if the server offers it.");
    // The count must be right before the loop uses the same index in both arrays.
    ASSERT_EQ(seen.size(), 4u);
    // One entry for each look, in order: a new site on FTP without a port, SFTP with 22, back on
    // FTP with 21, and FTPS after the button, where 21 stays and the warning goes.
    const struct {
        bool warned;
        QString port;
    } expected[] = {{true, ""}, {false, "22"}, {true, "21"}, {false, "21"}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].warned, expected[i].warned) << i;
        EXPECT_EQ(seen[i].port, expected[i].port) << i;
        EXPECT_TRUE(seen[i].passwordFits) << i;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->address.protocol, Protocol::Ftps);
    EXPECT_EQ(answer->address.EffectivePort(), 21);
}

TEST_F(ConnectionDialogTest, AControlCharacterInTheUserOrHostNameIsToldAndTheDialogStays) {
    // Three ways for each character: typed into the user name, typed into the host name, and
    // loaded from a saved site, where nobody typed it.
    for (const ControlCharacter& c : ControlCharacters()) {
        const struct {
            const char* how;
            std::string host, user;
            bool saved;  // a saved site holds them, as a settings file written by hand may
            const char* field;
            const char* told;
        } cases[] = {
            {"typed user", "example.org", InjectingUser(c), false, "user", "The user name"},
            {"typed host", "example.org" + c.text + "x", "anna", false, "host", "The host name"},
            {"saved site", "example.org", InjectingUser(c), true, "user", "The user name"},
        };
        for (const auto& [how, host, user, saved, field, told] : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + how);
            // Sites from the case before are removed. One left over would be offered as the last
            // used site, fill the fields, and upset the count at the end.
            for (const SiteProfile& profile : profiles.List())
                profiles.Remove(profile.name);
            if (saved) profiles.Save({"Hand-written", Server(Protocol::Ftp, host, 0, user), "", false});
            platform.boxes.clear();
            bool stayed = false;
            QString focused;
            WhenShown("connectionDialog", [&](QDialog* d) {
                if (!saved) {
                    // Sets the text as a whole, because a tab or a line break sent as a key would
                    // move the focus or press a button instead of landing in the field.
                    Child<QLineEdit>(d, "host")->setText(QString::fromStdString(host));
                    Child<QLineEdit>(d, "user")->setText(QString::fromStdString(user));
                }
                // Return is pressed in the password field, so finding the focus in the user or
                // host field afterwards shows that the dialog moved it there.
                QTest::keyClick(Child<QLineEdit>(d, "password"), Qt::Key_Return);
                // Looked at after Return and before Escape. Escape is needed since the dialog
                // stays open, and AskConnection would otherwise not come back.
                stayed = d->isVisible();
                focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
                QTest::keyClick(d, Qt::Key_Escape);
            });
            EXPECT_FALSE(dialogs.AskConnection(nullptr, std::nullopt));
            EXPECT_TRUE(stayed);
            EXPECT_EQ(focused, field);
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_EQ(platform.boxes[0].text,
                      QString(told) + " holds a control character, such as a line break or a tab; type it "
                                      "without one.");
            // The hand-written site is still there in the saved case and nothing was added; in the
            // typed cases the list stays empty.
            EXPECT_EQ(profiles.List().size(), saved ? 1u : 0u) << "nothing saved";
        }
    }
}

TEST_F(ConnectionDialogTest, AsksBeforeSavingChangedSettingsOverASavedSite) {
    const ServerAddress server = Server(Protocol::Ftps, "known.example.org", 0, "bob", "/htdocs/");
    // Yes saves the new folder and connects, No connects with the new folder but keeps the saved
    // one, and Cancel goes back to the dialog with nothing done.
    struct Case {
        MsgAnswer answer;
        bool connects;
        const char* savedFolder;
    } cases[] = {
        {MsgAnswer::Yes, true, "/htdocs/new/"},
        {MsgAnswer::No, true, "/htdocs/"},
        {MsgAnswer::Cancel, false, "/htdocs/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Puts the site back as it was, since the Yes case saves a new folder over it. The other
        // site is saved second, which makes it the last used one at the start of each case.
        profiles.Save({"Bob's blog", server, "", false});
        profiles.Save({"Other", Server(Protocol::Ftp, "other.example.org", 0, "eve"), "", false});
        platform.AnswerMsgBox(c.answer);
        bool backInTheDialog = false;
        WhenShown("connectionDialog", [&](QDialog* d) {
            auto* site = Child<QComboBox>(d, "site");
            // The dialog opens on the last used site, so this one has to be chosen; its saved
            // values then fill the fields, and the folder typed below is the change to ask about.
            site->setCurrentIndex(site->findText("Bob's blog"));
            Type(d, "password", "pw");
            Type(d, "startFolder", "/htdocs/new/");
            QTest::keyClick(Child<QLineEdit>(d, "startFolder"), Qt::Key_Return);
            backInTheDialog = d->isVisible();
            // After Yes or No the dialog has already closed itself. After Cancel it is still open,
            // and this is what ends AskConnection.
            if (backInTheDialog) QTest::keyClick(d, Qt::Key_Escape);
        });
        const std::optional<ConnectAnswer> answer = dialogs.AskConnection(nullptr, std::nullopt);

        // value(0) gives an empty text when no box was shown, so the comparison fails plainly
        // instead of reading past the list.
        EXPECT_EQ(platform.BoxTexts().value(0), "Save the changed settings of Bob's blog?");
        EXPECT_EQ(platform.boxes.at(0).buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(backInTheDialog, !c.connects);
        ASSERT_EQ(answer.has_value(), c.connects);
        if (answer) {
            // Holds for No as well: the connection uses what was typed, while the saved site
            // checked below keeps its old folder.
            EXPECT_EQ(answer->address.startFolder, "/htdocs/new/");
        }
        EXPECT_EQ(profiles.Find("Bob's blog")->address.startFolder, c.savedFolder);
        EXPECT_EQ(profiles.List().size(), 2u);
        // Connecting makes the site the last used one even when its changes were not saved; going
        // back leaves that place to the other site.
        EXPECT_EQ(profiles.LastUsed()->name, c.connects ? "Bob's blog" : "Other");
        platform.boxes.clear();
    }
}

// --- the server file browser ---

namespace {
RemoteEntry Folder(const char* name) {
    return {name, true, 0, -1};
}

RemoteEntry File(const char* name, uint64_t size = 100) {
    return {name, false, size, 1700000000};
}

// A symbolic link; target "" is one whose target the server did not say.
RemoteEntry Link(const char* name, bool toFolder, const char* target) {
    // toFolder tells what the link leads to, so a link made here can be sorted and opened without
    // asking the server again.
    return {name, toFolder, 0, 1700000000, true, target};
}

// A link whose listing did not follow it: what it points to is known once the server is asked.
RemoteEntry Unfollowed(const char* name, const char* target) {
    // The false for a folder is no answer yet; the last value says that the target is not known,
    // and Looker replaces both.
    return {name, false, 0, 1700000000, true, target, false};
}

// A made-up server: its folders and what each holds. Listing a folder it lacks fails.
struct FakeServer {
    // Folder keys end in a slash. The entries of /htdocs/ are out of order on purpose, mix upper
    // and lower case and include "." and "..", so the sorting and the leaving out have to be the
    // browser's work. A link to a folder is listed under its own path, as /site/current/ is.
    std::map<std::string, std::vector<RemoteEntry>> folders = {
        {"/", {File("readme.txt"), Folder("htdocs")}},
        {"/htdocs/",
         {File("index.php", 2048), File("Style.CSS"), Folder("zeta"), File("about.HTML"), Folder("img"),
          Folder("."), Folder("..")}},
        {"/htdocs/img/", {File("logo.png")}},
        {"/site/",
         {Link("current", true, "releases/2"), Folder("releases"),
          Link("index.php", false, "releases/2/index.php"), Link("old.php", false, "")}},
        {"/site/current/", {File("index.php")}},
        {"/far/", {Unfollowed("docs", "/srv/docs"), Unfollowed("notes", "/srv/notes.txt"), File("a.php")}},
        {"/far/docs/", {File("guide.php")}},
    };
    // What the unfollowed links point to, as the server would say when asked.
    std::map<std::string, RemoteEntry> targets = {{"/far/docs", Folder("docs")},
                                                  {"/far/notes", File("notes", 321)}};
    // Logs of the folders asked for and the links looked at, which let a test prove that something
    // was done without asking the server.
    std::vector<std::string> listed, lookedAt;
    // Listing a folder of this name goes on until the user cancels.
    std::string endless = "/endless/";

    // The function keeps a pointer to this server, so the server has to outlive a browser that
    // uses it. In the fixture it does: it is a member, and the browsers are locals of the tests.
    FolderLister Lister() {
        return [this](const std::string& folder, const TransferProgress& progress) {
            // Noted before anything can fail, so a listing that throws is in the log too.
            listed.push_back(folder);
            // Calls progress over and over until it answers false, which is how a cancel reaches a
            // listing, and then leaves by throwing. A folder of another name skips the loop.
            while (folder == endless)
                if (!progress(0, 0)) throw Failure("Cancelled listing " + folder + ".");
            const auto found = folders.find(folder);
            if (found == folders.end()) throw Failure("Cannot list " + folder + ": no such folder.");
            // Returns a copy, so what Looker later fills into a link does not reach folders:
            // listed again, the link is unfollowed once more.
            return found->second;
        };
    }
    LinkLooker Looker() {
        return [this](const std::string& path, RemoteEntry& link) {
            lookedAt.push_back(path);
            // The path is the link's own, without a closing slash. at() throws for a path not in
            // targets, so a look at an unexpected link does not pass unnoticed.
            const RemoteEntry& target = targets.at(path);
            // Fills in what the link leads to and leaves its name and target text alone, so it is
            // still the same entry to the user.
            link.isFolder = target.isFolder;
            link.size = target.size;
            link.targetKnown = true;
        };
    }
};

// The texts of the first column from top to bottom, so comparing them checks the sorting as well
// as which entries are there.
QStringList Shown(QWidget* browser) {
    auto* files = Child<QTreeWidget>(browser, "files");
    QStringList names;
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        names << files->topLevelItem(i)->text(0);
    return names;
}

// The whole text has to match, so a link is found by what the list shows, arrow and target
// included. With no match the result is null, after the failure is recorded.
QTreeWidgetItem* ItemNamed(QWidget* browser, const QString& name) {
    const auto found = Child<QTreeWidget>(browser, "files")->findItems(name, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << name.toStdString();
    return found.value(0);
}

void Select(QWidget* browser, const QString& name) {
    Child<QTreeWidget>(browser, "files")->setCurrentItem(ItemNamed(browser, name));
}
}  // namespace

class ServerBrowserTest : public ::testing::Test {
protected:
    // Opens the browser without a modal loop, so a test can drive it line by line and needs no
    // WhenShown. Before the first listing Folder() already gives the requested folder, which is
    // then listed here and must succeed.
    std::unique_ptr<ServerBrowser> Open(BrowseRequest request) {
        auto browser = std::make_unique<ServerBrowser>(platform, "ftp://anna@example.org", server.Lister(),
                                                       request, nullptr, server.Looker());
        browser->show();
        EXPECT_TRUE(browser->ShowFolder(browser->Folder()));
        return browser;
    }
    static BrowseRequest Request(const std::string& folder, bool save = false,
                                 const std::string& offered = {}) {
        BrowseRequest r;
        r.save = save;
        r.folder = folder;
        r.offeredName = offered;
        r.filter = "PHP Files|*.php|Web Pages|*.htm;*.html;*.css|All Files|*.*";
        // Counted from 1, so 3 is the last of the three pairs and lets all files through.
        r.filterIndex = 3;
        return r;
    }
    ScriptedPlatform platform;
    FakeServer server;
};

TEST_F(ServerBrowserTest, ShowsFoldersFirstThenTheFilesTheFilterLetThrough) {
    struct Case {
        std::string filter;
        int filterIndex;
        // The order ignores case: by bytes, Style.CSS would come before about.HTML. The patterns
        // ignore case too, as *.html lets about.HTML through.
        QStringList shown;
    } cases[] = {
        {"PHP Files|*.php|Web Pages|*.htm;*.html;*.css|All Files|*.*", 1, {"img", "zeta", "index.php"}},
        {"PHP Files|*.php|Web Pages|*.htm;*.html;*.css|All Files|*.*",
         2,
         {"img", "zeta", "about.HTML", "Style.CSS"}},
        {"PHP Files|*.php|Web Pages|*.htm;*.html;*.css|All Files|*.*",
         3,
         {"img", "zeta", "about.HTML", "index.php", "Style.CSS"}},
        {"", 1, {"img", "zeta", "about.HTML", "index.php", "Style.CSS"}},
        {"Images|*.png;*.gif", 9, {"img", "zeta"}},
    };
    // Folders are shown whatever the filter. An empty filter hides nothing, and an index past the
    // end, 9 with a single pair, still gives a usable browser: here just the two folders, as no
    // file is an image.
    for (const Case& c : cases) {
        BrowseRequest request;
        request.folder = "/htdocs/";
        request.filter = c.filter;
        request.filterIndex = c.filterIndex;
        const auto browser = Open(request);
        EXPECT_EQ(Shown(browser.get()), c.shown) << c.filter << " #" << c.filterIndex;
    }
    const auto browser = Open(Request("/htdocs/"));
    // Forgets the listing made while opening, so what is in the log afterwards can come only from
    // the change of filter.
    server.listed.clear();
    // The combo box counts from 0, so its entry 1 is the second pair, the one that filterIndex
    // calls 2.
    Child<QComboBox>(browser.get(), "filter")->setCurrentIndex(1);
    EXPECT_TRUE(server.listed.empty()) << "another filter needs no listing";
    EXPECT_EQ(Shown(browser.get()), QStringList({"img", "zeta", "about.HTML", "Style.CSS"}));
}

TEST_F(ServerBrowserTest, EntersFoldersAndGoesUp) {
    const auto browser = Open(Request("/"));
    auto* up = Child<QPushButton>(browser.get(), "up");
    // The root has no folder above it, so there is nowhere to go up to.
    EXPECT_FALSE(up->isEnabled());
    Select(browser.get(), "htdocs");
    QTest::keyClick(Child<QTreeWidget>(browser.get(), "files"), Qt::Key_Return);
    EXPECT_EQ(browser->Folder(), "/htdocs/");
    EXPECT_TRUE(browser->isVisible()) << "Enter on a folder enters it, nothing more";
    Select(browser.get(), "img");
    // Key_Enter is the key on the number pad, Key_Return the one used above; both have to open a
    // folder.
    QTest::keyClick(Child<QTreeWidget>(browser.get(), "files"), Qt::Key_Enter);
    EXPECT_EQ(browser->Folder(), "/htdocs/img/");
    EXPECT_EQ(Child<QLineEdit>(browser.get(), "path")->text(), "/htdocs/img/");

    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(browser->Folder(), "/htdocs/");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(browser->Folder(), "/");
    // Going up lists the folder again and shows it sorted, with the folder before the file.
    EXPECT_EQ(Shown(browser.get()), QStringList({"htdocs", "readme.txt"}));
    EXPECT_FALSE(up->isEnabled());
}

TEST_F(ServerBrowserTest, AFolderThatCannotBeListedIsReportedAndTheBrowserStays) {
    const auto browser = Open(Request("/htdocs/"));
    // The made-up server lacks this folder, so its lister throws, and the text of that Failure has
    // to turn up in the box.
    Type(browser.get(), "path", "/gone/");
    QTest::keyClick(Child<QLineEdit>(browser.get(), "path"), Qt::Key_Return);

    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains("Cannot list /gone/: no such folder."));
    EXPECT_TRUE(browser->isVisible());
    // The failed listing must leave nothing half changed: folder, path line and list all still
    // belong to /htdocs/. The typed path is taken back, and the five entries are two folders and
    // three files, without the two dot entries.
    EXPECT_EQ(browser->Folder(), "/htdocs/");
    EXPECT_EQ(Child<QLineEdit>(browser.get(), "path")->text(), "/htdocs/");
    EXPECT_EQ(Shown(browser.get()).size(), 5);
}

TEST_F(ServerBrowserTest, AnswersTheChosenPathOrNothing) {
    struct Case {
        const char* what;
        BrowseRequest request;
        // Plays the user on an open browser and has to leave it closed, by a choice or by Escape.
        std::function<void(ServerBrowser*)> act;
        bool accepted;
        std::string chosen;
    } cases[] = {
        {"Enter on a file", Request("/htdocs/"),
         [](ServerBrowser* b) {
             Select(b, "index.php");
             QTest::keyClick(Child<QTreeWidget>(b, "files"), Qt::Key_Return);
         },
         true, "/htdocs/index.php"},
        {"a folder, then Open on a file", Request("/"),
         [](ServerBrowser* b) {
             Select(b, "htdocs");
             // On a folder the Open button enters it instead of choosing it, so the browser is
             // still open for the second step.
             QTest::mouseClick(Child<QPushButton>(b, "ok"), Qt::LeftButton);
             EXPECT_EQ(b->Folder(), "/htdocs/");
             Select(b, "about.HTML");
             // Sent to the browser itself, not to the list, so it has to work as the default
             // button.
             QTest::keyClick(b, Qt::Key_Return);
         },
         true, "/htdocs/about.HTML"},
        {"save under the offered name", Request("/htdocs/", true, "new.php"),
         [](ServerBrowser* b) { QTest::keyClick(Child<QLineEdit>(b, "name"), Qt::Key_Return); }, true,
         "/htdocs/new.php"},
        {"save over a file picked in the list", Request("/htdocs/", true, "new.php"),
         [this](ServerBrowser* b) {
             // Queued before the key press, as the question about replacing comes up while the key
             // is being handled.
             platform.AnswerMsgBox(MsgAnswer::Yes);
             Select(b, "index.php");
             // Picking a file in the list puts its name in place of the offered new.php.
             EXPECT_EQ(Child<QLineEdit>(b, "name")->text(), "index.php");
             QTest::keyClick(Child<QLineEdit>(b, "name"), Qt::Key_Return);
         },
         true, "/htdocs/index.php"},
        {"save under a typed name", Request("/htdocs/", true, "new.php"),
         [](ServerBrowser* b) {
             Type(b, "name", "contact.php");
             QTest::keyClick(Child<QLineEdit>(b, "name"), Qt::Key_Return);
         },
         true, "/htdocs/contact.php"},
        {"Escape", Request("/htdocs/", true, "new.php"),
         [](ServerBrowser* b) { QTest::keyClick(b, Qt::Key_Escape); }, false, ""},
    };
    for (const Case& c : cases) {
        const auto browser = Open(c.request);
        c.act(browser.get());
        EXPECT_EQ(browser->result() == QDialog::Accepted, c.accepted) << c.what;
        EXPECT_FALSE(browser->isVisible()) << c.what;
        // The chosen path is asked for only after an accepted result; a cancelled browser counts
        // as an empty one.
        EXPECT_EQ(browser->result() == QDialog::Accepted ? browser->Chosen() : std::string(), c.chosen)
            << c.what;
    }
    // The boxes are not cleared between the cases, so this covers them all: just saving over
    // index.php asks. new.php and contact.php are not in the folder and are taken without a
    // question.
    EXPECT_EQ(platform.BoxTexts(), QStringList({"index.php already exists on the server. Replace it?"}));
    EXPECT_TRUE(platform.ScriptUsedUp());
}

TEST_F(ServerBrowserTest, ShowsLinksAsLinksAndOpensWhatTheyPointTo) {
    const auto browser = Open(Request("/site/"));
    // A link to a folder stands among the folders and a link to a file among the files. Without a
    // known target there is no arrow, so old.php is told from a plain file by its tip alone.
    EXPECT_EQ(Shown(browser.get()), QStringList({"current → releases/2", "releases",
                                                 "index.php → releases/2/index.php", "old.php"}));
    auto* files = Child<QTreeWidget>(browser.get(), "files");
    QStringList tips;
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        tips << files->topLevelItem(i)->toolTip(0);
    EXPECT_EQ(tips, QStringList({"Symbolic link", "", "Symbolic link", "Symbolic link"}));

    Select(browser.get(), "current → releases/2");
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(browser->Folder(), "/site/current/") << "a link to a folder opens as the folder";
    // Up goes by the path that was opened, from /site/current/ to /site/, and not to the folder
    // above the link's target.
    QTest::mouseClick(Child<QPushButton>(browser.get(), "up"), Qt::LeftButton);
    Select(browser.get(), "index.php → releases/2/index.php");
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(browser->result(), QDialog::Accepted);
    EXPECT_EQ(browser->Chosen(), "/site/index.php")
        << "the link's own path: reading and saving go through it";

    // Saving over a link says where the text goes.
    platform.AnswerMsgBox(MsgAnswer::No);
    platform.AnswerMsgBox(MsgAnswer::No);
    const auto saving = Open(Request("/site/", true, "new.php"));
    // Both names fit in one browser because No leaves it open. The name taken from the list has to
    // be the bare one, without arrow and target, as the questions below show.
    for (const char* name : {"index.php → releases/2/index.php", "old.php"}) {
        Select(saving.get(), name);
        QTest::keyClick(Child<QLineEdit>(saving.get(), "name"), Qt::Key_Return);
    }
    EXPECT_EQ(
        platform.BoxTexts(),
        QStringList({"index.php already exists on the server as a link to releases/2/index.php. Replace "
                     "the file it points to?",
                     "old.php already exists on the server as a symbolic link. Replace the file it points "
                     "to?"}));
    // Two refusals later there is still no choice made, and the user can pick another name.
    EXPECT_TRUE(saving->isVisible());
}

// A link the listing did not follow shows whatever the filter, and is looked at when opened: a link to a
// folder opens it, a link to a file chooses it.
TEST_F(ServerBrowserTest, ALinkNotYetFollowedIsLookedAtWhenOpened) {
    BrowseRequest request = Request("/far/");
    // With this filter a plain file called notes would be hidden. The link is shown all the same,
    // since it might lead to a folder; until it is looked at, it is sorted among the files.
    request.filterIndex = 1;  // PHP files
    const auto browser = Open(request);
    EXPECT_EQ(Shown(browser.get()), QStringList({"a.php", "docs → /srv/docs", "notes → /srv/notes.txt"}));
    EXPECT_TRUE(server.lookedAt.empty()) << "listing asks nothing about links";
    auto* files = Child<QTreeWidget>(browser.get(), "files");
    Select(browser.get(), "docs → /srv/docs");
    QTest::keyClick(files, Qt::Key_Return);
    // The look told that the target is a folder, so the browser entered it under the link's path,
    // not under /srv/docs.
    EXPECT_EQ(browser->Folder(), "/far/docs/");
    QTest::mouseClick(Child<QPushButton>(browser.get(), "up"), Qt::LeftButton);
    Select(browser.get(), "notes → /srv/notes.txt");
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(browser->result(), QDialog::Accepted);
    // The answer is the path of the link, without the target shown behind the arrow.
    EXPECT_EQ(browser->Chosen(), "/far/notes");
    // One look for each opened link, in the order they were opened; selecting a link or going up
    // asks nothing.
    EXPECT_EQ(server.lookedAt, (std::vector<std::string>{"/far/docs", "/far/notes"}));
    EXPECT_TRUE(platform.boxes.empty());
}

// Cancel in the progress window stops a listing that would not end: nothing is reported and the browser
// stays in the folder it showed.
TEST_F(ServerBrowserTest, CancelStopsAListing) {
    const auto browser = Open(Request("/htdocs/"));
    // Set up before ShowFolder, which does not return while the listing runs. The click makes
    // progress answer false, the lister throws, and ShowFolder comes back with false.
    WhenProgressShows([](QWidget* w) {
        QTest::mouseClick(w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    EXPECT_FALSE(browser->ShowFolder(server.endless));
    // The lister leaves by a Failure here just as it does for a folder it lacks, but one that
    // follows a cancel must not be shown as an error.
    EXPECT_TRUE(platform.boxes.empty()) << platform.BoxTexts().join('\n').toStdString();
    EXPECT_EQ(browser->Folder(), "/htdocs/");
    EXPECT_EQ(Shown(browser.get()).size(), 5);
}

// A path typed in the path line: a folder is shown, a file is opened or saved over as if chosen in the
// list, and a path that is nowhere is named in the report.
TEST_F(ServerBrowserTest, APathTypedInThePathLineOpensTheFolderOrTheFileItNames) {
    struct Case {
        const char* typed;
        bool save;
        // Answers queued for the questions of this case; ScriptUsedUp at the end proves that each
        // was really asked for.
        std::vector<MsgAnswer> answers;
        bool accepted;
        std::string chosen;  // accepted: the answer; else the folder shown afterwards
        QStringList boxes;
    } cases[] = {
        {"/htdocs/index.php", false, {}, true, "/htdocs/index.php", {}},
        {"index.php", false, {}, true, "/htdocs/index.php", {}},
        {"/htdocs/img", false, {}, false, "/htdocs/img/", {}},
        {"/site/current", false, {}, false, "/site/current/", {}},
        {"/site/old.php", false, {}, true, "/site/old.php", {}},
        {"/htdocs/nothing.php",
         false,
         {},
         false,
         "/htdocs/",
         {"/htdocs/nothing.php does not exist on ftp://anna@example.org."}},
        {"/gone/index.php", false, {}, false, "/htdocs/", {"Cannot list /gone/: no such folder."}},
        {"/htdocs/index.php",
         true,
         {MsgAnswer::Yes},
         true,
         "/htdocs/index.php",
         {"index.php already exists on the server. Replace it?"}},
        {"/htdocs/img/logo.png",
         true,
         {MsgAnswer::No},
         false,
         "/htdocs/img/",
         {"logo.png already exists on the server. Replace it?"}},
        {"/htdocs/img/new.png", true, {}, true, "/htdocs/img/new.png", {}},
        {"/gone/new.php", true, {}, false, "/htdocs/", {"Cannot list /gone/: no such folder."}},
    };
    // A name without a slash is taken from the folder shown, so index.php becomes
    // /htdocs/index.php. A folder may lack its closing slash. For a file elsewhere its folder is
    // listed first: logo.png, refused, leaves the browser in /htdocs/img/, while a folder that
    // cannot be listed leaves it in /htdocs/.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.save ? " (save)" : " (open)"));
        platform.boxes.clear();
        for (MsgAnswer answer : c.answers)
            platform.AnswerMsgBox(answer);
        // The offered name is on no server folder and in no expected answer, so a save that took
        // it instead of the typed path would fail.
        const auto browser = Open(Request("/htdocs/", c.save, "offered.php"));
        Type(browser.get(), "path", c.typed);
        QTest::keyClick(Child<QLineEdit>(browser.get(), "path"), Qt::Key_Return);

        EXPECT_EQ(browser->result() == QDialog::Accepted, c.accepted);
        // An accepted path closes the browser; after a refusal, an error or a folder it stays open
        // for another try.
        EXPECT_EQ(browser->isVisible(), !c.accepted);
        EXPECT_EQ(c.accepted ? browser->Chosen() : browser->Folder(), c.chosen);
        if (!c.accepted) {
            // While the browser stays open, the path line has to name the folder shown and not the
            // path that was typed.
            EXPECT_EQ(Child<QLineEdit>(browser.get(), "path")->text().toStdString(), c.chosen);
        }
        EXPECT_EQ(platform.BoxTexts(), c.boxes);
        EXPECT_TRUE(platform.ScriptUsedUp());
    }
}
