// The upload portal over a made-up server: files chosen or dropped go into the server folder, each one's
// outcome shows in the queue, files already there are replaced only when the user says so, and Cancel
// stops the transfer under way.
#include "components/filelink/UploadPortal.h"
#include "HostileNames.h"
#include "ScriptedPlatform.h"
#include "ShownText.h"
#include "components/base/Failure.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

// gtest finds a printer by argument-dependent lookup in the namespace of the printed type. QString
// is global, so this overload has to stay outside the unnamed namespace below, or failures would
// print QString values in a less readable form.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
// What the made-up server holds and was sent, path by path; files named in refuse are refused with a
// Failure, and listing fails while unlistable is set.
struct FakeServer {
    // Held by the lambdas below while they touch files, order and listings. The tests look at
    // those without it, once a run has ended or before one starts.
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> links;  // path: what the link there holds ("" unknown)
    std::vector<std::string> order;
    // One full server path, compared exactly, such as "/htdocs/secret.php".
    std::string refuse;
    std::vector<std::string> notes;  // what the server says of each upload
    bool unlistable = false;
    // Counted before the unlistable check, so a listing that fails counts too.
    int listings = 0;

    // The lambda keeps a pointer to this server, so the server must outlive each portal given the
    // lambda. The same holds for Uploader.
    FolderFiles Lister() {
        return [this](const std::string& folder) {
            std::lock_guard lock(mutex);
            ++listings;
            if (unlistable) throw Failure("Cannot list " + folder + ": there is no such folder.");
            std::vector<RemoteEntry> there;
            // Takes only what lies directly in the folder: the path must start with it and hold no
            // further slash. With "/htdocs/", "/htdocs/a.html" is listed as "a.html" and
            // "/htdocs/img/x.png" is passed over. The folder must end in a slash, or the slash
            // after it would rule out its own files.
            for (const auto& [path, bytes] : files)
                if (path.rfind(folder, 0) == 0 && path.find('/', folder.size()) == std::string::npos) {
                    RemoteEntry entry;
                    entry.name = path.substr(folder.size());
                    const auto link = links.find(path);
                    // A path counts as a link only if it stands in links, but it must be in files
                    // as well to be listed at all.
                    entry.isLink = link != links.end();
                    if (entry.isLink) entry.linkTarget = link->second;
                    there.push_back(entry);
                }
            return there;
        };
    }

    // Reports half the bytes, hands over the notes, then refuses or stores. A refused upload
    // therefore has shown some progress but leaves neither bytes nor an entry in order. What
    // progress answers is ignored, so this uploader can't be stopped half way; the cancel test
    // brings its own.
    FileUploader Uploader() {
        return [this](const std::string& path, std::string_view bytes, const TransferProgress& progress,
                      std::vector<std::string>* said) {
            progress(bytes.size() / 2, bytes.size());
            if (said) *said = notes;
            if (path == refuse) throw Failure("Cannot write " + path + ": permission denied.");
            progress(bytes.size(), bytes.size());
            // Locked only after the last progress call, so the portal's callback never runs with
            // the mutex held.
            std::lock_guard lock(mutex);
            files[path] = std::string(bytes);
            order.push_back(path);
        };
    }
};

// Returns the full path. The file is closed when the local QFile goes out of scope, so the bytes
// are on disk before the caller uses the path. Writing the same name again replaces the contents.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// Reads one column of the queue from top to bottom: 0 is the name, 1 the size and 2 the state.
QStringList Column(UploadPortal& portal, int column) {
    auto* queue = portal.findChild<QTreeWidget*>("queue");
    QStringList out;
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        out << queue->topLevelItem(i)->text(column);
    return out;
}

void Drop(QWidget* target, const QStringList& paths) {
    // Can live on the stack because sendEvent delivers each event before it returns.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // As a drag does it: entering makes the portal the drop's target.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Starts a run and returns true once Finished arrives, or false after 60 seconds. QSignalSpy::wait
// counts only signals that come while it waits, so a click that starts no upload must not go
// through here; such tests click the button themselves and look at the result at once.
bool RunQueue(UploadPortal& portal) {
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    return finished.wait(60000);
}
}  // namespace

// Members are built in this order and destroyed in reverse. The portal comes last because it uses
// the platform and holds lambdas that point into the server.
class UploadPortalTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPlatform platform;
    FakeServer server;
    // Given without a closing slash, while the first test expects "/htdocs/" in the title and in
    // the uploaded paths. Other tests pass the slash themselves, so both forms are covered.
    UploadPortal portal{platform, "ftp://anna@example.org", server.Uploader(), server.Lister(), "/htdocs"};
};

TEST_F(UploadPortalTest, UploadsEachQueuedFileIntoTheFolderAndTellsHowItWent) {
    const QString page = Write(dir, "index.html", "<p>hello</p>\n");
    const QString style = Write(dir, "site.css", QByteArray(3000, 'x'));
    const QString refused = Write(dir, "secret.php", "<?php");
    platform.AnswerFileDialogs({page, style});  // chosen together in the file dialog
    QTest::mouseClick(portal.findChild<QPushButton*>("add"), Qt::LeftButton);
    // Four paths are dropped but only two rows are added: site.css is already queued and a folder
    // is not taken. The missing gone.js does get a row and fails only when the queue runs.
    Drop(&portal, {style, refused, dir.filePath("gone.js"), dir.path()});
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_TRUE(platform.fileDialogs[0].multiple);
    server.refuse = "/htdocs/secret.php";

    EXPECT_TRUE(portal.windowTitle().contains("ftp://anna@example.org/htdocs/"));
    EXPECT_EQ(Column(portal, 0), QStringList({"index.html", "site.css", "secret.php", "gone.js"}));
    ASSERT_TRUE(RunQueue(portal));

    const QStringList states = Column(portal, 2);
    EXPECT_EQ(states.mid(0, 2), QStringList({"done", "done"}));
    EXPECT_EQ(states[2], "failed: Cannot write /htdocs/secret.php: permission denied.");
    // Only the start is compared, since the rest of the message comes from failing to read a local
    // file and not from the made-up server.
    EXPECT_TRUE(states[3].startsWith("failed: ")) << states[3].toStdString();
    EXPECT_EQ(server.order, std::vector<std::string>({"/htdocs/index.html", "/htdocs/site.css"}));
    EXPECT_EQ(server.files["/htdocs/index.html"], "<p>hello</p>\n");
    EXPECT_EQ(server.files["/htdocs/site.css"], std::string(3000, 'x'));
    // 3000 / 1024 is 2.93, shown with one decimal.
    EXPECT_EQ(Column(portal, 1)[1], "2.9 KB");
    EXPECT_FALSE(portal.findChild<QPushButton*>("cancel")->isEnabled());

    server.refuse.clear();  // uploading again takes only what is not done yet
    server.order.clear();
    ASSERT_TRUE(RunQueue(portal));
    // The two done files are not sent again, and gone.js still can't be read, so it never reaches
    // the uploader.
    EXPECT_EQ(server.order, std::vector<std::string>({"/htdocs/secret.php"}));
    EXPECT_EQ(Column(portal, 2).mid(0, 3), QStringList({"done", "done", "done"}));
    // The bar reaches 1000 even though one file in the queue was never sent.
    EXPECT_EQ(portal.findChild<QProgressBar*>("total")->value(), 1000);
}

TEST_F(UploadPortalTest, CancelStopsTheTransferUnderWayAndLeavesTheRestWaiting) {
    bool answeredFalse = false;
    int uploads = 0;
    // This uploader never completes a file: it keeps reporting progress until it is told to stop.
    // The variables it captures by reference are declared before the portal and so outlive it.
    UploadPortal slow(
        platform, "ftp://anna@example.org",
        [&](const std::string&, std::string_view, const TransferProgress& progress,
            std::vector<std::string>*) {
            ++uploads;
            // 6000 rounds of 10 ms make about a minute, so the loop ends even if the cancel never
            // gets through.
            for (int i = 0; i < 6000 && !answeredFalse; ++i) {
                // A false answer from progress is how the portal tells an uploader to stop. i %
                // 100 stays below the total of 100, so the transfer never looks complete.
                answeredFalse = !progress(i % 100, 100);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            throw Failure("The upload was cancelled.");
        },
        server.Lister(), "/htdocs/");
    slow.AddFiles({Write(dir, "big.zip", "zip"), Write(dir, "next.txt", "next")});
    QSignalSpy finished(&slow, &UploadPortal::Finished);
    QTest::mouseClick(slow.findChild<QPushButton*>("upload"), Qt::LeftButton);
    // Cancel is clicked only once the row shows a transfer under way; sooner, the click might come
    // before there is anything to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(slow, 2)[0].startsWith("uploading "); }, 60000));
    QTest::mouseClick(slow.findChild<QPushButton*>("cancel"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    EXPECT_TRUE(answeredFalse);
    EXPECT_EQ(uploads, 1);
    // The uploader ended with a Failure, yet the row must say "cancelled" and not "failed: ...".
    EXPECT_EQ(Column(slow, 2), QStringList({"cancelled", "waiting"}));
    EXPECT_TRUE(slow.findChild<QPushButton*>("upload")->isEnabled());
}

TEST_F(UploadPortalTest, AsksBeforeReplacingEachFileTheFolderHasAndDoesAsTold) {
    // The values are positions in the list of buttons checked below: "&Yes" is 0, "&No" is 1 and
    // "Yes to &all" is 2. -1 stands for closing the question without picking one.
    enum { Yes, No, YesToAll, Cancel = -1 };
    // The answers given in turn, then what must follow from them. b.css is not on the server, so
    // no case asks about it. With No then Cancel, a.html is skipped, b.css still goes up because
    // it stands before the cancelled c.js, and c.js and d.txt stay waiting.
    struct Case {
        const char* what;
        std::vector<int> answers;
        QStringList askedAbout;
        std::vector<std::string> uploaded;
        QStringList states;
    } cases[] = {
        {"each file answered",
         {Yes, No, Yes},
         {"a.html", "c.js", "d.txt"},
         {"/htdocs/a.html", "/htdocs/b.css", "/htdocs/d.txt"},
         {"done", "done", "skipped: already on the server", "done"}},
        {"yes to all stops asking",
         {YesToAll},
         {"a.html"},
         {"/htdocs/a.html", "/htdocs/b.css", "/htdocs/c.js", "/htdocs/d.txt"},
         {"done", "done", "done", "done"}},
        {"cancel stops the rest",
         {No, Cancel},
         {"a.html", "c.js"},
         {"/htdocs/b.css"},
         {"skipped: already on the server", "done", "waiting", "waiting"}},
        {"cancel at the first question",
         {Cancel},
         {"a.html"},
         {},
         {"waiting", "waiting", "waiting", "waiting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own platform, server and portal, so no answers, questions or uploads
        // carry over from the case before.
        ScriptedPlatform asked;
        FakeServer site;
        for (const char* name : {"a.html", "c.js", "d.txt"})
            site.files[std::string("/htdocs/") + name] = "old";
        UploadPortal portal(asked, "ftp://anna@example.org", site.Uploader(), site.Lister(), "/htdocs/");
        portal.AddFiles({Write(dir, "a.html", "new a"), Write(dir, "b.css", "new b"),
                         Write(dir, "c.js", "new c"), Write(dir, "d.txt", "new d")});
        for (int answer : c.answers)
            asked.AnswerChoice(answer);

        // With nothing to send, the run ends inside the click and there is no Finished to wait
        // for.
        if (c.uploaded.empty()) {
            QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
        } else {
            ASSERT_TRUE(RunQueue(portal));
        }

        QStringList questions;
        for (const QStringList& q : asked.choicesAsked) {
            EXPECT_EQ(q.mid(1), QStringList({"&Yes", "&No", "Yes to &all"}));
            // The name is the question's first word, which works because none of these names holds
            // a space.
            questions << q[0].section(' ', 0, 0);
            EXPECT_EQ(q[0], q[0].section(' ', 0, 0) + " already exists on the server. Replace it?");
        }
        EXPECT_EQ(questions, c.askedAbout);
        EXPECT_EQ(site.order, c.uploaded);
        EXPECT_EQ(Column(portal, 2), c.states);
        for (const char* name : {"a.html", "c.js", "d.txt"}) {
            const std::string path = std::string("/htdocs/") + name;
            // A file that was sent must hold its new text, such as "new a" for a.html; a skipped
            // or waiting one must still hold "old".
            const bool sent = std::count(c.uploaded.begin(), c.uploaded.end(), path) > 0;
            EXPECT_EQ(site.files[path], sent ? "new " + std::string(1, name[0]) : "old") << path;
        }
        EXPECT_EQ(site.listings, 1) << "the folder is listed once a run";
        // An answer left over would mean the portal asked fewer questions than the case expects.
        EXPECT_TRUE(asked.ScriptUsedUp());
    }
}

TEST_F(UploadPortalTest, AFolderThatCannotBeListedIsReportedAndNothingIsSent) {
    portal.AddFiles({Write(dir, "index.html", "new")});
    server.unlistable = true;
    // The listing happens within the click, so the message and the states can be checked straight
    // away.
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);

    EXPECT_EQ(platform.BoxTexts(), QStringList({"Cannot list /htdocs/: there is no such folder."}));
    EXPECT_TRUE(server.order.empty());
    EXPECT_EQ(Column(portal, 2), QStringList({"waiting"}));
    EXPECT_TRUE(portal.findChild<QPushButton*>("upload")->isEnabled());
}

TEST_F(UploadPortalTest, OpensOverTheWindowItWasOpenedFromAndInFrontOfIt) {
    QWidget main;
    main.setGeometry(200, 150, 1000, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Owned by main as its parent and deleted with it, while the fixture's server is still there.
    auto* over = new UploadPortal(platform, "ftp://anna@example.org", server.Uploader(), server.Lister(),
                                  "/htdocs/", &main);
    over->show();
    // The window system activates windows in its own time, so this has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == over; }, 5000));

    EXPECT_TRUE(over->isWindow());
    EXPECT_EQ(over->parentWidget(), &main);
    const QPoint offset = over->frameGeometry().center() - main.frameGeometry().center();
    // manhattanLength adds the horizontal and vertical distances, so centres 15 across and 20 down
    // from each other give 35 and pass.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

// Links are named as links: a local one in the queue, and one already in the server folder when the
// portal asks before writing through it.
TEST_F(UploadPortalTest, LinksOnEitherSideShowAsLinks) {
    Write(dir, "real.css", "p {}\n");
    // The target is relative and resolves from the link's own folder. The queue shows it as
    // written, "real.css", not as a full path.
    QFile::link("real.css", dir.filePath("style.css"));
    // Both paths must be here as well as in links, since the listing goes through files. style.css
    // is in neither, so only two questions come up.
    server.files = {{"/htdocs/index.php", "old"}, {"/htdocs/old.php", "old"}};
    server.links = {{"/htdocs/index.php", "releases/index.php"}, {"/htdocs/old.php", ""}};
    portal.AddFiles(
        {Write(dir, "index.php", "new"), Write(dir, "old.php", "new"), dir.filePath("style.css")});
    auto* queue = portal.findChild<QTreeWidget*>("queue");

    EXPECT_EQ(Column(portal, 0), QStringList({"index.php", "old.php", "style.css → real.css"}));
    EXPECT_EQ(ShownText(queue->topLevelItem(0)->toolTip(0)),
              QDir::toNativeSeparators(dir.filePath("index.php")));
    EXPECT_EQ(ShownText(queue->topLevelItem(2)->toolTip(0)),
              "Symbolic link\n" + QDir::toNativeSeparators(dir.filePath("style.css")));
    // 0 is "&Yes", once for each of the two files already there.
    platform.AnswerChoice(0);
    platform.AnswerChoice(0);
    ASSERT_TRUE(RunQueue(portal));

    ASSERT_EQ(platform.choicesAsked.size(), 2u);
    EXPECT_EQ(platform.choicesAsked[0][0], "index.php already exists on the server as a link to "
                                           "releases/index.php. Replace the file it points to?");
    EXPECT_EQ(platform.choicesAsked[1][0],
              "old.php already exists on the server as a symbolic link. Replace the file it points to?");
    // The upload carries the contents of real.css under the link's own name.
    EXPECT_EQ(server.files["/htdocs/style.css"], "p {}\n");
    EXPECT_EQ(Column(portal, 2), QStringList({"done", "done", "done"}));
}

// A file's name and what the server said of its upload show in their tips as the text they are.
TEST_F(UploadPortalTest, TipsShowHostileNamesAndWhatTheServerSaidAsTheyAre) {
    QStringList names;
    for (const QString& name : kHostileNames)
        if (!name.contains(u'/')) names << name;  // a file's name holds no "/"
    QStringList paths;
    for (const QString& name : names)
        paths << Write(dir, name.toUtf8().constData(), "x");
    // The notes keep the names with a slash that the queue had to leave out, as the server may say
    // anything.
    for (const QString& name : kHostileNames)
        server.notes.push_back(name.toStdString());
    portal.AddFiles(paths);
    auto* queue = portal.findChild<QTreeWidget*>("queue");
    for (int row = 0; row < names.size(); ++row)
        EXPECT_EQ(ShownText(queue->topLevelItem(row)->toolTip(0)), QDir::toNativeSeparators(paths[row]));
    ASSERT_TRUE(RunQueue(portal));
    // Every upload gets the same notes, so the first row is enough: one note per line, in the
    // order they were given.
    EXPECT_EQ(ShownText(queue->topLevelItem(0)->toolTip(2)), kHostileNames.join(u'\n'));
}
