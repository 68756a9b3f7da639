#pragma once
// Fills a new editor buffer away from the window's thread. The editor's loader takes the text a piece at
// a time on any thread and finds its line ends as it goes; the window's thread then only takes the
// finished buffer. For a 100 MB file, making the buffer (the editor clears all of its fresh memory) and
// finding the line ends were nearly all the window thread's time of opening it.
// Made and taken on the window's thread; filled on any one thread in between.
#include "components/base/TransferProgress.h"

#include <cstddef>

class QsciScintilla;
class TextBlock;

class InkwellLoader {
public:
    InkwellLoader(QsciScintilla& editor, size_t bytes, bool plain);
    ~InkwellLoader();  // lets go of a buffer nobody took
    InkwellLoader(const InkwellLoader&) = delete;
    InkwellLoader& operator=(const InkwellLoader&) = delete;

    bool Plain() const { return mPlain; }
    // Adds the whole text, telling progress as it goes; false when progress said stop or memory ran out.
    bool Fill(const TextBlock& text, const TransferProgress& progress);
    bool Filled() const { return mFilled; }
    // The filled buffer, now the caller's to release; null when the loader could not be made.
    void* Take();

private:
    QsciScintilla& mEditor;
    size_t mBytes;
    class ILoader* mLoader = nullptr;
    bool mPlain;
    bool mFilled = false;
};
