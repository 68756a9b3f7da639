#include "components/journal/JournalBook.h"

#include "components/base/Failure.h"
#include "components/journal/EditReplay.h"
#include "components/journal/JournalFiles.h"
#include "components/journal/JournalReader.h"
#include "components/journal/JournalWork.h"
#include "components/journal/JournalWriter.h"
#include "components/text/SafeFile.h"
#include "components/text/TextBlock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Kind = JournalWorkItem::Kind;

// How long edits wait to be written: long enough to gather a burst of typing, short enough that nothing
// handed over is lost to a crash a second later.
constexpr auto kBatchWindow = std::chrono::milliseconds(200);
constexpr std::string_view kProgramPrefix = "run-";

// A folder of the program's own, which appears under the root already locked: no other program can take
// it for an orphan while it is being made.
fs::path MakeLockedFolder(const fs::path& root, int& lockFd) {
    std::string pattern = (root / ".new-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw Failure("Cannot make a journal folder in '" + root.string() +
                      "': " + JournalFiles::ErrorText(errno));
    const fs::path made = pattern;
    const fs::path folder = root / (std::string(kProgramPrefix) + made.filename().string().substr(5));
    lockFd = JournalFiles::LockFolder(made);
    if (lockFd < 0 || ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (lockFd >= 0) ::close(lockFd);
        JournalFiles::RemoveFolder(made);
        throw Failure("Cannot lock the journal folder '" + folder.string() +
                      "': " + JournalFiles::ErrorText(error));
    }
    JournalFiles::SyncFolder(folder);
    JournalFiles::SyncFolder(root);
    return folder;
}

bool ReadStream(const fs::path& file, JournalStreamSummary& summary, std::string* why = nullptr,
                JournalReader::Visitor* visitor = nullptr) {
    std::string bytes;
    const std::string error = SafeFile::ReadAll(file.string(), bytes);
    if (!error.empty()) {
        if (why) *why = error;
        return false;
    }
    summary = JournalReader::Read(bytes, visitor);
    return true;
}

// Reads the base the stream names, replays the edits over it and puts the text into the block.
class Restorer : public JournalReader::Visitor {
public:
    Restorer(fs::path folder, uint64_t serial, TextBlock& block, std::string& why)
        : mFolder(std::move(folder)), mSerial(serial), mBlock(block), mWhy(why) {}

    bool Base(const JournalBaseRecord& base) override {
        fs::path path = mFolder / JournalRecord::BaseName(mSerial, base.generation);
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            // The program ended before the copy of the tab's file was made: the file itself holds the
            // text as long as it has not changed since.
            if (base.sourcePath.empty() || ::stat(base.sourcePath.c_str(), &info) != 0 ||
                int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec != base.sourceModifiedNs)
                return Fail(base.sourcePath.empty()
                                ? "its base file '" + path.string() + "' is missing"
                                : "'" + base.sourcePath + "' changed before the journal had a copy of it");
            path = base.sourcePath;
        }
        if (static_cast<uint64_t>(info.st_size) != base.size)
            return Fail("its base file '" + path.string() + "' has the wrong size");
        std::string bytes;
        if (std::string error = SafeFile::ReadAll(path.string(), bytes); !error.empty()) return Fail(error);
        std::optional<std::string> text = base.kind == JournalBaseRecord::Kind::FileBytes
                                              ? base.encoding.DecodeKnown(std::move(bytes))
                                              : std::optional<std::string>(std::move(bytes));
        if (!text) return Fail("its base file '" + path.string() + "' is not in " + base.encoding.charset);
        if (text->size() != base.textLength)
            return Fail("its base file '" + path.string() + "' does not hold the text it held");
        mText = std::move(*text);
        mEncoding = base.encoding;
        mReplay.emplace(mText.size());
        mDirect = false;
        return true;
    }
    void Insert(uint64_t position, std::string_view bytes) override {
        if (mDirect) return mBlock.Insert(position, bytes);
        mReplay->Insert(position, bytes);
        if (mReplay->OverBudget()) PutTogether();
    }
    void Erase(uint64_t position, uint64_t length) override {
        if (mDirect) return mBlock.Erase(position, length);
        mReplay->Erase(position, length);
        if (mReplay->OverBudget()) PutTogether();
    }
    void Finish() {
        if (mReplay && !mDirect) PutTogether();
    }

private:
    bool Fail(const std::string& why) {
        mWhy = why;
        return false;
    }
    // Edits scattered too widely to keep as pieces go on to the text itself.
    void PutTogether() {
        mBlock.SetText(mReplay->Assemble(std::move(mText)));
        mBlock.SetEncoding(mEncoding);
        mDirect = true;
    }

    fs::path mFolder;
    uint64_t mSerial;
    TextBlock& mBlock;
    std::string& mWhy;
    std::string mText;
    TextEncoding mEncoding;
    std::optional<EditReplay> mReplay;
    bool mDirect = false;
};

// Cuts the stream after its last kept record, so that records appended later are read after them.
bool CutAfterKept(const fs::path& file, const JournalStreamSummary& summary) {
    if (!summary.headerGood) return JournalFiles::WriteWhole(file, JournalRecord::Header()).empty();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool cut = ::ftruncate(fd, static_cast<off_t>(summary.keptBytes)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return cut;
}

// Makes a second name in to for the file at from; one left by an earlier try is replaced.
bool LinkInto(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    return errno == EEXIST && ::unlink(to.c_str()) == 0 && ::link(from.c_str(), to.c_str()) == 0;
}

}  // namespace

JournalBook::JournalBook(std::filesystem::path root, std::function<void(const std::string&)> onProblem)
    : mRoot(std::move(root)), mOnProblem(std::move(onProblem)) {
    if (std::string error = JournalFiles::MakeFolder(mRoot); !error.empty())
        throw Failure("Cannot make the journal folder '" + mRoot.string() + "': " + error);
    mFolder = MakeLockedFolder(mRoot, mLockFd);
    mWriter = std::thread([this] { WriteLoop(); });
}

JournalBook::~JournalBook() {
    Flush();
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_one();
    mWriter.join();
    if (!JournalFiles::HoldsStreams(mFolder)) {
        JournalFiles::RemoveFolder(mFolder);
        JournalFiles::SyncFolder(mRoot);
    }
    if (mLockFd >= 0) ::close(mLockFd);
    for (const auto& [folder, fd] : mOrphanLocks)
        ::close(fd);
}

std::unique_ptr<TabJournal> JournalBook::Begin(JournalIdentity identity, JournalBase base) {
    const uint64_t serial = mNextSerial++;
    auto tab = std::make_unique<TabJournal>(*this, mFolder / JournalRecord::StreamName(serial), serial);
    Work work;
    work.kind = Kind::Begin;
    work.serial = serial;
    work.details = std::make_shared<JournalWorkItem::Details>();
    work.details->file = tab->File();
    work.details->needsRebase = tab->mNeedsRebase;
    work.details->identity = std::move(identity);
    work.details->base = std::move(base);
    Post(std::move(work));
    return tab;
}

std::vector<OrphanJournal> JournalBook::FindOrphans() {
    std::vector<std::pair<int64_t, OrphanJournal>> found;  // with the time its program began
    std::vector<fs::path> folders;
    std::error_code error;
    for (const fs::path& entry : JournalFiles::List(mRoot))
        if (entry.filename().string().starts_with(kProgramPrefix) && entry != mFolder &&
            fs::is_directory(entry, error))
            folders.push_back(entry);
    for (const fs::path& folder : folders) {
        if (OrphanLock(folder) < 0) continue;
        struct stat lock {};
        ::stat((folder / "lock").c_str(), &lock);
        const int64_t began = int64_t(lock.st_mtim.tv_sec) * 1000000000 + lock.st_mtim.tv_nsec;
        for (const fs::path& entry : JournalFiles::List(folder)) {
            OrphanJournal orphan;
            JournalStreamSummary summary;
            if (!JournalRecord::SerialOfStream(entry.filename().string(), orphan.serial) ||
                !ReadStream(entry, summary))
                continue;
            orphan.file = entry;
            orphan.identity = std::move(summary.identity);
            orphan.place = summary.place;
            orphan.recordsKept = summary.recordsKept;
            orphan.recordsDropped = summary.recordsDropped;
            orphan.hasBase = summary.hasBase;
            found.emplace_back(began, std::move(orphan));
        }
        ReleaseIfEmpty(folder);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const fs::path aFolder = a.second.file.parent_path(), bFolder = b.second.file.parent_path();
        return std::tie(a.first, aFolder, a.second.serial) < std::tie(b.first, bFolder, b.second.serial);
    });
    std::vector<OrphanJournal> orphans;
    for (auto& [began, orphan] : found)
        orphans.push_back(std::move(orphan));
    return orphans;
}

bool JournalBook::Restore(const OrphanJournal& orphan, TextBlock& block, std::string& why) {
    why.clear();
    Restorer restorer(orphan.file.parent_path(), orphan.serial, block, why);
    JournalStreamSummary summary;
    if (!ReadStream(orphan.file, summary, &why, &restorer)) return false;
    if (!why.empty()) return false;
    restorer.Finish();
    if (!summary.hasBase) {
        why = "the journal was cut before it held the text";
        return false;
    }
    return true;
}

std::unique_ptr<TabJournal> JournalBook::Adopt(const OrphanJournal& orphan) {
    const fs::path from = orphan.file.parent_path();
    JournalStreamSummary summary;
    if (OrphanLock(from) < 0 || !ReadStream(orphan.file, summary) || !CutAfterKept(orphan.file, summary))
        return nullptr;
    if (!summary.headerGood) summary.keptBytes = JournalRecord::kHeaderSize;
    const uint64_t serial = mNextSerial;
    const fs::path file = mFolder / JournalRecord::StreamName(serial);
    const fs::path oldBase = from / JournalRecord::BaseName(orphan.serial, summary.base.generation);
    const fs::path newBase = mFolder / JournalRecord::BaseName(serial, summary.base.generation);
    // The base gets its new name before the stream that names it moves, and loses its old one after:
    // a crash at any moment leaves a whole journal in one folder or the other.
    // A base copy never made (the program ended first) leaves the journal on the tab's file itself.
    std::error_code error;
    const bool baseFile = summary.hasBase && fs::exists(oldBase, error);
    if (baseFile && !LinkInto(oldBase, newBase)) return nullptr;
    if (::rename(orphan.file.c_str(), file.c_str()) != 0) {
        if (baseFile) ::unlink(newBase.c_str());
        return nullptr;
    }
    ++mNextSerial;
    JournalFiles::SyncFolder(mFolder);
    if (baseFile) ::unlink(oldBase.c_str());
    JournalFiles::SyncFolder(from);
    ReleaseIfEmpty(from);

    auto tab = std::make_unique<TabJournal>(*this, file, serial);
    // Without a base file of its own the journal starts over from the recovered text at the next edit.
    if (!baseFile) tab->mNeedsRebase->store(true);
    Work work;
    work.kind = Kind::Adopt;
    work.serial = serial;
    work.details = std::make_shared<JournalWorkItem::Details>();
    work.details->file = file;
    work.details->needsRebase = tab->mNeedsRebase;
    work.details->adopted = std::move(summary);
    Post(std::move(work));
    return tab;
}

void JournalBook::SetAside(const OrphanJournal& orphan) {
    const fs::path from = orphan.file.parent_path();
    if (OrphanLock(from) < 0) return;
    const fs::path to = mRoot / "unreadable" / from.filename();
    if (!JournalFiles::MakeFolder(to).empty()) return;
    // The stream with every base file of its tab, readable or not.
    const std::string prefix = "tab-" + std::to_string(orphan.serial) + "-";
    std::vector<fs::path> bases;
    for (const fs::path& entry : JournalFiles::List(from)) {
        const std::string name = entry.filename().string();
        if (name.starts_with(prefix) && name.ends_with(".base")) bases.push_back(entry);
    }
    for (const fs::path& base : bases)
        ::rename(base.c_str(), (to / base.filename()).c_str());
    ::rename(orphan.file.c_str(), (to / orphan.file.filename()).c_str());
    JournalFiles::SyncFolder(to);
    JournalFiles::SyncFolder(from);
    ReleaseIfEmpty(from);
}

void JournalBook::Flush() {
    std::unique_lock lock(mMutex);
    const uint64_t ticket = ++mFlushesAsked;
    mFlushWanted = true;
    mWake.notify_one();
    mDone.wait(lock, [&] { return mFlushesDone >= ticket; });
}

void JournalBook::Post(Work work) {
    // Edits never wake the writer, which would cost the typing thread a system call: while journals are
    // open the writer looks for them once a batch window. The steps that open or end one wake it.
    const bool edit = work.kind == Kind::Insert || work.kind == Kind::Erase || work.kind == Kind::Place;
    bool wake = false;
    {
        std::lock_guard lock(mMutex);
        wake = !edit && mQueue.empty();
        mQueue.push_back(std::move(work));
        ++mPosted;
    }
    if (wake) mWake.notify_one();
}

void JournalBook::WriteLoop() {
    JournalWriter writer(mFolder, mLockFd, mOnProblem);
    std::unique_lock lock(mMutex);
    while (!mStopping || !mQueue.empty()) {
        const auto hurried = [&] { return mStopping || mFlushWanted; };
        if (writer.Idle() && mQueue.empty())
            mWake.wait(lock, [&] { return hurried() || !mQueue.empty(); });
        else
            // After the first item, a while for more: a burst of typing costs one write and one sync.
            mWake.wait_for(lock, kBatchWindow, hurried);
        std::deque<Work> batch;
        batch.swap(mQueue);
        mFlushWanted = false;
        const uint64_t flushes = mFlushesAsked;
        if (batch.empty() && flushes == mFlushesDone) continue;
        lock.unlock();
        for (Work& work : batch)
            writer.Apply(work);
        writer.Finish();
        if (flushes > mFlushesDone) writer.WaitForCopies();
        const size_t written = batch.size();
        batch.clear();
        lock.lock();
        mWritten += written;
        mFlushesDone = flushes;
        mDone.notify_all();
    }
}

int JournalBook::OrphanLock(const std::filesystem::path& folder) {
    if (const auto held = mOrphanLocks.find(folder); held != mOrphanLocks.end()) return held->second;
    const int fd = JournalFiles::LockFolder(folder);
    if (fd >= 0) mOrphanLocks[folder] = fd;
    return fd;
}

void JournalBook::ReleaseIfEmpty(const std::filesystem::path& folder) {
    if (JournalFiles::HoldsStreams(folder)) return;
    JournalFiles::RemoveFolder(folder);
    JournalFiles::SyncFolder(mRoot);
    if (const auto held = mOrphanLocks.find(folder); held != mOrphanLocks.end()) {
        ::close(held->second);
        mOrphanLocks.erase(held);
    }
}
