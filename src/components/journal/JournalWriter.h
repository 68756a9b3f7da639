#pragma once
// The book's writer thread's side of the tabs' journals: it alone touches their files. Items are applied
// in order; Finish ends a batch by writing what the items left pending and syncing every file touched.
#include "components/journal/JournalRecord.h"
#include "components/journal/JournalWork.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

class JournalWriter {
public:
    JournalWriter(std::filesystem::path folder, int& lockFd,
                  std::function<void(const std::string&)> onProblem);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void Apply(JournalWorkItem& item);
    void Finish();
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
    void Drop(Tab& tab);
    void CloseFile(Tab& tab);
    void AskRebase(Tab& tab);
    void CheckFolder();
    void Report(const std::string& reason);
    std::filesystem::path BasePath(const Tab& tab, uint64_t generation) const;

    std::filesystem::path mFolder;
    int& mLockFd;
    std::function<void(const std::string&)> mOnProblem;
    std::map<uint64_t, Tab> mTabs;
    std::set<std::string> mReported;
};
