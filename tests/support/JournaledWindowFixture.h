#pragma once
// A main window that keeps a journal of unsaved text in the test's folder, and that can go away without
// Exit and start again on the same journal, as after a crash.
#include "MainWindowFixture.h"

#include "components/journal/JournalBook.h"

#include <QCoreApplication>

class JournaledWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        journal = dir.filePath(QStringLiteral("journal"));
        environment.journalFolder = journal;
        Begin();
    }
    void Begin() {
        Start();
        window->activateWindow();
        QCoreApplication::processEvents();  // a recovery runs once the window is up
    }
    // The program goes away without Exit, as a crash or a kill would leave it: no question, no save.
    void GoAway() {
        window->Journal()->Flush();
        window.reset();
    }
    QString journal;
};
