// Where Penwick finds its own files: beside the program in a build folder, in share/penwick once
// installed, with what it makes (and the user's own style file) in the user's data folder.
#include "MainWindowFixture.h"

#include "app/AppEnvironment.h"
#include "app/AppIcon.h"
#include "components/model/CodeContainers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

TEST(ProgramFolder, TheShippedFilesBesideTheProgramWinElseTheInstallationsShareFolder) {
    struct Case {
        const char* beside;  // a shipped file beside the program, or nullptr
        bool share;          // whether ../share/penwick is there
        const char* found;   // the folder, relative to the temporary one
    } cases[] = {
        {"AppStyles.css", false, "bin"},           {"ProcedureLib_Old.dat", true, "bin"},
        {nullptr, true, "share/penwick"},          {nullptr, false, "bin"},
        {"AppStyles.css/", true, "share/penwick"},  // a folder of that name is no shipped file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.beside ? c.beside : "nothing beside") << (c.share ? ", share" : ""));
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("bin")));
        if (c.share) {
            ASSERT_TRUE(QDir().mkpath(dir.filePath("share/penwick")));
        }
        const QString beside = c.beside ? dir.filePath(QStringLiteral("bin/") + c.beside) : QString();
        if (beside.endsWith('/')) {
            ASSERT_TRUE(QDir().mkpath(beside));
        } else if (!beside.isEmpty()) {
            ASSERT_TRUE(QFile(beside).open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(AppEnvironment::FindProgramFolder(dir.filePath("bin")), dir.filePath(c.found));
    }
}

using InstalledLayout = MainWindowFixture;

// The shipped style file applies until the user puts one of their own in their data folder.
TEST_F(InstalledLayout, TheUsersStyleFileWinsOverTheShippedOne) {
    const std::string shipped = "editor { background: #fafafa; }";
    const std::string own = "editor { background: #202020; }";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("share/penwick")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("user")));
    WriteFile("share/penwick/AppStyles.css", shipped);
    environment.programFolder = dir.filePath("share/penwick");
    environment.userFolder = dir.filePath("user");
    environment.programFile = dir.filePath("bin/penwick");
    for (bool ownFile : {false, true}) {
        SCOPED_TRACE(ownFile ? "with the user's style file" : "without");
        if (ownFile) WriteFile("user/AppStyles.css", own);
        Start();
        EXPECT_EQ(window->Containers()->StyleText().Text(), ownFile ? own : shipped);
        window.reset();
    }
}

// The icon files installed for the desktop are the window's icon drawn at their sizes. After a change
// to the drawing, PENWICK_WRITE_ICONS=1 writes them anew.
TEST(AppIconFiles, EachSizeIsTheWindowIconDrawnAtIt) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            QStringLiteral(PENWICK_SOURCE_DIR "/packaging/icons/%1/org.penwick.Penwick.png").arg(size);
        SCOPED_TRACE(path.toStdString());
        const QImage drawn = AppIcon::Pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (std::getenv("PENWICK_WRITE_ICONS")) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            ASSERT_TRUE(drawn.save(path));
        }
        const QImage file = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(file.size(), QSize(size, size));
        int largest = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb a = file.pixel(x, y), b = drawn.pixel(x, y);
                for (int d :
                     {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
                    largest = std::max(largest, std::abs(d));
            }
        EXPECT_LE(largest, 8);
    }
}
