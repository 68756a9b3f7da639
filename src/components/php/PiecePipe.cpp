/*
 * A bounded queue between the calling thread and one taker thread. Put gathers bytes in mBatch,
 * which the taker never touches; Send queues a full batch, waiting while the queue is full; Run
 * hands batches to mTake in order. mMutex guards the queue and both flags, and Finish is needed to
 * deliver the last, partly filled batch.
 */
#include "components/php/PiecePipe.h"

#include <utility>

// mTaker is declared last, so the other members are ready before Run uses them.
PiecePipe::PiecePipe(Take take, size_t batchBytes, size_t mostBatches)
    : mTake(std::move(take)), mBatchBytes(batchBytes), mMostBatches(mostBatches), mTaker([this] { Run(); }) {}

PiecePipe::~PiecePipe() {
    {
        std::lock_guard lock(mMutex);
        mEnded = true;
        mStopped = true;  // a pipe not finished takes nothing more
    }
    mChanged.notify_all();
    if (mTaker.joinable()) mTaker.join();
}

bool PiecePipe::Put(std::string_view piece) {
    mBatch.append(piece);
    if (mBatch.size() >= mBatchBytes) Send(std::exchange(mBatch, {}));
    std::lock_guard lock(mMutex);
    return !mStopped;
}

void PiecePipe::Send(std::string batch) {
    std::unique_lock lock(mMutex);
    // mStopped ends the wait too: a taker that has gone would never make room.
    mChanged.wait(lock, [this] { return mBatches.size() < mMostBatches || mStopped; });
    if (mStopped) return;
    mBatches.push_back(std::move(batch));
    lock.unlock();
    mChanged.notify_all();
}

bool PiecePipe::Finish() {
    if (!mBatch.empty()) Send(std::exchange(mBatch, {}));
    std::unique_lock lock(mMutex);
    mEnded = true;
    mChanged.notify_all();
    lock.unlock();
    // The taker ends once it has taken the last batch, or has stopped.
    if (mTaker.joinable()) mTaker.join();
    // Read without the lock, as the join has ended the thread that sets it.
    if (mFailure) std::rethrow_exception(mFailure);
    return !mStopped;
}

void PiecePipe::Run() {
    for (;;) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return !mBatches.empty() || mEnded; });
        // mEnded alone does not end the loop while batches remain; mStopped abandons them.
        if (mBatches.empty() || mStopped) return;
        std::string batch = std::move(mBatches.front());
        mBatches.pop_front();
        // Unlocked while taking, so that Put can queue more meanwhile.
        lock.unlock();
        mChanged.notify_all();
        bool more = false;
        try {
            more = mTake(batch);
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept for
            // Finish.
            lock.lock();
            mFailure = std::current_exception();
            mStopped = true;
            lock.unlock();
            mChanged.notify_all();
            return;
        }
        if (!more) {
            lock.lock();
            mStopped = true;
            lock.unlock();
            mChanged.notify_all();
            return;
        }
    }
}
