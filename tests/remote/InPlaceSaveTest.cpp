// Saving a file whose folder refuses new files, on real servers: the save's temporary copy is refused,
// which the session reports as its own kind of failure only when the file itself may be written; the file
// can then be written in place, its bytes checked and its mode kept. The folder is closed by the file
// system (any server) or by pyftpdlib's own rule, which answers 553.
#include "ClosedToNewFiles.h"
#include "FailureOf.h"
#include "RemoteSessionTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

struct Closing {
    Protocol protocol;
    bool byServerRule;  // pyftpdlib's rule rather than the file system
};

std::string NameOf(const testing::TestParamInfo<Closing>& info) {
    return ProtocolName(info.param.protocol) + (info.param.byServerRule ? "Rule" : "Folder");
}

}  // namespace

class InPlaceSave : public testing::TestWithParam<Closing> {
protected:
    void SetUp() override {
        FtpRules rules;
        if (GetParam().byServerRule) rules.noNewFilesFolder = "shut";
        site = std::make_unique<LoopbackSite>(GetParam().protocol, rules);
        std::filesystem::create_directories(site->LocalPath("shut"));
        site->WriteLocal("shut/page.php", "<?php echo 'old';\n", 0640);
        site->WriteLocal("shut/locked.php", "<?php // locked\n", 0640);
        locked = std::make_unique<ClosedToNewFiles>(site->LocalPath("shut/locked.php"));
        if (!GetParam().byServerRule) folder = std::make_unique<ClosedToNewFiles>(site->LocalPath("shut"));
        ASSERT_TRUE(locked->Closed() && (!folder || folder->Closed()))
            << "this file system cannot close a folder to new files";
        session = site->NewSession();
        session->Connect();
    }
    void TearDown() override {
        session.reset();
        folder.reset();
        locked.reset();
    }
    std::string Path(const std::string& name) const { return site->ServerPath(name); }
    // What Upload raised: "refused" for NewFilesRefused, "failed" for another Failure.
    std::string RaisedBy(const std::string& name, const std::string& bytes,
                         std::string* description = nullptr) {
        try {
            session->Upload(Path(name), bytes);
        } catch (const NewFilesRefused& refusal) {
            if (description) *description = refusal.Description();
            return "refused";
        } catch (const Failure& failure) {
            if (description) *description = failure.Description();
            return "failed";
        }
        return "saved";
    }

    std::unique_ptr<LoopbackSite> site;
    std::unique_ptr<ClosedToNewFiles> folder, locked;
    std::unique_ptr<RemoteSession> session;
};

TEST_P(InPlaceSave, AFileThatMayBeWrittenIsReportedAndThenWrittenInPlace) {
    std::string description;
    ASSERT_EQ(RaisedBy("shut/page.php", "<?php echo 'new, and longer';\n", &description), "refused")
        << description;
    const std::string expected = "Cannot save " + site->Address().Display() + Path("shut/page.php") +
                                 ": the server refused to create the temporary copy: ";
    EXPECT_EQ(description.rfind(expected, 0), 0u) << description;
    if (GetParam().byServerRule) {
        EXPECT_NE(description.find("553"), std::string::npos) << description;
    }
    EXPECT_EQ(site->ReadLocal("shut/page.php"), "<?php echo 'old';\n");

    session->UploadInPlace(Path("shut/page.php"), "<?php echo 'new, and longer';\n");
    EXPECT_EQ(site->ReadLocal("shut/page.php"), "<?php echo 'new, and longer';\n");
    session->UploadInPlace(Path("shut/page.php"), "<?php\n");  // shorter: nothing of the old one stays
    EXPECT_EQ(site->ReadLocal("shut/page.php"), "<?php\n");
    EXPECT_EQ(ModeOf(site->LocalPath("shut/page.php")), 0640);
    // Nothing new beside the file: just the two files the folder started with.
    const auto entries = std::filesystem::directory_iterator(site->LocalPath("shut"));
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 2);
}

// Only the refusal of the copy beside a writable file is reported as such; a file that may not be written
// and a new file fail as before, and an open folder saves as before.
TEST_P(InPlaceSave, OtherRefusalsStayPlainFailures) {
    EXPECT_EQ(RaisedBy("shut/locked.php", "x"), "failed");
    EXPECT_EQ(site->ReadLocal("shut/locked.php"), "<?php // locked\n");
    EXPECT_EQ(RaisedBy("shut/new.php", "x"), "failed");
    EXPECT_FALSE(std::filesystem::exists(site->LocalPath("shut/new.php")));
    EXPECT_NE(
        FailureOf([&] { session->UploadInPlace(Path("shut/new.php"), "x"); }).find("no longer on the server"),
        std::string::npos);
    site->WriteLocal("open.php", "old", 0604);
    EXPECT_EQ(RaisedBy("open.php", "new"), "saved");
    EXPECT_EQ(site->ReadLocal("open.php"), "new");
    EXPECT_EQ(ModeOf(site->LocalPath("open.php")), 0604);
}

INSTANTIATE_TEST_SUITE_P(Servers, InPlaceSave,
                         testing::Values(Closing{Protocol::Ftp, false}, Closing{Protocol::Ftp, true},
                                         Closing{Protocol::Ftps, false}, Closing{Protocol::Sftp, false}),
                         NameOf);
