#pragma once
// The editor's words in PHP tabs: the functions of PHPDeclares.txt, each shown with its declaration. The
// file is read once, when a word is first wanted: at once when it is small, else on a worker thread, so
// that typing never waits; the editor is told when the words are in. Until the file exists there are no
// words, and it is looked for again at the next word.
#include "components/editor/CompletionSource.h"
#include "components/php/PhpFunctionIndex.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

class PhpFunctionSource : public CompletionSource {
public:
    // ready runs on the window's thread once a file read on the worker thread is in.
    PhpFunctionSource(std::string path, std::function<void()> ready,
                      uint64_t readAsideBytes = kReadAsideBytes);
    ~PhpFunctionSource() override;

    std::vector<CompletionWord> WordsStarting(std::string_view prefix) override;
    std::string TipFor(std::string_view word) override;

    // The index, read now if it is not yet (waiting for a read under way); null without a file, or when
    // the file could not be read.
    const PhpFunctionIndex* Index();
    // The file was written anew: the next word reads it again.
    void Forget();

    // A file this large is read on a worker thread (a whole manual's file is about a megabyte).
    static constexpr uint64_t kReadAsideBytes = 256 * 1024;
    // The most words one list offers.
    static constexpr size_t kMostWords = 500;

private:
    enum class State { Unread, Reading, Read, Unreadable };
    // The index when it is read; else starts reading it and answers null.
    const PhpFunctionIndex* IndexIfRead();
    void StartReading();
    // The worker is done: its index is taken unless it was already.
    void Arrived();
    void TakeRead();

    std::string mPath;
    std::function<void()> mReady;
    uint64_t mReadAsideBytes;
    State mState = State::Unread;
    std::unique_ptr<PhpFunctionIndex> mIndex;
    QObject mContext;  // what the worker's news is delivered to; goes after the worker is done
    std::future<std::unique_ptr<PhpFunctionIndex>> mReading;
};
