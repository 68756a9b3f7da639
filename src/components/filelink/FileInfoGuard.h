#pragma once
// Keeps what a link names while a dialog or a save may change it, and puts it back when it goes unless
// Keep() was called: a dialog that chose nothing, a group file chosen, or a save that failed leaves the
// tab naming its own file, for its caption and for every later save.
#include "components/filelink/FileLink.h"
#include "components/remote/FileInfo.h"

class FileInfoGuard {
public:
    explicit FileInfoGuard(FileLink& link) : mLink(link), mBefore(link.GetFileInfo()) {}
    ~FileInfoGuard() {
        if (!mKept) mLink.SetFileInfo(mBefore);
    }
    FileInfoGuard(const FileInfoGuard&) = delete;
    FileInfoGuard& operator=(const FileInfoGuard&) = delete;

    const FileInfo& Before() const { return mBefore; }
    // Names the earlier file again now (it stays named when the guard goes).
    void Restore() { mLink.SetFileInfo(mBefore); }
    // What the link names now stays.
    void Keep() { mKept = true; }

private:
    FileLink& mLink;
    FileInfo mBefore;
    bool mKept = false;
};
