// Servers that cannot prove who they are: an FTPS certificate no CA vouches for and SFTP host keys that are
// new or have changed. The user is asked once, the answer is kept, and a refusal sends no password.
#include "FailureOf.h"
#include "RemoteSessionTest.h"
#include "ServerProcess.h"

#include "components/base/Failure.h"
#include "components/remote/RemoteKnownHosts.h"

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

// A server showing another certificate than the one accepted is asked about as a changed one: the
// question carries the certificate accepted before, and a refusal says it changed.
TEST_F(FtpsTrustTest, ACertificateOtherThanTheOneAcceptedIsAskedAboutAsChanged) {
    const std::string before = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        ScriptedTrust asked;
        asked.Pin("127.0.0.1", site.Login().port, before);
        asked.Answer({accept});
        auto session = site.NewSession(&asked);
        std::string description;
        if (accept)
            session->Connect();
        else
            description = FailureOf([&] { session->Connect(); });
        ASSERT_EQ(asked.Asked().size(), 1u);
        const ScriptedTrust::Question& question = asked.Asked()[0];
        EXPECT_EQ(question.fingerprint, PinOf(site.Ftps().CertificateFile()));
        EXPECT_TRUE(question.changed);
        EXPECT_EQ(question.before, std::vector<std::string>{before});
        EXPECT_NE(question.reason.find("certificate"), std::string::npos) << question.reason;
        EXPECT_EQ(question.reason.find("accepted before"), std::string::npos) << question.reason;
        EXPECT_EQ(session->IsConnected(), accept);
        if (!accept) {
            EXPECT_EQ(description,
                      "The certificate of " + site.Address().Display() + " has changed; not connected.");
        }
    }
    EXPECT_EQ(site.LoginCount(), 1);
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
    struct OtherKey {
        std::string line;         // a known_hosts line naming pattern
        std::string fingerprint;  // "SHA256:..."
    };
    // A fresh key of type, which the server does not have.
    OtherKey KeyLine(const std::string& pattern, const std::string& name,
                     const std::string& type = "ed25519") {
        std::string file = site.Scratch().Path(name);
        RunOrFail({"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-f", file}, "make another key");
        std::istringstream key(TempFolder::ReadBytes(file + ".pub"));
        std::string typeName, base64;
        key >> typeName >> base64;
        std::istringstream listed(RunOrFail({"/usr/bin/ssh-keygen", "-lf", file + ".pub"}, "read the key"));
        std::string bits, fingerprint;
        listed >> bits >> fingerprint;
        return {pattern + " " + typeName + " " + base64, fingerprint};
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

// The old key may be written plainly or hashed (ssh-keygen -H), and be of the server's type or another (the
// server, an ed25519 key, known by an ECDSA or RSA one); either way the new key is a changed one, and the old
// goes once the user accepts the new one, while lines about other servers stay.
TEST_F(SftpTrustTest, AChangedHostKeyIsAskedAboutAndReplacedOnlyWhenAccepted) {
    const std::string otherServer = KeyLine("example.org", "example_key").line;
    struct Case {
        const char* type;
        bool hashed;
    } cases[] = {{"ed25519", false}, {"ed25519", true}, {"ecdsa", false}, {"ecdsa", true}, {"rsa", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.hashed ? " hashed" : " plain"));
        OtherKey oldKey =
            KeyLine(Pattern(), std::string("old_") + c.type + (c.hashed ? "_hashed" : ""), c.type);
        TempFolder::WriteBytes(trust.KnownHostsFile(), otherServer + "\n" + oldKey.line + "\n");
        if (c.hashed)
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
        EXPECT_EQ(trust.Asked().back().before, std::vector<std::string>{oldKey.fingerprint});
        EXPECT_EQ(KnownHosts(), before);

        trust.Answer({true});
        auto accepted = NewSession();
        accepted->Connect();
        std::vector<std::string> lines = Lines(KnownHosts());
        ASSERT_EQ(lines.size(), 2u) << KnownHosts();
        EXPECT_EQ(lines[1], site.Sftp().KnownHostsLine());
        if (!c.hashed) {
            EXPECT_EQ(lines[0], otherServer);
        }

        auto later = NewSession();
        later->Connect();
        EXPECT_EQ(trust.Asked().size(), asked + 2);
    }
}

// A line libssh2 could not parse (a long host name on a port other than 22, as Penwick itself writes
// it, or a broken line) hides none of the keys after it: the server's key still counts as known, an old
// key as changed. Penwick reads back the long line it writes.
TEST_F(SftpTrustTest, ALineThatCannotBeParsedHidesNoKeyAfterIt) {
    const std::string longHost = std::string(250, 'h') + ".example.org";
    RemoteKnownHosts(trust.KnownHostsFile())
        .Remember(longHost, 2222, std::string("\0\0\0\x0bssh-ed25519", 15) + std::string(36, 'k'));
    ASSERT_EQ(RemoteKnownHosts(trust.KnownHostsFile()).KeysFor(longHost, 2222).size(), 1u) << KnownHosts();
    const std::string longLine = Lines(KnownHosts())[0];
    const std::string broken = "broken-line\n" + Pattern() + " ssh-ed25519 not*base64\n";
    OtherKey oldKey = KeyLine(Pattern(), "old_key");
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        bool asked, changed;
    } cases[] = {
        {"long name, then the server's key", longLine + "\n", site.Sftp().KnownHostsLine(), false, false},
        {"broken lines, then the server's key", broken, site.Sftp().KnownHostsLine(), false, false},
        {"long name, then an old key", longLine + "\n", oldKey.line, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder::WriteBytes(trust.KnownHostsFile(), c.before + c.after + "\n");
        size_t asked = trust.Asked().size();
        trust.Answer({false});
        auto session = NewSession();
        if (c.asked)
            FailureOf([&] { session->Connect(); });
        else
            session->Connect();
        ASSERT_EQ(trust.Asked().size(), asked + (c.asked ? 1 : 0));
        EXPECT_EQ(session->IsConnected(), !c.asked);
        if (c.asked) {
            EXPECT_EQ(trust.Asked().back().changed, c.changed);
        }
    }
}

// A server that offers only algorithms OpenSSH no longer uses by default is refused, naming them, before
// its host key is put to the user and before any login.
TEST(SftpWeakAlgorithmsTest, AServerOfferingOnlyUnsafeAlgorithmsIsRefusedNamingThem) {
    struct Case {
        SftpServerOptions options;
        std::vector<std::string> named;
    } cases[] = {
        {{.kex = "diffie-hellman-group1-sha1"}, {"key exchange diffie-hellman-group1-sha1"}},
        {{.kex = "diffie-hellman-group14-sha1"}, {"key exchange diffie-hellman-group14-sha1"}},
        {{.hostKeyType = "rsa", .hostKeyAlgorithms = "ssh-rsa"}, {"host key ssh-rsa"}},
        {{.ciphers = "aes128-cbc"}, {"cipher aes128-cbc"}},
        {{.macs = "hmac-sha1"}, {"MAC hmac-sha1"}},
        {{.hostKeyType = "rsa",
          .kex = "diffie-hellman-group1-sha1",
          .hostKeyAlgorithms = "ssh-rsa",
          .ciphers = "aes128-cbc",
          .macs = "hmac-sha1"},
         {"key exchange diffie-hellman-group1-sha1", "host key ssh-rsa", "cipher aes128-cbc",
          "MAC hmac-sha1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.front());
        LoopbackSite site(Protocol::Sftp, c.options);
        // Not known yet: a question would come if the exchange went through.
        ScriptedTrust trust{site.Scratch().Path("empty_known_hosts")};
        trust.Answer({true});
        auto session = site.NewSession(&trust);
        std::string description = FailureOf([&] { session->Connect(); });
        EXPECT_NE(description.find("Cannot connect to " + site.Address().Display() +
                                   ": the server offers only SSH algorithms that are no longer safe"),
                  std::string::npos)
            << description;
        for (const std::string& name : c.named)
            EXPECT_NE(description.find(name), std::string::npos) << description;
        EXPECT_TRUE(trust.Asked().empty());
        EXPECT_EQ(site.LoginCount(), 0);
    }
}

}  // namespace
