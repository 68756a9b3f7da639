// The single-instance socket with another local user as the attacker: a child process that drops to the
// user nobody, listening where Penwick would, or sending as a second Penwick would. Files and servers handed
// over reach no other user, and another user's files are not opened.
#include "app/InstanceChannel.h"
#include "OtherUser.h"
#include "components/launch/Handoff.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The runtime folder and display of one test, so no Penwick running on this machine answers in its place.
class ChannelPlace {
public:
    explicit ChannelPlace(mode_t mode)
        : mOldRuntime(qgetenv("XDG_RUNTIME_DIR")), mOldDisplay(qgetenv("DISPLAY")) {
        ::chmod(QFile::encodeName(mRuntime.path()).constData(), mode);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mRuntime.path()));
        qputenv("DISPLAY", ":penwicktest" + QByteArray::number(::getpid()));
    }
    ~ChannelPlace() {
        qputenv("XDG_RUNTIME_DIR", mOldRuntime);
        qputenv("DISPLAY", mOldDisplay);
    }
    // Where Penwick would listen in the runtime folder, whether or not it takes that folder.
    std::string SocketInRuntimeFolder() const {
        return (mRuntime.path() + "/" + QFileInfo(InstanceChannel::SocketPath()).fileName()).toStdString();
    }
    QString Runtime() const { return mRuntime.path(); }

private:
    QTemporaryDir mRuntime;
    QByteArray mOldRuntime, mOldDisplay;
};

LaunchTarget Local(const std::string& path) {
    LaunchTarget target;
    target.localPath = path;
    return target;
}

// A child process; when asOther, it runs as nobody after setUp (which runs as this user). Only system calls
// happen in the child: the test process has threads. What the child writes to out comes back from Wait.
class Child {
public:
    Child(bool asOther, const std::function<void()>& setUp, const std::function<void(int out)>& work) {
        OtherUser nobody;
        if (!nobody.Find() || ::pipe(mPipe) != 0) throw std::runtime_error("no user nobody, or no pipe");
        mPid = ::fork();
        if (mPid == 0) {
            ::close(mPipe[0]);
            ::alarm(15);  // never outlives a test that went wrong
            if (setUp) setUp();
            if (asOther && !nobody.Become()) ::_exit(3);
            work(mPipe[1]);
            ::_exit(0);
        }
        ::close(mPipe[1]);
    }
    // The child's first byte, once it wrote it.
    char First() {
        char c = 0;
        return ::read(mPipe[0], &c, 1) == 1 ? c : 0;
    }
    bool Ended() {
        return mPid <= 0 || ::waitpid(mPid, nullptr, WNOHANG) == mPid ? (mPid = -1, true) : false;
    }
    std::string Wait() {
        if (mPid > 0) ::waitpid(mPid, nullptr, 0);
        mPid = -1;
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(mPipe[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        return out;
    }
    ~Child() {
        if (mPid > 0) ::kill(mPid, SIGKILL);
        Wait();
        ::close(mPipe[0]);
    }

private:
    int mPipe[2] = {-1, -1};
    pid_t mPid = -1;
};

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Reads what the other end sends until it stops for half a second, and writes it to out.
void Relay(int from, int out) {
    char buffer[4096];
    pollfd waiting{from, POLLIN, 0};
    for (ssize_t n; ::poll(&waiting, 1, 500) > 0 && (n = ::read(from, buffer, sizeof buffer)) > 0;)
        ::write(out, buffer, static_cast<size_t>(n));
}

}  // namespace

// A listener, of another user or of this one, where the socket goes: only this user's receives anything.
TEST(InstanceChannelTest, FilesAreHandedToNoListenerOfAnotherUser) {
    const struct {
        const char* where;
        mode_t runtimeMode;
        bool other;
        bool bindsAsThisUser;  // the socket made before the child drops: a folder others cannot write
        bool receives;
    } cases[] = {
        {"a runtime folder anybody may write", 01777, true, false, false},
        {"this user's runtime folder", 0700, true, true, false},
        {"this user's runtime folder, a listener of this user", 0700, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const ChannelPlace place(c.runtimeMode);
        const sockaddr_un address = AddressOf(place.SocketInRuntimeFolder());
        int listener = -1;
        const auto makeSocket = [&] {
            listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (c.bindsAsThisUser)
                ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        };
        Child child(c.other, makeSocket, [&](int out) {
            if (!c.bindsAsThisUser)
                ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            // The peer's user is the one that called listen.
            if (::listen(listener, 4) != 0) ::_exit(4);
            ::write(out, "L", 1);
            pollfd waiting{listener, POLLIN, 0};
            if (::poll(&waiting, 1, 2000) <= 0) return;
            const int sender = ::accept(listener, nullptr, nullptr);
            Relay(sender, out);
            ::send(sender, "OK\n", 3, MSG_NOSIGNAL);  // as a running Penwick answers
            ::close(sender);
        });
        ASSERT_EQ(child.First(), 'L') << "the child could not listen at " << address.sun_path;
        std::string why;
        const InstanceChannel::Handed handed =
            InstanceChannel::HandOver({Local("/home/anna/private/wp-config.php")}, why);
        const std::string received = child.Wait();
        if (c.receives) {
            EXPECT_EQ(handed, InstanceChannel::Handed::Done) << why;
            EXPECT_NE(received.find("wp-config.php"), std::string::npos) << received;
        } else {
            EXPECT_EQ(handed, InstanceChannel::Handed::NoneRunning) << why;
            EXPECT_EQ(received, "") << "the other user received what was handed over";
        }
        ::close(listener);
        ::unlink(address.sun_path);
    }
}

// A sender of another user reaches the socket (here its folder and file are opened to all, as a file
// system that ignores modes would leave them): the running Penwick opens nothing and answers nothing.
TEST(InstanceChannelTest, ARunningPenwickIgnoresASenderOfAnotherUser) {
    for (const bool other : {true, false}) {
        SCOPED_TRACE(other ? "another user" : "this user");
        const ChannelPlace place(0700);
        InstanceChannel channel;
        std::vector<LaunchTarget> opened;
        ASSERT_TRUE(channel.Serve([&](const std::vector<LaunchTarget>& targets) { opened = targets; }));
        const std::string path = InstanceChannel::SocketPath().toStdString();
        ::chmod(QFile::encodeName(place.Runtime()).constData(), 0755);
        ::chmod(path.c_str(), 0777);
        const sockaddr_un address = AddressOf(path);
        const std::string message = Handoff::Encode({Local("/tmp/planted.php")});
        Child child(other, nullptr, [&](int out) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::write(out, "E", 1);
                return;
            }
            ::write(out, "C", 1);
            ::send(socket, message.data(), message.size(), MSG_NOSIGNAL);
            Relay(socket, out);
        });
        while (!child.Ended())
            QTest::qWait(20);
        QTest::qWait(100);  // the files of a message are opened from the event loop
        const std::string said = child.Wait();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], 'C') << "the child could not connect to " << path;
        if (other) {
            EXPECT_TRUE(opened.empty()) << opened[0].Text();
            EXPECT_EQ(said, "C") << "the other user was answered";
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].localPath, "/tmp/planted.php");
            EXPECT_EQ(said, "COK\n");
        }
        channel.Stop();
    }
}
