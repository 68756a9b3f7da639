#pragma once
// Where a tab's file lives and how its bytes move. Ordinary outcomes (no file, nothing chosen) come
// back as answers; everything else raises a Failure whose description names the file and the cause.
#include "components/filelink/FileInfo.h"

#include <string>

class Platform;
class QWidget;
class TextBlock;

class FileLink {
public:
    explicit FileLink(Platform& platform, QWidget* owner = nullptr);
    virtual ~FileLink() = default;

    const FileInfo& GetFileInfo() const { return mInfo; }
    void SetFileInfo(const FileInfo& info) { mInfo = info; }

    bool IsConnected() const { return false; }
    void Connect(std::string& unused1, std::string& unused2) {}

    // The block holds the file's text; false when the file was not read.
    bool ReadFile(const FileInfo& info, TextBlock& block);
    // Stores the block as the described file. Answers false when nothing was written because the user
    // cancelled the question where to save it; failures raise.
    bool SaveFile(const FileInfo& info, TextBlock& block);
    // Stores text (which came from block) as the link's current file.
    bool SaveText(const std::string& text, TextBlock& block);
    bool FileExists(const std::string& path);
    std::string ReadText(const std::string& path);
    bool FinishWithFile(const std::string& path) { return true; }
    bool LastOperationFailed() const { return mLastFailed; }

protected:
    // Asks where to save a file that has no name yet; false when the user cancelled.
    virtual bool AskWhereToSave(FileInfo& info);

    Platform& mPlatform;
    QWidget* mOwner;
    FileInfo mInfo;
    bool mLastFailed = false;
};
