#pragma once
// Penwick's main window on the offscreen platform, driven as a user drives it: files given to tabs as
// opening them does, keys typed into the editor, the event loop run until the editor has painted.
#include "BenchFiles.h"
#include "GiveTabFile.h"

#include "app/AppEnvironment.h"
#include "app/frmPenwick2.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "components/filelink/FileLink.h"
#include "components/remote/FileInfo.h"
#include "platform/QtPlatform.h"
#include "platform/TransferRunner.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bench {

// Benchmarks run without a display; Qt reads this when the application starts, and the programs a
// benchmark starts inherit it.
inline void UseOffscreenPlatform() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A program folder holding the sample style file, as beside an installed Penwick, so the window starts
// with the colours a user's copy has. A copy, because the program may one day write to its folder.
// A timed start-up finds it made already: copying is no part of starting.
inline QString ProgramFolder(bool make = true) {
    const std::string folder = CacheFolder() + "/program";
    if (make) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(PENWICK_STYLE_FILE, folder + "/AppStyles.css",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return QString::fromStdString(folder);
}

// A user's environment but for the journal of unsaved text, which is off: a benchmark writes no journal
// into the user's own folder, and measures one only where it says so (typing_100mb_journal).
inline AppEnvironment Environment(bool makeFolder = true) {
    AppEnvironment environment = AppEnvironment::FromApplication();
    environment.programFolder = ProgramFolder(makeFolder);
    // No journal of unsaved text unless a benchmark asks for one in a folder of its own: the user's
    // journal is no place for a benchmark's text.
    environment.journalFolder.clear();
    // Every run starts at the same size, and leaves the user's remembered window and files alone.
    environment.settings.reset();
    return environment;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count() const { return mCount; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++mCount;
        return false;
    }

private:
    int mCount = 0;
};

class BenchWindow {
public:
    // Files are read and written as the program does: off the window's thread, through the platform.
    // Without a platform of its own, the window shows Qt's own dialogs. The environment is Environment()
    // unless given: one with a journal folder of the benchmark's own, say.
    explicit BenchWindow(FileLinkServices links = {}, Platform* platform = nullptr,
                         std::optional<AppEnvironment> environment = std::nullopt)
        : mWindow(std::make_unique<frmPenwick2>(platform ? *platform : mPlatform,
                                                environment ? *environment : Environment(),
                                                std::move(links))) {
        mWindow->show();
        QCoreApplication::processEvents();
        mPaints = std::make_unique<PaintCounter>(Editor()->viewport());
    }

    frmPenwick2& Window() { return *mWindow; }
    QsciScintilla* Editor() const { return mWindow->Inkwell1()->Editor(); }
    int Paints() const { return mPaints->Count(); }

    // Names a local file as tab n's file and shows it, as opening the file does; false when the file was
    // not read.
    bool GiveTabFile(int32_t n, const std::string& path) { return ::GiveTabFile(*mWindow, n, path); }

    // Names path as a new tab's file and opens it as a user does (OpenIntoTab); answers whether the tab
    // shows the whole file.
    bool OpenInNewTab(const std::string& path, size_t bytes) {
        mWindow->mnuNew_Click();
        TabRecord& record = mWindow->Tab(mWindow->TabCount());
        FileInfo info;
        info.SetFullPath(path);
        record.File->SetFileInfo(info);
        mWindow->OpenIntoTab();
        Paint();
        return record.Document->Content().Size() == bytes && EditorLength() == long(bytes);
    }

    // Runs the event loop until the editor has painted what it now shows; a paint that the loop did not
    // bring about is forced, so the cost of painting is always counted.
    void Paint() {
        const int before = Paints();
        QCoreApplication::processEvents();
        if (Paints() == before) Editor()->viewport()->repaint();
    }

    // Closes tab n without the question about unsaved changes, which would wait for a user.
    void CloseTab(int32_t n) {
        mWindow->Tab(n).Modified = No;
        mWindow->CloseTab(n, false);
        QCoreApplication::processEvents();
    }

    long EditorLines() const { return Editor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT); }
    long EditorLength() const { return Editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH); }
    std::string_view EditorBytes() const {
        auto data = reinterpret_cast<const char*>(
            Editor()->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return {data, static_cast<size_t>(EditorLength())};
    }

private:
    QtPlatform mPlatform;
    std::unique_ptr<frmPenwick2> mWindow;
    std::unique_ptr<PaintCounter> mPaints;
};

}  // namespace bench
