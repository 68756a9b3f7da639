#pragma once
// The book's writer thread's side of the tabs' journals: it alone touches their files. Items are applied
// in order; Finish ends a batch by writing what the items left pending and syncing every file touched.
#include "components/journal/JournalRecord.h"
#include "components/journal/JournalWork.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class JournalWriter {
public:
    JournalWriter(std::filesystem::path folder, int& lockFd,
                  std::function<void(const std::string&)> onProblem);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void Apply(JournalWorkItem& item);
    void Finish();
    // Waits until every copy of a tab's file asked for so far is made (or found useless), and every
    // stream written so far is synced.
    void WaitForCopies();
    // No journal is open: nothing can come but a step that opens one.
    bool Idle() const { return mTabs.empty(); }

private:
    struct Tab {
        uint64_t serial = 0;
        std::filesystem::path file;
        int fd = -1;
        std::shared_ptr<std::atomic<bool>> needsRebase;
        bool waiting = false;  // its records are ignored until it rebases
        bool hasBase = false;
        uint64_t generation = 0;      // of the base file the stream names
        uint64_t lastGeneration = 0;  // the last one tried: each base file gets a name never used before
        uint64_t baseSize = 0;
        uint64_t textLength = 0;
        uint64_t editBytes = 0;
        uint64_t goodSize = 0;  // the stream's size after its last whole write
        JournalIdentity identity;
        JournalPlace place;
        bool placeChanged = false;
        bool unsynced = false;
        std::string pending;
    };

    void Begin(uint64_t serial, JournalWorkItem::Details& details);
    void Adopt(uint64_t serial, JournalWorkItem::Details& details);
    void Edit(Tab& tab, const JournalWorkItem& item);
    void StartOver(Tab& tab, const JournalBase& base);
    bool WriteBase(const JournalBase& base, const std::filesystem::path& path, JournalBaseRecord& record);
    bool WriteStream(Tab& tab, const JournalBaseRecord* base);
    void WritePending(Tab& tab);
    void Sync(Tab& tab);
    void SyncLater(Tab& tab);
    void Drop(Tab& tab);
    void CloseFile(Tab& tab);
    void AskRebase(Tab& tab);
    void CheckFolder();
    void Report(const std::string& reason);
    std::filesystem::path BasePath(const Tab& tab, uint64_t generation) const;

    // A UTF-8 file's copy is made on a thread of its own: copying 100 MB on a busy disk can take longer
    // than the second within which every tab's edits must be on disk. Until it is there, the journal's
    // base record names the file itself, which restoring uses while it has not changed.
    struct CopyJob {
        uint64_t serial = 0;
        std::string source;
        int64_t size = -1;
        int64_t modifiedNs = 0;
        std::filesystem::path target;
        std::shared_ptr<std::atomic<bool>> needsRebase;
    };
    void CopyLoop();
    void StopCopier();
    void Copy(const CopyJob& job);
    // Waits until no copy for the tab is queued or running, before its base files are removed.
    void WaitForCopy(uint64_t serial);

    std::mutex mCopyMutex;
    std::condition_variable mCopyWake;
    std::condition_variable mCopyDone;
    std::deque<CopyJob> mCopies;
    std::multiset<uint64_t> mCopying;  // serials with a copy queued or running
    bool mCopyStopping = false;
    std::thread mCopier;
    std::mutex mReportMutex;  // every thread reports

    // Streams are synced on a thread of their own: on a disk busy with other writes one sync can take a
    // second, and the writes of the edits that came meanwhile must not wait for it (a killed program loses
    // only what was not written; a power cut, what was not synced).
    struct SyncJob {
        uint64_t serial = 0;
        int fd = -1;  // a duplicate, closed once synced
        std::shared_ptr<std::atomic<bool>> needsRebase;
    };
    void SyncLoop();
    std::mutex mSyncMutex;
    std::condition_variable mSyncWake;
    std::condition_variable mSyncDone;
    std::deque<SyncJob> mSyncs;
    size_t mSyncing = 0;  // jobs queued or running
    bool mSyncStopping = false;
    std::thread mSyncer;

    std::filesystem::path mFolder;
    int& mLockFd;
    std::function<void(const std::string&)> mOnProblem;
    std::map<uint64_t, Tab> mTabs;
    std::set<std::string> mReported;
};
