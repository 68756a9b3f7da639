// Servers that cannot prove who they are: an FTPS certificate no CA vouches for and SFTP host keys that are
// new or have changed. The user is asked once, the answer is kept, and a refusal sends no password.
#include "FailureOf.h"
#include "RemoteSessionTest.h"
#include "ServerProcess.h"

#include "components/base/Failure.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The pin libcurl expects for a certificate file, worked out by the openssl tool.
std::string PinOf(const std::string& certificate) {
    return "sha256//" + Trimmed(RunOrFail({"/bin/sh", "-c",
                                           "openssl x509 -in '" + certificate +
                                               "' -pubkey -noout | openssl pkey -pubin -outform der | "
                                               "openssl dgst -sha256 -binary | base64 -w0"},
                                          "work out the certificate's pin"));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class FtpsTrustTest : public testing::Test {
protected:
    std::unique_ptr<RemoteSession> NewSession() { return site.NewSession(&trust); }

    LoopbackSite site{Protocol::Ftps};
    ScriptedTrust trust;
};

TEST_F(FtpsTrustTest, AnUnverifiedCertificateIsAskedAboutOnceAndThenPinned) {
    site.WriteLocal("a.php", "a");
    trust.Answer({true});
    auto first = NewSession();
    first->Connect();
    ASSERT_EQ(trust.Asked().size(), 1u);
    const ScriptedTrust::Question& asked = trust.Asked()[0];
    EXPECT_EQ(asked.kind, "certificate");
    EXPECT_EQ(asked.host, "127.0.0.1");
    EXPECT_EQ(asked.port, site.Login().port);
    EXPECT_EQ(asked.fingerprint, PinOf(site.Ftps().CertificateFile()));
    EXPECT_NE(asked.reason.find("certificate"), std::string::npos) << asked.reason;
    EXPECT_EQ(first->Download("/a.php"), "a");
    // Asking took no extra connection: the certificate came from the failed handshake, before any login.
    EXPECT_EQ(site.LoginCount(), 1);

    auto second = NewSession();
    second->Connect();
    EXPECT_EQ(second->Download("/a.php"), "a");
    EXPECT_EQ(trust.Asked().size(), 1u);
}

TEST_F(FtpsTrustTest, ARefusedCertificateGetsNoPassword) {
    trust.Answer({false});
    auto session = NewSession();
    std::string description = FailureOf([&] { session->Connect(); });
    EXPECT_NE(description.find(site.Address().Display()), std::string::npos) << description;
    EXPECT_NE(description.find("certificate"), std::string::npos) << description;
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(site.LoginCount(), 0);
    EXPECT_EQ(trust.Asked().size(), 1u);
}

TEST_F(FtpsTrustTest, ACertificateOtherThanTheOneAcceptedIsAskedAboutAgain) {
    trust.Pin("127.0.0.1", site.Login().port, "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    trust.Answer({true});
    auto session = NewSession();
    session->Connect();
    ASSERT_EQ(trust.Asked().size(), 1u);
    EXPECT_EQ(trust.Asked()[0].fingerprint, PinOf(site.Ftps().CertificateFile()));
    EXPECT_NE(trust.Asked()[0].reason.find("not the certificate accepted before"), std::string::npos);
    EXPECT_TRUE(session->IsConnected());
}

TEST_F(FtpsTrustTest, ACertificateThatVerifiesAsksNothing) {
    auto session = NewSession();
    session->SetCaFile(site.Ftps().CertificateFile());
    session->Connect();
    EXPECT_TRUE(trust.Asked().empty());
    EXPECT_TRUE(session->IsConnected());
}

// A server moves from a self-signed certificate to one a CA vouches for: the self-signed one, shown again
// (by an impostor holding its key), is a stranger again.
TEST_F(FtpsTrustTest, ARememberedCertificateIsForgottenOnceTheServersCertificateVerifies) {
    const std::string selfSigned = PinOf(site.Ftps().CertificateFile());
    trust.Answer({true});
    NewSession()->Connect();
    ASSERT_EQ(trust.Asked().size(), 1u);

    site.Ftps().ServeCertificateFromAuthority();
    auto verified = NewSession();
    verified->SetCaFile(site.Ftps().AuthorityFile());
    verified->Connect();
    EXPECT_EQ(trust.Asked().size(), 1u);
    EXPECT_EQ(trust.AcceptedCertificate("127.0.0.1", site.Login().port), "");

    site.Ftps().ServeSelfSignedCertificate();
    trust.Answer({false});
    auto impostor = NewSession();
    impostor->SetCaFile(site.Ftps().AuthorityFile());
    const std::string description = FailureOf([&] { impostor->Connect(); });
    EXPECT_NE(description.find("certificate"), std::string::npos) << description;
    ASSERT_EQ(trust.Asked().size(), 2u);
    EXPECT_EQ(trust.Asked()[1].fingerprint, selfSigned);
    EXPECT_FALSE(impostor->IsConnected());
}

class SftpTrustTest : public testing::Test {
protected:
    std::unique_ptr<RemoteSession> NewSession() { return site.NewSession(&trust); }
    std::string KnownHosts() const { return TempFolder::ReadBytes(trust.KnownHostsFile()); }
    std::string Pattern() const { return "[127.0.0.1]:" + std::to_string(site.Login().port); }
    // A line for a fresh key of the server's type, which the server does not have.
    std::string KeyLine(const std::string& pattern, const std::string& name) {
        std::string file = site.Scratch().Path(name);
        RunOrFail({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", file}, "make another key");
        std::istringstream key(TempFolder::ReadBytes(file + ".pub"));
        std::string type, base64;
        key >> type >> base64;
        return pattern + " " + type + " " + base64;
    }

    LoopbackSite site{Protocol::Sftp};
    ScriptedTrust trust{site.Scratch().Path("penwick_known_hosts")};
};

TEST_F(SftpTrustTest, ANewHostKeyIsAskedAboutOnceAndRemembered) {
    trust.Answer({true});
    auto first = NewSession();
    first->Connect();
    ASSERT_EQ(trust.Asked().size(), 1u);
    const ScriptedTrust::Question& asked = trust.Asked()[0];
    EXPECT_EQ(asked.kind, "host key");
    EXPECT_EQ(asked.host, "127.0.0.1");
    EXPECT_EQ(asked.port, site.Login().port);
    EXPECT_EQ(asked.fingerprint, site.Sftp().HostKeyFingerprint());
    EXPECT_FALSE(asked.changed);
    EXPECT_EQ(Lines(KnownHosts()), std::vector<std::string>{site.Sftp().KnownHostsLine()});

    auto second = NewSession();
    second->Connect();
    EXPECT_EQ(trust.Asked().size(), 1u);
    EXPECT_TRUE(second->IsConnected());
}

TEST_F(SftpTrustTest, ARefusedNewHostKeyGetsNoLogin) {
    trust.Answer({false});
    auto session = NewSession();
    std::string description = FailureOf([&] { session->Connect(); });
    EXPECT_NE(description.find("The host key of " + site.Address().Display() + " is not known"),
              std::string::npos)
        << description;
    EXPECT_EQ(KnownHosts(), "");
    EXPECT_EQ(site.LoginCount(), 0);
    EXPECT_FALSE(session->IsConnected());
}

// The old key may be written plainly or hashed (ssh-keygen -H); either way it goes once the user accepts
// the new one, and lines about other servers stay.
TEST_F(SftpTrustTest, AChangedHostKeyIsAskedAboutAndReplacedOnlyWhenAccepted) {
    const std::string otherServer = KeyLine("example.org", "example_key");
    for (bool hashed : {false, true}) {
        SCOPED_TRACE(hashed ? "hashed" : "plain");
        std::string oldKey = KeyLine(Pattern(), hashed ? "old_key_hashed" : "old_key");
        TempFolder::WriteBytes(trust.KnownHostsFile(), otherServer + "\n" + oldKey + "\n");
        if (hashed)
            RunOrFail({"/usr/bin/ssh-keygen", "-q", "-H", "-f", trust.KnownHostsFile()}, "hash known hosts");
        const std::string before = KnownHosts();
        size_t asked = trust.Asked().size();

        trust.Answer({false});
        auto refused = NewSession();
        std::string description = FailureOf([&] { refused->Connect(); });
        EXPECT_NE(description.find("has changed"), std::string::npos) << description;
        ASSERT_EQ(trust.Asked().size(), asked + 1);
        EXPECT_TRUE(trust.Asked().back().changed);
        EXPECT_EQ(trust.Asked().back().fingerprint, site.Sftp().HostKeyFingerprint());
        EXPECT_EQ(KnownHosts(), before);

        trust.Answer({true});
        auto accepted = NewSession();
        accepted->Connect();
        std::vector<std::string> lines = Lines(KnownHosts());
        ASSERT_EQ(lines.size(), 2u) << KnownHosts();
        EXPECT_EQ(lines[1], site.Sftp().KnownHostsLine());
        if (!hashed) {
            EXPECT_EQ(lines[0], otherServer);
        }

        auto later = NewSession();
        later->Connect();
        EXPECT_EQ(trust.Asked().size(), asked + 2);
    }
}

}  // namespace
