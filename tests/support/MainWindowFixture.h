#pragma once
// A main window on the offscreen platform, answering through a scripted platform, with its program
// folder in a temporary folder.
#include "ScriptedHostTrust.h"
#include "ScriptedPlatform.h"
#include "ScriptedServerDialogs.h"
#include "app/frmPenwick2.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes the window; tests that put files in the program folder first call this themselves.
    void Start();

    // Names a local file as tab n's file and shows its text, as opening it does.
    void GiveTabFile(int32_t n, const std::string& path);
    // A file in the temporary folder with these bytes; answers its path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    static std::string ReadFile(const std::string& path);
    // Types into the editor as the user does.
    void Type(const QString& text);
    QStringList Captions() const;
    // Clicks tab n's button, or its close button, on the strip.
    void ClickTab(int n);
    void ClickClose(int n);

    QTemporaryDir dir;
    ScriptedPlatform platform;
    ScriptedServerDialogs serverDialogs;
    std::unique_ptr<ScriptedHostTrust> trust;
    // What the window's file links use; tests that talk to servers fill knownCredentials.
    FileLinkServices links;
    AppEnvironment environment;
    std::unique_ptr<frmPenwick2> window;
};
