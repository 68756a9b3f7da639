#include "components/filelink/FileLink.h"

#include "components/text/SafeFile.h"
#include "components/text/TextBlock.h"
#include "platform/Failure.h"
#include "platform/Platform.h"

#include <filesystem>

FileLink::FileLink(Platform& platform, QWidget* owner) : mPlatform(platform), mOwner(owner) {}

bool FileLink::ReadFile(const FileInfo& info, TextBlock& block) {
    mLastFailed = false;
    if (info.FilePath().empty()) return false;
    if (!block.LoadFromFile(info.FilePath())) {
        std::error_code error;
        mLastFailed = std::filesystem::exists(info.FilePath(), error);
        return false;
    }
    return true;
}

bool FileLink::SaveFile(const FileInfo& info, TextBlock& block) {
    mLastFailed = false;
    FileInfo target = info;
    if (!target.NamesFile() && !AskWhereToSave(target)) return false;
    if (!block.SaveToFile(target.FilePath())) {
        mLastFailed = true;
        throw Failure(block.LastError());
    }
    mInfo = target;
    return true;
}

bool FileLink::SaveText(const std::string& text, TextBlock& block) {
    TextBlock out;
    out.SetText(text);
    out.SetEncoding(block.Encoding());
    out.SetKind(block.Kind());
    return SaveFile(mInfo, out);
}

bool FileLink::FileExists(const std::string& path) {
    std::error_code error;
    mLastFailed = false;
    return std::filesystem::is_regular_file(path, error);
}

std::string FileLink::ReadText(const std::string& path) {
    std::string bytes;
    mLastFailed = !SafeFile::ReadAll(path, bytes).empty();
    if (mLastFailed) return {};
    TextBlock block;
    block.LoadFromBytes(std::move(bytes));
    return block.Text();
}

bool FileLink::AskWhereToSave(FileInfo& info) {
    FileDialogRequest request;
    request.title = QStringLiteral("Save As");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.save = true;
    const QString path = mPlatform.FileDialog(mOwner, request);
    if (path.isEmpty()) return false;
    info.SetFullPath(path.toStdString());
    return true;
}
