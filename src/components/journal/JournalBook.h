#pragma once
// The journal of unsaved text of one running Penwick: a folder of its own under the journal root, locked
// for as long as the program runs, with one journal per changed tab. Tabs hand their edits over on the
// window's thread at the cost of a copy of the edit; a writer thread of the book puts them on disk and
// syncs them within a second. A folder whose lock is free belongs to a program that no longer runs: its
// journals are orphans, which the next program adopts and restores.
//
// Folders are 0700 and files 0600: a journal holds the user's text. It never holds a password; what a tab
// puts in its identity is the caller's to keep clean of them.
#include "components/journal/TabJournal.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TextBlock;

// A journal left by a program that no longer runs, as read from disk.
struct OrphanJournal {
    std::filesystem::path file;  // the record stream
    JournalIdentity identity;
    JournalPlace place;
    uint64_t serial = 0;  // the order in which its tab's journal began, among the orphans of one folder
    // The records kept: everything before the first torn or garbled one; the rest are dropped.
    size_t recordsKept = 0;
    size_t recordsDropped = 0;
    bool hasBase = false;  // false: nothing to restore (the journal was cut before its base was written)
};

class JournalBook {
public:
    // Makes root (0700) and a folder of this program's own under it, and locks that folder. Raises a
    // Failure naming the folder when it cannot. onProblem hears, on the writer's thread, why the journal
    // could not be written (a full disk); the writer goes on trying with later records.
    explicit JournalBook(std::filesystem::path root, std::function<void(const std::string&)> onProblem = {});
    // Writes what was handed over and stops the writer. Journals not dropped stay on disk for the next
    // program to recover; the folder goes once it holds none. The book's TabJournals must go before it.
    ~JournalBook();
    JournalBook(const JournalBook&) = delete;
    JournalBook& operator=(const JournalBook&) = delete;

    // A journal for a tab whose text has just become changed: its identity and its text before the
    // edits that follow.
    std::unique_ptr<TabJournal> Begin(JournalIdentity identity, JournalBase base);

    // The journals under the root whose folder no running program holds, oldest tab first, read but not
    // yet taken: a journal that has no base is listed with hasBase false.
    std::vector<OrphanJournal> FindOrphans();
    // Fills block with the orphan's text: its base, then its edits up to the first torn or garbled record.
    // Answers false, with the reason in why, when the base cannot be read.
    static bool Restore(const OrphanJournal& orphan, TextBlock& block, std::string& why);
    // Takes an orphan over: its files move into this book's folder, the dropped records are cut off, and
    // later edits of the tab go on after the kept ones. The orphan's folder goes once it is empty.
    // Nothing when its files cannot be moved (another program took them, or its base is gone).
    std::unique_ptr<TabJournal> Adopt(const OrphanJournal& orphan);
    // Moves an orphan that cannot be restored out of the way (root/unreadable/), so it is not tried again
    // and not lost either.
    void SetAside(const OrphanJournal& orphan);

    // Waits until everything handed over so far is on disk and synced.
    void Flush();
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    friend class TabJournal;
    struct Work;
    void Post(Work work);
    void WriteLoop();
    // The lock of an orphan's folder, taken when first read and held until the folder is emptied or the
    // book ends: -1 when another program holds it.
    int OrphanLock(const std::filesystem::path& folder);
    void ReleaseIfEmpty(const std::filesystem::path& folder);

    std::filesystem::path mRoot;
    std::filesystem::path mFolder;
    int mLockFd = -1;
    std::function<void(const std::string&)> mOnProblem;
    uint64_t mNextSerial = 1;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::deque<Work> mQueue;
    uint64_t mPosted = 0;
    uint64_t mWritten = 0;
    bool mStopping = false;
    bool mFlushWanted = false;   // the writer skips its wait for more items
    uint64_t mFlushesAsked = 0;  // a flush also waits for the copies of tabs' files
    uint64_t mFlushesDone = 0;
    std::map<std::filesystem::path, int> mOrphanLocks;
    std::thread mWriter;
};
