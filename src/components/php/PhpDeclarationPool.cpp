/*
 * Passes pages from Submit to the workers through one bounded queue, which mMutex guards along
 * with the results. A worker parses outside the lock and stores the lines in the slot of its page,
 * so Finish can join the slots in order whichever page is done first. Pages must be submitted
 * before Finish, because closing lets the workers end.
 */
#include "components/php/PhpDeclarationPool.h"

#include "components/php/PhpDeclarationReader.h"

#include <algorithm>
#include <stdexcept>

// Eight threads let 16 pages wait besides those being parsed; a count of 0 still gives one worker.
PhpDeclarationPool::PhpDeclarationPool(unsigned threads, int64_t pages)
    : mLines(static_cast<size_t>(std::max<int64_t>(pages, 0))), mMostWaiting(2 * std::max(threads, 1u)) {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i)
        mThreads.emplace_back([this] { Work(); });
}

PhpDeclarationPool::~PhpDeclarationPool() {
    Close(true);
}

unsigned PhpDeclarationPool::ThreadsForThisMachine() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void PhpDeclarationPool::Submit(int64_t page, std::string html) {
    if (page < 0 || static_cast<size_t>(page) >= mLines.size()) throw std::out_of_range("no such page");
    std::unique_lock lock(mMutex);
    mChanged.wait(lock, [this] { return mWaiting.size() < mMostWaiting; });
    mWaiting.emplace_back(page, std::move(html));
    mChanged.notify_all();
}

std::vector<std::string> PhpDeclarationPool::Finish() {
    Close(false);
    if (mFailure) std::rethrow_exception(mFailure);
    std::vector<std::string> all;
    for (std::vector<std::string>& lines : mLines)
        std::move(lines.begin(), lines.end(), std::back_inserter(all));
    return all;
}

void PhpDeclarationPool::Close(bool dropWaiting) {
    {
        const std::lock_guard lock(mMutex);
        if (dropWaiting) mWaiting.clear();
        mClosed = true;
    }
    mChanged.notify_all();
    // Joined without the lock, which the workers need to store their results. A second call finds
    // nothing left to join.
    for (std::thread& thread : mThreads)
        if (thread.joinable()) thread.join();
}

void PhpDeclarationPool::Work() {
    PhpDeclarationReader reader;
    std::unique_lock lock(mMutex);
    for (;;) {
        mChanged.wait(lock, [this] { return mClosed || !mWaiting.empty(); });
        // Closing alone does not end a worker: pages still waiting are parsed first.
        if (mWaiting.empty()) return;
        auto [page, html] = std::move(mWaiting.front());
        mWaiting.pop_front();
        mChanged.notify_all();  // room for the next page
        lock.unlock();
        std::vector<std::string> lines;
        std::exception_ptr failure;
        // An exception leaving the thread would end the program, so the first one is kept for
        // Finish.
        try {
            lines = reader.Read(std::move(html));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        mLines[static_cast<size_t>(page)] = std::move(lines);
        if (failure && !mFailure) mFailure = failure;
    }
}
