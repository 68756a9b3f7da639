// The platform's dialog for files of this computer: every file of a site's folder is listed, the ones a
// desktop hides included, and the filters read as they are named.
#include "WhenShown.h"
#include "documents/FileFilters.h"
#include "platform/QtPlatform.h"

#include <QDialog>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The names the dialog lists with the filter at index shown, once its folder has been read.
QStringList Listed(const QString& folder, int filterIndex, int expected) {
    QStringList names;
    WhenShown("fileDialog", [&](QDialog* dialog) {
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // Rows that never came show in the names the caller compares, which says more than a time-out.
        (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= expected; }, 5000);
        QTest::qWait(100);  // late rows, which must not be there
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        dialog->reject();
    });
    QtPlatform platform;
    FileDialogRequest request;
    request.filter = QString::fromLatin1(kLocalOpenFilter);
    request.filterIndex = filterIndex;
    request.fileName = folder + u'/';
    EXPECT_TRUE(platform.FileDialog(nullptr, request).isEmpty());
    names.sort();
    return names;
}
}  // namespace

TEST(LocalFileDialog, ListsWebFilesFirstAndEveryFileUnderAllFiles) {
    QTemporaryDir dir;
    for (const char* name : {"index.php", "style.css", ".htaccess", "error_log", "notes.md"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(Listed(dir.path(), 1, 3), (QStringList{".htaccess", "index.php", "style.css"}));
    EXPECT_EQ(Listed(dir.path(), 2, 5),
              (QStringList{".htaccess", "error_log", "index.php", "notes.md", "style.css"}));
}

TEST(LocalFileDialog, FiltersReadAsTheyAreNamed) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"All Files (*.*)|*.*", "All Files (*)"},
        {"Text Files (*.txt)|*.txt", "Text Files (*.txt)"},
        {"Web files|*.php;*.htm|All files|*.*", "Web files (*.php *.htm);;All files (*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtPlatform::QtFilter(QString::fromLatin1(c.given)), QString::fromLatin1(c.shown))
            << c.given;
}
