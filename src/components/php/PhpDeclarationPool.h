#pragma once
// Reads the declarations of function pages on worker threads while the run fetches the next pages: the
// parser takes longer over a page than the loopback or the network takes to bring it, so the pages are
// parsed side by side, one reader a thread. The declarations come out in page order all the same.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class PhpDeclarationPool {
public:
    // pages: how many pages the run may hand in, numbered from 0.
    PhpDeclarationPool(unsigned threads, int64_t pages);
    // Stops the workers; pages not parsed yet are dropped.
    ~PhpDeclarationPool();
    PhpDeclarationPool(const PhpDeclarationPool&) = delete;
    PhpDeclarationPool& operator=(const PhpDeclarationPool&) = delete;

    // Hands in page number page; waits while enough pages are waiting already, which bounds the memory.
    void Submit(int64_t page, std::string html);
    // Waits for every page handed in and answers all their declarations, in page order. Raises what a
    // worker raised.
    std::vector<std::string> Finish();

    static unsigned ThreadsForThisMachine();

private:
    void Work();
    void Close(bool dropWaiting);

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::pair<int64_t, std::string>> mWaiting;
    std::vector<std::vector<std::string>> mLines;  // of each page, by number
    size_t mMostWaiting;
    bool mClosed = false;
    std::exception_ptr mFailure;
    std::vector<std::thread> mThreads;  // last: they start once the rest is made
};
