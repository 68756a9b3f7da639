// The upload portal over a made-up server: files chosen or dropped go into the server folder, each one's
// outcome shows in the queue, and Cancel stops the transfer under way.
#include "components/filelink/UploadPortal.h"
#include "ScriptedPlatform.h"
#include "components/base/Failure.h"

#include <QApplication>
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

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
// What the made-up server was sent, path by path; files named in refuse are refused with a Failure.
struct FakeServer {
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> order;
    std::string refuse;

    FileUploader Uploader() {
        return [this](const std::string& path, std::string_view bytes, const TransferProgress& progress,
                      std::vector<std::string>*) {
            progress(bytes.size() / 2, bytes.size());
            if (path == refuse) throw Failure("Cannot write " + path + ": permission denied.");
            progress(bytes.size(), bytes.size());
            std::lock_guard lock(mutex);
            files[path] = std::string(bytes);
            order.push_back(path);
        };
    }
};

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QStringList Column(UploadPortal& portal, int column) {
    auto* queue = portal.findChild<QTreeWidget*>("queue");
    QStringList out;
    for (int i = 0; i < queue->topLevelItemCount(); ++i)
        out << queue->topLevelItem(i)->text(column);
    return out;
}

void Drop(QWidget* target, const QStringList& paths) {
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

bool RunQueue(UploadPortal& portal) {
    QSignalSpy finished(&portal, &UploadPortal::Finished);
    QTest::mouseClick(portal.findChild<QPushButton*>("upload"), Qt::LeftButton);
    return finished.wait(60000);
}
}  // namespace

class UploadPortalTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPlatform platform;
    FakeServer server;
    UploadPortal portal{platform, "ftp://anna@example.org", server.Uploader(), "/htdocs"};
};

TEST_F(UploadPortalTest, UploadsEachQueuedFileIntoTheFolderAndTellsHowItWent) {
    const QString page = Write(dir, "index.html", "<p>hello</p>\n");
    const QString style = Write(dir, "site.css", QByteArray(3000, 'x'));
    const QString refused = Write(dir, "secret.php", "<?php");
    platform.AnswerFileDialog(page);
    QTest::mouseClick(portal.findChild<QPushButton*>("add"), Qt::LeftButton);
    Drop(&portal, {style, refused, dir.filePath("gone.js"), dir.path()});
    server.refuse = "/htdocs/secret.php";

    EXPECT_TRUE(portal.windowTitle().contains("ftp://anna@example.org/htdocs/"));
    EXPECT_EQ(Column(portal, 0), QStringList({"index.html", "site.css", "secret.php", "gone.js"}));
    ASSERT_TRUE(RunQueue(portal));

    const QStringList states = Column(portal, 2);
    EXPECT_EQ(states.mid(0, 2), QStringList({"done", "done"}));
    EXPECT_EQ(states[2], "failed: Cannot write /htdocs/secret.php: permission denied.");
    EXPECT_TRUE(states[3].startsWith("failed: ")) << states[3].toStdString();
    EXPECT_EQ(server.order, std::vector<std::string>({"/htdocs/index.html", "/htdocs/site.css"}));
    EXPECT_EQ(server.files["/htdocs/index.html"], "<p>hello</p>\n");
    EXPECT_EQ(server.files["/htdocs/site.css"], std::string(3000, 'x'));
    EXPECT_EQ(Column(portal, 1)[1], "2.9 KB");
    EXPECT_FALSE(portal.findChild<QPushButton*>("cancel")->isEnabled());

    server.refuse.clear();  // uploading again takes only what is not done yet
    server.order.clear();
    ASSERT_TRUE(RunQueue(portal));
    EXPECT_EQ(server.order, std::vector<std::string>({"/htdocs/secret.php"}));
    EXPECT_EQ(Column(portal, 2).mid(0, 3), QStringList({"done", "done", "done"}));
    EXPECT_EQ(portal.findChild<QProgressBar*>("total")->value(), 1000);
}

TEST_F(UploadPortalTest, CancelStopsTheTransferUnderWayAndLeavesTheRestWaiting) {
    bool answeredFalse = false;
    int uploads = 0;
    UploadPortal slow(
        platform, "ftp://anna@example.org",
        [&](const std::string&, std::string_view, const TransferProgress& progress,
            std::vector<std::string>*) {
            ++uploads;
            for (int i = 0; i < 6000 && !answeredFalse; ++i) {
                answeredFalse = !progress(i % 100, 100);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            throw Failure("The upload was cancelled.");
        },
        "/htdocs/");
    slow.AddFiles({Write(dir, "big.zip", "zip"), Write(dir, "next.txt", "next")});
    QSignalSpy finished(&slow, &UploadPortal::Finished);
    QTest::mouseClick(slow.findChild<QPushButton*>("upload"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(slow, 2)[0].startsWith("uploading "); }, 60000));
    QTest::mouseClick(slow.findChild<QPushButton*>("cancel"), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(60000));

    EXPECT_TRUE(answeredFalse);
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(Column(slow, 2), QStringList({"cancelled", "waiting"}));
    EXPECT_TRUE(slow.findChild<QPushButton*>("upload")->isEnabled());
}
