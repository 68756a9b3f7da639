// Restoring the unsaved text of a 100 MB file after a crash: its journal (a copy of the file and the
// edits typed into it) read back into a tab's text, against opening the file itself into a tab's text.
#include "BenchFiles.h"
#include "BenchReport.h"

#include "components/journal/JournalBook.h"
#include "components/text/TextBlock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr int kTypedEdits = 20000;
constexpr int kPlaces = 20;
constexpr size_t kPlaceStride = 7;  // the next place is seven twentieths of the file further on

// A journal left behind: a copy of the file, then keystrokes in a few places, some of them erased.
void LeaveJournal(const std::filesystem::path& root, const std::string& path, std::string& expected) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    const int64_t modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    JournalBook book(root);
    auto tab = book.Begin({{"path", path}}, JournalBase::OfFile(path, info.st_size, modified, {}));
    TextBlock block;
    block.LoadFromFile(path);
    // Typing runs in twenty places over the whole file, every tenth key a backspace.
    size_t at = 0;
    for (int i = 0; i < kTypedEdits; ++i) {
        if (i % (kTypedEdits / kPlaces) == 0)
            at = (size_t(i / (kTypedEdits / kPlaces)) * kPlaceStride % kPlaces) * (block.Size() / kPlaces);
        if (i % 10 == 9) {
            block.Erase(--at, 1);
            tab->Erase(at, 1);
        } else {
            block.Insert(at, "x");
            tab->Insert(at++, "x");
        }
    }
    book.Flush();
    expected = block.Text();
}

}  // namespace

int main() {
    const std::string path = bench::BigSampleFile();
    std::string pattern = bench::CacheFolder() + "/journal-XXXXXX";
    const std::filesystem::path root = ::mkdtemp(pattern.data());
    std::string expected;
    LeaveJournal(root, path, expected);

    JournalBook book(root);
    const std::vector<OrphanJournal> orphans = book.FindOrphans();
    if (orphans.size() != 1) {
        std::fprintf(stderr, "journal_restore_100mb: the journal was not left behind\n");
        return 1;
    }
    bool restored = true;
    const double ours = bench::TimeMs(5, [&] {
        TextBlock block;
        std::string why;
        restored =
            restored && JournalBook::Restore(orphans[0], block, why) && block.Size() == expected.size();
    });
    const double opening = bench::TimeMs(5, [&] {
        TextBlock block;
        block.LoadFromFile(path);
    });
    TextBlock block;
    std::string why;
    if (!restored || !JournalBook::Restore(orphans[0], block, why) || block.Text() != expected) {
        std::fprintf(stderr, "journal_restore_100mb: the restored text is not the text typed: %s\n",
                     why.c_str());
        return 1;
    }
    book.Adopt(orphans[0])->Drop();
    book.Flush();
    bench::Report("journal_restore_100mb", ours, "ms", "opening the file", opening, "ms", 1.5,
                  "(" + std::to_string(kTypedEdits) + " edits in " + std::to_string(kPlaces) + " places)");
    std::filesystem::remove_all(root);
    return 0;
}
