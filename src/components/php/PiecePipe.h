#pragma once
// Pieces of bytes handed from the thread that receives them to a thread of its own that takes them, a
// megabyte at most in between: a server's log is cut into rows while its next bytes arrive, instead
// of after each piece. Pieces are gathered into batches, so the taker is woken once a batch, not once
// for each piece the network gives.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class PiecePipe {
public:
    // take answers false to take no more.
    using Take = std::function<bool(std::string_view piece)>;
    explicit PiecePipe(Take take, size_t batchBytes = size_t(256) << 10, size_t mostBatches = 4);
    ~PiecePipe();
    PiecePipe(const PiecePipe&) = delete;
    PiecePipe& operator=(const PiecePipe&) = delete;

    // The next piece; false once the taker took no more.
    bool Put(std::string_view piece);
    // Waits until every piece was taken; answers what take answered last. What take threw is thrown here.
    bool Finish();

private:
    void Send(std::string batch);
    void Run();

    Take mTake;
    size_t mBatchBytes;
    size_t mMostBatches;
    std::string mBatch;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::string> mBatches;
    bool mEnded = false;
    bool mStopped = false;
    std::exception_ptr mFailure;
    std::thread mTaker;
};
