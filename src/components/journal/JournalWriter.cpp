#include "components/journal/JournalWriter.h"

#include "components/journal/JournalFiles.h"
#include "components/text/AsciiCase.h"
#include "components/text/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Past this the edits cost more to replay than the text costs to write anew.
constexpr uint64_t kCompactAfter = uint64_t(64) << 20;

using Kind = JournalWorkItem::Kind;

}  // namespace

JournalWriter::JournalWriter(std::filesystem::path folder, int& lockFd,
                             std::function<void(const std::string&)> onProblem)
    : mFolder(std::move(folder)), mLockFd(lockFd), mOnProblem(std::move(onProblem)) {
    // Started here, not among the members: the loops report through members declared after the threads,
    // which exist only once the constructor's body runs.
    mCopier = std::thread([this] { CopyLoop(); });
    try {
        mSyncer = std::thread([this] { SyncLoop(); });
    } catch (...) {
        StopCopier();  // a running thread left behind would end the program
        throw;
    }
}

JournalWriter::~JournalWriter() {
    StopCopier();
    {
        // Syncs asked for are done: what was written is on disk before the program goes.
        std::lock_guard lock(mSyncMutex);
        mSyncStopping = true;
    }
    mSyncWake.notify_all();
    mSyncer.join();
    for (auto& [serial, tab] : mTabs)
        CloseFile(tab);
}

void JournalWriter::StopCopier() {
    {
        // Copies not begun are left: their journals name the tab's file, which stands in for them.
        std::lock_guard lock(mCopyMutex);
        mCopyStopping = true;
        mCopies.clear();
    }
    mCopyWake.notify_all();
    mCopier.join();
}

void JournalWriter::SyncLoop() {
    std::unique_lock lock(mSyncMutex);
    for (;;) {
        mSyncWake.wait(lock, [&] { return mSyncStopping || !mSyncs.empty(); });
        if (mSyncs.empty()) return;
        std::deque<SyncJob> jobs;
        jobs.swap(mSyncs);
        lock.unlock();
        for (const SyncJob& job : jobs) {
            if (::fdatasync(job.fd) != 0) {
                Report("Cannot write the journal of unsaved text in '" + mFolder.string() +
                       "': " + JournalFiles::ErrorText(errno));
                job.needsRebase->store(true);
            }
            ::close(job.fd);
        }
        lock.lock();
        mSyncing -= jobs.size();
        mSyncDone.notify_all();
    }
}

void JournalWriter::CopyLoop() {
    // The copy is insurance against the file changing later, never urgent: it takes what the processors
    // leave over, so typing beside it keeps its pace.
    sched_param idle{};
    ::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
    std::unique_lock lock(mCopyMutex);
    for (;;) {
        mCopyWake.wait(lock, [&] { return mCopyStopping || !mCopies.empty(); });
        if (mCopies.empty()) return;
        const CopyJob job = mCopies.front();
        mCopies.pop_front();
        lock.unlock();
        Copy(job);
        lock.lock();
        mCopying.erase(mCopying.find(job.serial));
        mCopyDone.notify_all();
    }
}

void JournalWriter::Copy(const CopyJob& job) {
    // Named as the base only once it is known to hold the bytes the tab read: a file that changed before
    // or while it was copied is no base, and the tab is asked for its text instead.
    const std::filesystem::path unchecked = std::filesystem::path(job.target).concat(".unchecked");
    int64_t size = -1, modifiedNs = 0;
    std::string error = JournalFiles::CopyFile(job.source, unchecked, size, modifiedNs);
    const bool same = error.empty() && size == job.size && modifiedNs == job.modifiedNs;
    if (same && ::rename(unchecked.c_str(), job.target.c_str()) != 0) error = JournalFiles::ErrorText(errno);
    if (!same || !error.empty()) {
        ::unlink(unchecked.c_str());
        job.needsRebase->store(true);
        std::error_code gone;
        if (!error.empty() && std::filesystem::exists(job.source, gone))
            Report("Cannot write the journal of unsaved text: " + error);
        return;
    }
    JournalFiles::SyncFolder(mFolder);
}

void JournalWriter::WaitForCopies() {
    {
        std::unique_lock lock(mCopyMutex);
        mCopyDone.wait(lock, [&] { return mCopying.empty(); });
    }
    std::unique_lock lock(mSyncMutex);
    mSyncDone.wait(lock, [&] { return mSyncing == 0; });
}

void JournalWriter::WaitForCopy(uint64_t serial) {
    std::unique_lock lock(mCopyMutex);
    mCopyDone.wait(lock, [&] { return mCopying.count(serial) == 0; });
}

void JournalWriter::Apply(JournalWorkItem& item) {
    if (item.kind == Kind::Begin) return Begin(item.serial, *item.details);
    if (item.kind == Kind::Adopt) return Adopt(item.serial, *item.details);
    const auto found = mTabs.find(item.serial);
    if (found == mTabs.end()) return;
    Tab& tab = found->second;
    switch (item.kind) {
    case Kind::Insert:
    case Kind::Erase:
        Edit(tab, item);
        break;
    case Kind::Place:
        tab.place = item.place;
        tab.placeChanged = true;
        break;
    case Kind::Identity:
        tab.identity = std::move(item.details->identity);
        if (tab.fd >= 0) JournalRecord::AppendIdentity(tab.pending, tab.identity);
        break;
    case Kind::Rebase:
        // The edits before still belong to the old journal, which stays if the new one cannot be written.
        WritePending(tab);
        StartOver(tab, item.details->base);
        break;
    case Kind::Drop:
        WaitForCopy(tab.serial);
        Drop(tab);
        mTabs.erase(found);
        break;
    case Kind::Close:
        WritePending(tab);
        Sync(tab);
        CloseFile(tab);
        mTabs.erase(found);
        break;
    default:
        break;
    }
}

void JournalWriter::Finish() {
    for (auto& [serial, tab] : mTabs) {
        if (tab.placeChanged && tab.fd >= 0) JournalRecord::AppendPlace(tab.pending, tab.place);
        tab.placeChanged = false;
        WritePending(tab);
    }
    for (auto& [serial, tab] : mTabs)
        SyncLater(tab);
    CheckFolder();
}

void JournalWriter::Begin(uint64_t serial, JournalWorkItem::Details& details) {
    Tab& tab = mTabs[serial];
    tab.serial = serial;
    tab.file = details.file;
    tab.needsRebase = details.needsRebase;
    tab.identity = std::move(details.identity);
    StartOver(tab, details.base);
}

void JournalWriter::Adopt(uint64_t serial, JournalWorkItem::Details& details) {
    Tab& tab = mTabs[serial];
    const JournalStreamSummary& kept = details.adopted;
    tab.serial = serial;
    tab.file = details.file;
    tab.needsRebase = details.needsRebase;
    tab.identity = kept.identity;
    tab.place = kept.place;
    tab.hasBase = kept.hasBase;
    tab.generation = tab.lastGeneration = kept.base.generation;
    tab.baseSize = kept.base.size;
    tab.textLength = kept.textLength;
    tab.editBytes = kept.editBytes;
    tab.goodSize = kept.keptBytes;
    tab.fd = ::open(tab.file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (tab.fd < 0)
        Report("Cannot write the journal '" + tab.file.string() + "': " + JournalFiles::ErrorText(errno));
    if (tab.fd < 0 || !tab.hasBase) AskRebase(tab);
}

void JournalWriter::Edit(Tab& tab, const JournalWorkItem& item) {
    if (tab.waiting || tab.fd < 0) return;
    const size_t before = tab.pending.size();
    if (item.kind == Kind::Insert) {
        // An edit outside the text would make every later record unreadable: the tab starts over.
        if (item.position > tab.textLength) return AskRebase(tab);
        JournalRecord::AppendInsert(tab.pending, item.position, item.bytes);
        tab.textLength += item.bytes.size();
    } else {
        if (item.position > tab.textLength || item.length > tab.textLength - item.position)
            return AskRebase(tab);
        JournalRecord::AppendErase(tab.pending, item.position, item.length);
        tab.textLength -= item.length;
    }
    tab.editBytes += tab.pending.size() - before;
    if (tab.editBytes > std::max(kCompactAfter, 2 * tab.baseSize)) tab.needsRebase->store(true);
}

void JournalWriter::StartOver(Tab& tab, const JournalBase& base) {
    WaitForCopy(tab.serial);  // the old base may be removed below
    const uint64_t generation = ++tab.lastGeneration;
    const std::filesystem::path basePath = BasePath(tab, generation);
    JournalBaseRecord record;
    record.generation = generation;
    if (!WriteBase(base, basePath, record)) {
        ::unlink(basePath.c_str());
        // A journal without its text still names the tab's file, so the next start can say what was lost.
        if (tab.fd < 0) WriteStream(tab, nullptr);
        return AskRebase(tab);
    }
    if (!WriteStream(tab, &record)) {
        ::unlink(basePath.c_str());
        return AskRebase(tab);
    }
    if (tab.hasBase) {
        ::unlink(BasePath(tab, tab.generation).c_str());
        JournalFiles::SyncFolder(mFolder);
    }
    tab.generation = generation;
    tab.hasBase = true;
    tab.baseSize = record.size;
    tab.textLength = record.textLength;
    tab.editBytes = 0;
    tab.waiting = false;
    tab.needsRebase->store(false);
    if (!record.sourcePath.empty()) {
        std::lock_guard lock(mCopyMutex);
        mCopies.push_back(
            {tab.serial, base.filePath, base.fileSize, base.fileModifiedNs, basePath, tab.needsRebase});
        mCopying.insert(tab.serial);
        mCopyWake.notify_one();
    }
}

// The base of a file is its copy, used only when the file did not change before or during the copy; a
// UTF-8 file's copy comes later, from the copier (StartOver).
bool JournalWriter::WriteBase(const JournalBase& base, const std::filesystem::path& path,
                              JournalBaseRecord& record) {
    record.encoding = base.encoding;
    if (base.filePath.empty()) {
        record.kind = JournalBaseRecord::Kind::Utf8Text;
        record.size = record.textLength = base.text.size();
        const std::string error = JournalFiles::WriteWhole(path, base.text);
        if (!error.empty()) Report("Cannot write the journal of unsaved text: " + error);
        return error.empty();
    }
    record.kind = JournalBaseRecord::Kind::FileBytes;
    if (SameIgnoringCase(base.encoding.charset, "UTF-8")) {
        // Its text's length is known from its size: the copy is made later, off the writer's way.
        const uint64_t bom = base.encoding.bom ? 3 : 0;
        if (base.fileSize < 0 || static_cast<uint64_t>(base.fileSize) < bom) return false;
        record.size = static_cast<uint64_t>(base.fileSize);
        record.textLength = record.size - bom;
        record.sourcePath = base.filePath;
        record.sourceModifiedNs = base.fileModifiedNs;
        return true;
    }
    int64_t size = -1;
    int64_t modifiedNs = 0;
    const std::string error = JournalFiles::CopyFile(base.filePath, path, size, modifiedNs);
    std::error_code gone;
    if (!error.empty() && std::filesystem::exists(base.filePath, gone))
        Report("Cannot write the journal of unsaved text: " + error);
    if (!error.empty() || size != base.fileSize || modifiedNs != base.fileModifiedNs) return false;
    record.size = static_cast<uint64_t>(size);
    // Other encodings change length in UTF-8, which the edits count in: the copy is read at once.
    std::string bytes;
    if (!SafeFile::ReadAll(path.string(), bytes).empty()) return false;
    const std::optional<std::string> text = base.encoding.DecodeKnown(std::move(bytes));
    if (!text) return false;
    record.textLength = text->size();
    return true;
}

// A new stream replaces the old one in one rename: a crash leaves one or the other, whole.
bool JournalWriter::WriteStream(Tab& tab, const JournalBaseRecord* base) {
    std::string bytes = JournalRecord::Header();
    JournalRecord::AppendIdentity(bytes, tab.identity);
    if (base) JournalRecord::AppendBase(bytes, *base);
    JournalRecord::AppendPlace(bytes, tab.place);
    const std::filesystem::path temporary = std::filesystem::path(tab.file).concat(".tmp");
    const int fd = JournalFiles::CreateFile(temporary);
    std::string error = fd < 0 ? JournalFiles::ErrorText(errno) : JournalFiles::WriteAll(fd, bytes);
    if (error.empty() && ::fdatasync(fd) != 0) error = JournalFiles::ErrorText(errno);
    if (error.empty() && ::rename(temporary.c_str(), tab.file.c_str()) != 0)
        error = JournalFiles::ErrorText(errno);
    if (error.empty()) error = JournalFiles::SyncFolder(mFolder);
    if (!error.empty()) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        Report("Cannot write the journal of unsaved text in '" + mFolder.string() + "': " + error);
        return false;
    }
    CloseFile(tab);
    tab.fd = fd;
    tab.goodSize = bytes.size();
    tab.pending.clear();
    tab.placeChanged = false;
    return true;
}

void JournalWriter::WritePending(Tab& tab) {
    if (tab.pending.empty() || tab.fd < 0) return;
    const std::string error = JournalFiles::WriteAll(tab.fd, tab.pending);
    tab.pending.clear();
    if (!error.empty()) {
        // A half-written record would hide every later one: cut it off and have the tab start over.
        if (::ftruncate(tab.fd, static_cast<off_t>(tab.goodSize)) == 0) ::lseek(tab.fd, 0, SEEK_END);
        Report("Cannot write the journal of unsaved text in '" + mFolder.string() + "': " + error);
        return AskRebase(tab);
    }
    tab.goodSize = static_cast<uint64_t>(::lseek(tab.fd, 0, SEEK_END));
    tab.unsynced = true;
}

void JournalWriter::SyncLater(Tab& tab) {
    if (!tab.unsynced || tab.fd < 0) return;
    std::lock_guard lock(mSyncMutex);
    // A sync of the file still waiting covers these writes too.
    for (const SyncJob& waiting : mSyncs)
        if (waiting.serial == tab.serial) {
            tab.unsynced = false;
            return;
        }
    const int fd = ::fcntl(tab.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;  // synced at the next batch
    tab.unsynced = false;
    mSyncs.push_back({tab.serial, fd, tab.needsRebase});
    ++mSyncing;
    mSyncWake.notify_one();
}

void JournalWriter::Sync(Tab& tab) {
    if (!tab.unsynced || tab.fd < 0) return;
    tab.unsynced = false;
    if (::fdatasync(tab.fd) == 0) return;
    Report("Cannot write the journal of unsaved text in '" + mFolder.string() +
           "': " + JournalFiles::ErrorText(errno));
    AskRebase(tab);
}

void JournalWriter::Drop(Tab& tab) {
    CloseFile(tab);
    if (tab.hasBase) ::unlink(BasePath(tab, tab.generation).c_str());
    ::unlink(tab.file.c_str());
    ::unlink(std::filesystem::path(tab.file).concat(".tmp").c_str());
    JournalFiles::SyncFolder(mFolder);
}

void JournalWriter::CloseFile(Tab& tab) {
    if (tab.fd >= 0) ::close(tab.fd);
    tab.fd = -1;
}

void JournalWriter::AskRebase(Tab& tab) {
    tab.waiting = true;
    tab.pending.clear();
    tab.needsRebase->store(true);
}

// A folder removed under us takes the journals with it while their files are still open: make it anew,
// and have every tab write its journal again there.
void JournalWriter::CheckFolder() {
    struct stat lock {};
    if (mLockFd < 0 || ::fstat(mLockFd, &lock) != 0 || lock.st_nlink > 0) return;
    Report("The journal of unsaved text lost its folder '" + mFolder.string() + "'");
    if (!JournalFiles::MakeFolder(mFolder).empty()) return;
    const int fd = JournalFiles::LockFolder(mFolder);
    if (fd < 0) return;
    ::close(mLockFd);
    mLockFd = fd;
    for (auto& [serial, tab] : mTabs) {
        CloseFile(tab);
        tab.hasBase = false;
        AskRebase(tab);
    }
}

void JournalWriter::Report(const std::string& reason) {
    std::lock_guard lock(mReportMutex);
    if (!mReported.insert(reason).second || !mOnProblem) return;
    try {
        mOnProblem(reason);
    } catch (...) {
        // The listener's failure must not stop the journal.
    }
}

std::filesystem::path JournalWriter::BasePath(const Tab& tab, uint64_t generation) const {
    return mFolder / JournalRecord::BaseName(tab.serial, generation);
}
