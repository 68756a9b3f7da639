#pragma once
// What the RemoteSession tests share: a HostTrust that answers from a script and notes every question, and
// a loopback site (a server of one protocol over a fresh folder) that makes sessions on it.
#include "LoopbackServers.h"
#include "ScriptedHostTrust.h"
#include "components/remote/RemoteSession.h"
#include "text/TempFolder.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using ScriptedTrust = ScriptedHostTrust;

// A server of one protocol serving a fresh folder. Sessions made here trust the server already (the
// FTPS certificate as a CA, the SFTP host key in known hosts), so tests of transfers ask nothing.
class LoopbackSite {
public:
    // rules: what an FTP or FTPS server does beyond serving the folder; sftpOptions, what an SFTP one does.
    LoopbackSite(Protocol protocol, SftpServerOptions sftpOptions)
        : LoopbackSite(protocol, FtpRules{}, sftpOptions) {}
    explicit LoopbackSite(Protocol protocol, const FtpRules& rules = {}, SftpServerOptions sftpOptions = {})
        : mProtocol(protocol), mTrust(mScratch.Path("known_hosts")) {
        if (protocol == Protocol::Ftp) mFtp = std::make_unique<FtpServer>(Root(), rules);
        if (protocol == Protocol::Ftps) mFtps = std::make_unique<FtpsServer>(Root(), rules);
        if (protocol == Protocol::Sftp) {
            mSftp = std::make_unique<SftpServer>(Root(), sftpOptions);
            TempFolder::WriteBytes(mTrust.KnownHostsFile(), mSftp->KnownHostsLine() + "\n");
        }
    }

    Protocol protocol() const { return mProtocol; }
    ScriptedTrust& Trust() { return mTrust; }
    const ServerLogin& Login() const {
        return mFtp ? mFtp->Login() : mFtps ? mFtps->Login() : mSftp->Login();
    }
    int LoginCount() const {
        return mFtp ? mFtp->LoginCount() : mFtps ? mFtps->LoginCount() : mSftp->LoginCount();
    }
    void Stop() {
        if (mFtp) mFtp->Stop();
        if (mFtps) mFtps->Stop();
        if (mSftp) mSftp->Stop();
    }
    FtpServer& Ftp() { return *mFtp; }
    FtpsServer& Ftps() { return *mFtps; }
    SftpServer& Sftp() { return *mSftp; }

    ServerAddress Address() const {
        ServerAddress address;
        address.protocol = mProtocol;
        address.host = Login().host;
        address.port = Login().port;
        address.user = Login().user;
        address.startFolder = ServerPath("");
        return address;
    }
    Credentials CredentialsWith(const std::string& password) const {
        Credentials credentials;
        credentials.password = password;
        if (mSftp) {
            credentials.privateKeyFile = mSftp->PrivateKeyFile();
            credentials.publicKeyFile = mSftp->PublicKeyFile();
        }
        return credentials;
    }
    std::unique_ptr<RemoteSession> NewSession(HostTrust* trust = nullptr) {
        auto session = std::make_unique<RemoteSession>(Address(), CredentialsWith(Login().password),
                                                       trust ? *trust : mTrust);
        if (mFtps && !trust) session->SetCaFile(mFtps->CertificateFile());
        return session;
    }

    // The path of name on the server: FTP users see the served folder as "/"; the SFTP server shows the
    // whole disk.
    std::string ServerPath(const std::string& name) const { return (mSftp ? mRoot.Path("") : "/") + name; }
    std::string LocalPath(const std::string& name) const { return mRoot.Path(name); }
    std::string Root() const { return mRoot.Path(""); }
    std::string ReadLocal(const std::string& name) const { return TempFolder::ReadBytes(LocalPath(name)); }
    void WriteLocal(const std::string& name, const std::string& bytes, int permissions = 0644) const {
        TempFolder::WriteBytes(LocalPath(name), bytes);
        ::chmod(LocalPath(name).c_str(), permissions);
    }
    std::vector<std::string> LocalNames() const { return mRoot.Names(); }
    const TempFolder& Scratch() const { return mScratch; }

private:
    Protocol mProtocol;
    TempFolder mRoot, mScratch;
    ScriptedTrust mTrust;
    std::unique_ptr<FtpServer> mFtp;
    std::unique_ptr<FtpsServer> mFtps;
    std::unique_ptr<SftpServer> mSftp;
};

inline std::string ProtocolName(Protocol protocol) {
    return protocol == Protocol::Ftp ? "Ftp" : protocol == Protocol::Ftps ? "Ftps" : "Sftp";
}
