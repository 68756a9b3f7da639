// Servers that cannot prove who they are: the questions name the server and the fingerprint, the answers
// count, accepted certificates are remembered, and a question from a worker thread is shown on the
// window thread.
#include "components/filelink/DialogHostTrust.h"
#include "ScriptedPlatform.h"
#include "platform/TransferRunner.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {
// Notes on which thread each question was shown.
class ThreadNotingPlatform : public ScriptedPlatform {
public:
    // The scripted answer still comes from the base class; this override just adds the thread it
    // was called on, one entry a box, in the order shown.
    MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override {
        threads.push_back(QThread::currentThread());
        return ScriptedPlatform::MsgBox(owner, text, buttons, icon, title);
    }
    std::vector<QThread*> threads;
};
}  // namespace

class DialogHostTrustTest : public ::testing::Test {
protected:
    // Each call builds new settings over the same settings.ini, so a second DialogHostTrust made
    // from Settings() sees what the first one stored in the file.
    AppSettings Settings() const { return AppSettings(dir.filePath("settings.ini")); }
    // The order matters: members are built from top to bottom, and trust takes platform and calls
    // Settings(), which needs dir, so both must stand above it.
    QTemporaryDir dir;
    ThreadNotingPlatform platform;
    DialogHostTrust trust{platform, Settings()};
};

// A changed key or certificate is the attack these questions guard against: it is told as a change of
// identity with both fingerprints, and Enter answers No.
TEST_F(DialogHostTrustTest, AsksWithTheServerAndFingerprintAndAnswersAsTold) {
    const QString intercepting = "This can mean that someone is intercepting the connection";
    struct Case {
        const char* what;
        std::function<bool(HostTrust&)> ask;
        MsgAnswer answer;
        MsgButtons buttons;
        // Fragments looked for one by one in the question, so the wording between them is free to
        // change.
        QStringList said;
    } cases[] = {
        {"new host key",
         [](HostTrust& t) { return t.AcceptHostKey("127.0.0.1", 2222, "SHA256:AbCd+new", {}); },
         MsgAnswer::Yes,
         MsgButtons::YesNo,
         {"The server sftp://127.0.0.1:2222 is not known yet.", "SHA256:AbCd+new",
          "Connect and remember this key?"}},
        {"new host key refused",
         [](HostTrust& t) { return t.AcceptHostKey("::1", 22, "SHA256:AbCd+v6", {}); },
         MsgAnswer::No,
         MsgButtons::YesNo,
         {"sftp://[::1]:22", "SHA256:AbCd+v6"}},
        {"changed host key",
         [](HostTrust& t) { return t.AcceptHostKey("example.org", 22, "SHA256:Ch4nged", {"SHA256:0ld"}); },
         MsgAnswer::No,
         MsgButtons::NoYes,
         {"The identity of the server sftp://example.org:22 has changed", intercepting,
          "Host key accepted before: SHA256:0ld.", "Host key now: SHA256:Ch4nged.",
          "Connect anyway and replace the host key accepted before?"}},
        {"changed host key accepted",
         [](HostTrust& t) {
             return t.AcceptHostKey("example.org", 22, "SHA256:Ch4nged", {"SHA256:0ld", "SHA256:0ther"});
         },
         MsgAnswer::Yes,
         MsgButtons::NoYes,
         {"Host key accepted before: SHA256:0ld, SHA256:0ther."}},
        {"certificate",
         [](HostTrust& t) {
             return t.AcceptCertificate("ftp.example.org", 21, "sha256//Zm9v=", "self-signed certificate",
                                        "");
         },
         MsgAnswer::Yes,
         MsgButtons::YesNo,
         {"ftps://ftp.example.org:21", "could not be verified (self-signed certificate).",
          "sha256//Zm9v=", "Connect and trust this certificate?"}},
        {"changed certificate",
         [](HostTrust& t) {
             // The last argument is the fingerprint accepted before. Empty, as in the case above,
             // it makes a first question with YesNo; filled and different, it makes a question
             // about a changed identity with NoYes.
             return t.AcceptCertificate("ftp.example.org", 21, "sha256//bmV3=", "self-signed certificate",
                                        "sha256//b2xk=");
         },
         MsgAnswer::No,
         MsgButtons::NoYes,
         {"The identity of the server ftps://ftp.example.org:21 has changed", intercepting,
          "could not be verified (self-signed certificate).", "accepted before: sha256//b2xk=.",
          "now: sha256//bmV3=.", "Connect anyway and trust the new certificate?"}},
    };
    for (const Case& c : cases) {
        // The platform collects the boxes, so they are emptied first; otherwise the count of one
        // and boxes[0] would speak of an earlier case.
        platform.boxes.clear();
        platform.AnswerMsgBox(c.answer);
        // The expected result follows from the scripted answer: Yes must give true and No false,
        // for a new identity and a changed one alike.
        EXPECT_EQ(c.ask(trust), c.answer == MsgAnswer::Yes) << c.what;
        ASSERT_EQ(platform.boxes.size(), 1u) << c.what;
        const ShownBox& box = platform.boxes[0];
        EXPECT_EQ(box.buttons, c.buttons) << c.what;
        EXPECT_EQ(box.icon, MsgIcon::Exclamation);
        EXPECT_EQ(box.title, Platform::AppTitle());
        for (const QString& part : c.said)
            EXPECT_TRUE(box.text.contains(part))
                << c.what << ": " << part.toStdString() << " in " << box.text.toStdString();
        // Plain sentences: each line one sentence or question, ended once.
        for (const QString& line : box.text.split('\n', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(line.endsWith('.') || line.endsWith('?')) << c.what << ": " << line.toStdString();
            // A full stop or question mark, a space and a capital inside a line would mean two
            // sentences on it. Dots within a host name do not count, as no space follows them.
            EXPECT_EQ(line.count(QRegularExpression("[.?] [A-Z]")), 0)
                << c.what << ": " << line.toStdString();
            // Catches a stop set twice, as when a reason that already ends with one is put before
            // another stop or a closing bracket.
            EXPECT_FALSE(line.contains("..") || line.contains(".)")) << c.what << ": " << line.toStdString();
        }
    }
}

TEST_F(DialogHostTrustTest, RemembersAnAcceptedCertificateOnly) {
    // Both answers are queued up front and used in order: Yes for port 21, No for port 990. The
    // host is the same, so the lookups below also show that the port is part of what is
    // remembered.
    platform.AnswerMsgBox(MsgAnswer::Yes);
    platform.AnswerMsgBox(MsgAnswer::No);
    EXPECT_TRUE(trust.AcceptCertificate("ftp.example.org", 21, "sha256//accepted=", "expired", ""));
    EXPECT_FALSE(trust.AcceptCertificate("ftp.example.org", 990, "sha256//refused=", "expired", ""));

    // A new object over the same settings file shows that the acceptance outlives the object that
    // asked.
    ScriptedPlatform laterPlatform;
    const DialogHostTrust later(laterPlatform, Settings());
    EXPECT_EQ(later.AcceptedCertificate("ftp.example.org", 21), "sha256//accepted=");
    // An empty string is the answer for a server without an accepted certificate, whether it was
    // refused or never asked about.
    EXPECT_EQ(later.AcceptedCertificate("ftp.example.org", 990), "");
    EXPECT_EQ(later.AcceptedCertificate("other.example.org", 21), "");
}

TEST_F(DialogHostTrustTest, AQuestionFromTheWorkerIsShownOnTheWindowThread) {
    platform.AnswerMsgBox(MsgAnswer::Yes);
    // Fetch runs the lambda on a worker and hands back its result, so the question has to travel
    // to the window thread and the answer back before AcceptHostKey can return.
    const bool accepted =
        TransferRunner::Fetch(nullptr, "Connecting to sftp://example.org", [&](const TransferProgress&) {
            return trust.AcceptHostKey("example.org", 22, "SHA256:fromWorker", {});
        });
    EXPECT_TRUE(accepted);
    ASSERT_EQ(platform.threads.size(), 1u);
    EXPECT_EQ(platform.threads[0], qApp->thread());
}

TEST_F(DialogHostTrustTest, KnownHostsFileIsMadeBesideTheSettingsForTheUserAlone) {
    const std::filesystem::path path = trust.KnownHostsFile();
    EXPECT_EQ(path, std::filesystem::path(dir.filePath("known_hosts").toStdString()));
    ASSERT_TRUE(std::filesystem::exists(path));
    using std::filesystem::perms;
    // Masking with perms::all leaves the nine read, write and execute bits; they must come to
    // 0600, with nothing for group or others.
    EXPECT_EQ(std::filesystem::status(path).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(trust.KnownHostsFile(), path.string()) << "asked again, the same file";
}
