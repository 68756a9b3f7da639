/*
 * Serves completion words and call tips from a function index held in memory, and moves through
 * the states of mState to get it. The first request starts the read: a small file is parsed on the
 * spot, a larger one on a worker whose result comes back through mReading. The worker only posts a
 * notice, so mState and mIndex change on the caller's side alone. Forget returns to the start.
 */
#include "php/PhpFunctionSource.h"

#include "components/base/Failure.h"

#include <QMetaObject>

#include <filesystem>
#include <system_error>

namespace {

// Null when the file cannot be read: the editor then offers no words, and says nothing while the user
// types.
std::unique_ptr<PhpFunctionIndex> Read(const std::string& path) {
    try {
        return std::make_unique<PhpFunctionIndex>(PhpFunctionIndex::FromFile(path));
    } catch (const Failure&) {
        return nullptr;
    }
}

}  // namespace

PhpFunctionSource::PhpFunctionSource(std::string path, std::function<void()> ready, uint64_t readAsideBytes)
    : mPath(std::move(path)), mReady(std::move(ready)), mReadAsideBytes(readAsideBytes) {}

PhpFunctionSource::~PhpFunctionSource() {
    // The worker tells mContext when it is done: it must be done before mContext goes.
    if (mReading.valid()) mReading.wait();
}

const PhpFunctionIndex* PhpFunctionSource::IndexIfRead() {
    if (mState == State::Unread) StartReading();
    return mState == State::Read ? mIndex.get() : nullptr;
}

void PhpFunctionSource::StartReading() {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(mPath, error);
    // mState stays Unread here, which is what makes the next request look again; Unreadable, by
    // contrast, lasts until Forget.
    if (error) return;  // no file yet: looked for again next time
    // With the default limit, 262143 bytes are read at once and 262144 go to the worker.
    if (size < mReadAsideBytes) {
        mIndex = Read(mPath);
        mState = mIndex ? State::Read : State::Unreadable;
        return;
    }
    mState = State::Reading;
    mReading = std::async(std::launch::async, [this, path = mPath] {
        auto index = Read(path);
        // Posted before the index is returned, so Arrived can run first; get() in TakeRead then
        // waits for the rest.
        QMetaObject::invokeMethod(
            &mContext, [this] { Arrived(); }, Qt::QueuedConnection);
        return index;
    });
}

void PhpFunctionSource::Arrived() {
    if (mState != State::Reading) return;  // taken already, or forgotten
    TakeRead();
    if (mState == State::Read && mReady) mReady();
}

void PhpFunctionSource::TakeRead() {
    // get() empties the future, so this may run once per read; callers check for State::Reading
    // first.
    mIndex = mReading.get();
    mState = mIndex ? State::Read : State::Unreadable;
}

const PhpFunctionIndex* PhpFunctionSource::Index() {
    if (mState == State::Unread) StartReading();
    if (mState == State::Reading) TakeRead();  // waits for the worker
    return mState == State::Read ? mIndex.get() : nullptr;
}

void PhpFunctionSource::Forget() {
    if (mReading.valid()) mReading.wait();
    mReading = {};
    // Pointers that Index handed out end here.
    mIndex.reset();
    mState = State::Unread;
}

std::vector<CompletionWord> PhpFunctionSource::WordsStarting(std::string_view prefix) {
    std::vector<CompletionWord> words;
    const PhpFunctionIndex* index = IndexIfRead();
    if (!index) return words;
    for (const PhpFunctionIndex::Function* f : index->StartingWith(prefix, kMostWords))
        words.push_back({f->name, std::string(f->Signature())});
    return words;
}

std::string PhpFunctionSource::TipFor(std::string_view word) {
    const PhpFunctionIndex* index = IndexIfRead();
    if (!index) return {};
    std::string tip;
    for (const std::string& declaration : index->DeclarationsOf(word))
        tip += (tip.empty() ? "" : "\n") + declaration;
    return tip;
}
