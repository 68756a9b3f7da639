// Opening files into tabs (File > Open's commands are in commands/OpenCommands.cpp) and by dropping files
// on the editor. Every way ends in OpenIntoTab, which reads the file that the current tab's link names.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/Tabs.h"
#include "documents/FileFilters.h"
#include "documents/FileGroup.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QMimeData>
#include <QUrl>

bool frmPenwick2::OpenIntoTab(const FileInfo& before, bool reloading) {
    WaitPointer wait(mPlatform, this);
    try {
        TabDocument& document = mTabs->Document(CurrentTab());
        const FileInfo info = document.Info();
        const TabDocument::Opening opening = document.Open(before, reloading);
        if (!opening.opened) {
            if (reloading)
                SetStatusText(QString::fromStdString(opening.failure));
            else if (!opening.failure.empty())
                mPlatform.ShowFailure(this, QString::fromStdString(opening.failure));
            return false;
        }
        SaveViewState(CurrentTab());
        SwitchToTab(CurrentTab());
        mTabsStrip->Refresh();
        if (opening.read && !reloading) RememberRecent(info);
        return true;
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
        return false;
    }
}

bool frmPenwick2::OpenInOwnTab(const FileInfo& info, const std::shared_ptr<FileLink>& link, bool reuseBlank) {
    if (const int32_t open = mTabs->TabOfFile(info); open > 0) {
        ShowOpenTab(open);
        return true;
    }
    const int32_t shownBefore = CurrentTab();
    const bool added = !(reuseBlank && mTabs->IsBlank(CurrentTab()));
    if (added) AddTab();
    TabDocument& document = mTabs->Document(CurrentTab());
    if (link) document.UseLink(link);
    document.File()->SetFileInfo(info);
    if (OpenIntoTab()) return true;
    // Not opened: no tab is left behind, and the tab that was shown is shown again.
    if (added) {
        DropTab(CurrentTab(), false);
        if (shownBefore > 0 && shownBefore <= TabCount()) SwitchToTab(shownBefore);
    }
    return false;
}

void frmPenwick2::ShowOpenTab(int32_t n) {
    SwitchToTab(n);
    RememberRecent(mTabs->Document(n).Info());  // opened again, as far as the user can tell
}

void frmPenwick2::Inkwell1_DataDropped(const QMimeData* data) {
    WaitPointer wait(mPlatform, this);
    try {
        if (!data || !data->hasUrls()) return;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            FileInfo info;
            info.SetFullPath(url.toLocalFile().toStdString());
            OpenInOwnTab(info);
        }
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

void frmPenwick2::LoadGroup(const FileInfo& before) {
    WaitPointer wait(mPlatform, this);
    try {
        FileLink& link = *mTabs->Document(CurrentTab()).File();
        const FileInfo group = link.GetFileInfo();
        // The tab that showed the dialog names its own file again: a later save must never write its
        // text over the group file.
        link.SetFileInfo(before);
        TextBlock list;
        if (!link.ReadFile(group, list))
            throw Failure("Cannot open " + group.FilePath() + ": it is not there.");
        for (const std::string& path : FileGroup::Entries(list, group.ServerFolder())) {
            FileInfo info;
            info.SetServerFile(group.Server(), path);
            if (const int32_t open = mTabs->TabOfFile(info); open > 0) {
                ShowOpenTab(open);
                continue;
            }
            const std::shared_ptr<FileLink> tabLink = NewFileLink();
            tabLink->ConnectTo(group.Server());
            OpenInOwnTab(info, tabLink);
        }
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}
