/*
 * Runs the main window against an FTP server that serves a temporary folder, so a test can compare
 * what the editor shows with the bytes on disk. SetUp starts the server, fills in the connection
 * answer and the credential lookup from its login, and only then calls Start. Tests place files
 * with one OnServer, open them through the scripted dialogs and read them back with the other.
 */
#pragma once
// A main window whose tabs reach a real FTP server on loopback with this run's credentials.
#include "LoopbackServers.h"
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"

#include <QDir>
#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <sstream>

class ServerWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(root.isValid());
        server = std::make_unique<FtpServer>(root.path().toStdString());
        answer.address = {Protocol::Ftp, server->Login().host, server->Login().port, server->Login().user,
                          "/"};
        answer.credentials.password = server->Login().password;
        // Only this server's key gets credentials; another address gets none.
        links.knownCredentials = [this](const ServerAddress& a) -> std::optional<Credentials> {
            if (a.Key() == answer.address.Key()) return answer.credentials;
            return std::nullopt;
        };
        Start();
    }
    void OnServer(const std::string& name, const std::string& bytes) {
        QDir(root.path()).mkpath(QFileInfo(root.filePath(QString::fromStdString(name))).path());
        std::ofstream(root.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary) << bytes;
    }
    // Connects (the first time) and picks path in the server dialog.
    void OpenFromFtp(const std::string& path) {
        // The connection is answered only while the current tab's file has none. Both answers must
        // be set before the command runs.
        if (!window->Tabs().Document(window->CurrentTab()).File()->IsConnected())
            serverDialogs.AnswerConnection(answer);
        serverDialogs.AnswerBrowse(path);
        window->Commands().Run("open-from-server");
    }
    std::string OnServer(const std::string& name) const {
        std::ifstream in(root.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    QString ShownText() const { return window->Inkwell1()->Editor()->text(); }

    QTemporaryDir root;
    std::unique_ptr<FtpServer> server;
    ConnectAnswer answer;
};
