// The report of a log that grows: each read adds the rows of what was written since the last one, a line
// still being written waits for its break, and a log that shrank or was replaced is read anew. The same
// through pieces from elsewhere (a server's download), and a log whose bytes are not all UTF-8.
#include "components/php/LiveErrorReport.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kFile = "/home/site/index.php";

std::string Entry(int line, const std::string& file = kFile) {
    return "[10-Jan-2024 10:00:00 UTC] PHP Warning:  w" + std::to_string(line) + " in " + file + " on line " +
           std::to_string(line) + "\n";
}

std::string Row(int line) {
    const std::string n = std::to_string(line);
    return "<a href='Line#" + n + "'>" + n + ":  PHP Warning:  w" + n + "</a><br>\n";
}

class LiveErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("live-report-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        log = (folder / "error_log").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Append(const std::string& bytes) { std::ofstream(log, std::ios::binary | std::ios::app) << bytes; }

    std::filesystem::path folder;
    std::string log;
};

}  // namespace

TEST_F(LiveErrorReportTest, EachReadAddsTheRowsOfWhatWasWrittenSince) {
    LiveErrorReport report(kFile);
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string rows;
        bool restarted;
        bool missing;
    };
    const std::string other = Entry(9, "/home/site/cart.php");
    const std::string half = Entry(4);
    const Step steps[] = {
        {"no log yet", [] {}, "", false, true},
        {"the log appears", [&] { Append(Entry(1) + other + Entry(2)); }, Row(1) + Row(2), false, false},
        {"nothing new", [] {}, "", false, false},
        {"one entry more", [&] { Append(Entry(3)); }, Row(3), false, false},
        // A line being written waits for its break; its row comes whole with the rest.
        {"half an entry", [&] { Append(half.substr(0, 30)); }, "", false, false},
        {"its end", [&] { Append(half.substr(30)); }, Row(4), false, false},
        // Rotated: a shorter log in its place is read from its start.
        {"rotated",
         [&] {
             std::filesystem::remove(log);
             Append(Entry(5));
         },
         Row(5), true, false},
        // Another file moved over it, longer than what was read: a new log too.
        {"replaced",
         [&] {
             std::ofstream((folder / "new").string()) << Entry(6) + other + other + Entry(7);
             std::filesystem::rename(folder / "new", log);
         },
         Row(6) + Row(7), true, false},
        {"removed", [&] { std::filesystem::remove(log); }, "", true, true},
        {"back", [&] { Append(Entry(8)); }, Row(8), false, false},
    };
    for (const Step& step : steps) {
        step.change();
        const LiveErrorReport::Update update = report.ReadLocal(log, {}, 16);
        EXPECT_EQ(update.rows, step.rows) << step.what;
        EXPECT_EQ(update.restarted, step.restarted) << step.what;
        EXPECT_EQ(update.missing, step.missing) << step.what;
        EXPECT_EQ(update.error, "") << step.what;
    }
    EXPECT_EQ(report.BytesRead(), Entry(8).size());
}

TEST_F(LiveErrorReportTest, PiecesFromElsewhereResumeWhereTheLastEnded) {
    LiveErrorReport report(kFile);
    std::string server = Entry(1) + Entry(2);
    const auto read = [&](bool& restarted) {
        const uint64_t from = report.Resume(server.size(), restarted);
        for (size_t at = from; at < server.size(); at += 7)
            report.AddPiece(std::string_view(server).substr(at, 7));
        return report.TakeRows();
    };
    bool restarted = true;
    EXPECT_EQ(read(restarted), Row(1) + Row(2));
    EXPECT_FALSE(restarted);
    server += Entry(3);
    EXPECT_EQ(report.Resume(server.size(), restarted), (Entry(1) + Entry(2)).size());
    EXPECT_EQ(read(restarted), Row(3));
    server = Entry(4);
    EXPECT_EQ(read(restarted), Row(4));
    EXPECT_TRUE(restarted);
}

// A byte that is not UTF-8 (a visitor of the site can have PHP write one) is read as its Latin-1
// character, or as U+FFFD, and the next read goes on from where this one ended: an unchanged log of
// megabytes is never read again. Pieces of three bytes cut every character of the cases.
TEST_F(LiveErrorReportTest, BytesNotUtf8AreReadAsTheyStandAndTheNextReadTakesOnlyWhatWasAppended) {
    const struct {
        const char* what;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"Latin-1", "caf\xE9", "caf\xC3\xA9"},
        {"a control byte of Latin-1", "a\x80z", "a\xEF\xBF\xBDz"},
        {"a character cut short", "\xE2\x82z", "\xC3\xA2\xEF\xBF\xBDz"},
        {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a lead byte without its character", "z\xF0", "z\xC3\xB0"},
        {"UTF-8 beside them", "\xFF\xE2\x82\xAC", "\xC3\xBF\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(log);
        const std::string entry =
            "[10-Jan-2024 10:00:00 UTC] PHP Warning:  " + c.bytes + " in " + kFile + " on line 3\n";
        const std::string row = "<a href='Line#3'>3:  PHP Warning:  " + c.shown + "</a><br>\n";
        Append(entry);
        LiveErrorReport local(kFile);
        EXPECT_EQ(local.ReadLocal(log, {}, 3).rows, row) << c.what;
        LiveErrorReport pieces(kFile);
        bool restarted = false;
        pieces.Resume(entry.size(), restarted);
        for (size_t at = 0; at < entry.size(); at += 3)
            pieces.AddPiece(std::string_view(entry).substr(at, 3));
        EXPECT_EQ(pieces.TakeRows(), row) << c.what;

        Append(Entry(5));
        uint64_t asked = 0;
        const LiveErrorReport::Update update = local.ReadLocal(
            log,
            [&](uint64_t, uint64_t total) {
                asked = total;
                return true;
            },
            3);
        EXPECT_EQ(asked, Entry(5).size()) << c.what;
        EXPECT_FALSE(update.restarted) << c.what;
        EXPECT_EQ(update.rows, Row(5)) << c.what;
        EXPECT_EQ(pieces.Resume(entry.size() + Entry(5).size(), restarted), entry.size()) << c.what;
        EXPECT_FALSE(restarted) << c.what;
    }
}

TEST_F(LiveErrorReportTest, ALogThatCannotBeReadSaysWhyAndIsReadAnewNextTime) {
    LiveErrorReport report(kFile);
    std::filesystem::create_directories(log);
    LiveErrorReport::Update update = report.ReadLocal(log);
    EXPECT_EQ(update.error, "Cannot read '" + log + "': Is a directory");
    std::filesystem::remove(log);
    Append(Entry(1));
    update = report.ReadLocal(log, [](uint64_t, uint64_t) { return false; });
    EXPECT_EQ(update.error, "Cannot read '" + log + "': Operation canceled");
    EXPECT_EQ(update.rows, "");
    update = report.ReadLocal(log);
    EXPECT_EQ(update.rows, Row(1));
}
