/*
 * Drives a real main window for tests. SetUp readies the program folder and the window's links but
 * makes no window, so a test can put files in the folder before Start builds one; the helpers that
 * type, click or read captions need that window. Typing and clicking run the pending events before
 * they return, so the test sees the result.
 */
#include "MainWindowFixture.h"

#include "GiveTabFile.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <sstream>

void MainWindowFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    environment.programFolder = dir.path();
    environment.programFile = dir.path() + QStringLiteral("/penwick");
    trust = std::make_unique<ScriptedHostTrust>(dir.filePath("known_hosts").toStdString());
    // links holds plain pointers to the fixture's own objects, so these must outlive the window;
    // TearDown resets the window while they still stand.
    links.dialogs = &serverDialogs;
    links.trust = trust.get();
}

void MainWindowFixture::Start() {
    window = std::make_unique<frmPenwick2>(platform, environment, links);
    window->show();
    QCoreApplication::processEvents();
}

void MainWindowFixture::TearDown() {
    window.reset();
    QCoreApplication::processEvents();
}

void MainWindowFixture::GiveTabFile(int32_t n, const std::string& path) {
    ::GiveTabFile(*window, n, path);
}

std::string MainWindowFixture::WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A missing file reads as an empty string, just as an empty one does.
std::string MainWindowFixture::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void MainWindowFixture::Type(const QString& text) {
    QTest::keyClicks(window->Inkwell1()->Editor(), text);
    QCoreApplication::processEvents();
}

QStringList MainWindowFixture::Captions() const {
    QStringList out;
    for (int n = 1; n <= window->Tabs1()->TabButtonCount(); ++n)
        out << window->Tabs1()->Caption(n);
    return out;
}

void MainWindowFixture::ClickTab(int n) {
    const QRect r = window->Tabs1()->ButtonRect(n);
    // ASSERT leaves only this helper: the failure is recorded, but the calling test runs on unless
    // it checks for it.
    ASSERT_FALSE(r.isEmpty()) << "tab " << n << " is out of sight";
    QTest::mouseClick(window->Tabs1(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
    QCoreApplication::processEvents();
}

void MainWindowFixture::ClickClose(int n) {
    const QRect r = window->Tabs1()->CloseRect(n);
    ASSERT_FALSE(r.isEmpty()) << "close button of tab " << n << " is out of sight";
    QTest::mouseClick(window->Tabs1(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
}
