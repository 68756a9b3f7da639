#pragma once
// Tells the editor when the whole application loses activation (the user switched to another program).
// It stands in front of the application's events as a filter and lets every event pass on unchanged.
// Inside the development host it is not installed.
#include <QObject>
#include <QString>

class Inkwell;

class FocusHook : public QObject {
public:
    FocusHook(QWidget* mainWindow, Inkwell* editor, const QString& programFile,
              const QString& developmentHost);
    ~FocusHook() override;

    // Yes when the program file's path, trimmed and in any letter case, contains the host's file name.
    static bool InDevelopmentHost(const QString& programFile, const QString& developmentHost);
    void InstallFocusHook();
    void RemoveFocusHook();
    bool Installed() const { return mInstalled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InDevelopmentHost() const { return InDevelopmentHost(mProgramFile, mDevelopmentHost); }

    QWidget* mMainWindow;
    Inkwell* mEditor;
    QString mProgramFile;
    QString mDevelopmentHost;
    bool mInstalled = false;
    bool mActive = true;
};
