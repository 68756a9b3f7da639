// Opening files into tabs: from the local or network file system and by dropping files on the editor.
// Every way ends in OpenIntoTab, which reads the file that the current tab's link names.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellLoader.h"
#include "components/editor/Tabs.h"
#include "components/filelink/FileInfoGuard.h"
#include "components/model/CodeContainers.h"
#include "components/text/TextSizeLimit.h"
#include "documents/FileFilters.h"
#include "documents/FileGroup.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace {
// The size of a local file, to prepare the editor for it; 0 for a server file or one not there.
uint64_t LocalFileSize(const FileInfo& info) {
    std::error_code error;
    const uintmax_t size = info.IsRemote() ? 0 : std::filesystem::file_size(info.FilePath(), error);
    return error ? 0 : size;
}
}  // namespace

bool frmPenwick2::OpenIntoTab(const FileInfo& before, bool reloading) {
    WaitPointer wait(mPlatform, this);
    try {
        TabRecord& r = Tab(mCurrentTab);
        FileLink& link = *r.File;
        const FileInfo info = link.GetFileInfo();
        std::string unreadable;
        bool read = false;
        std::shared_ptr<EditDocument> fresh;
        AttachDocument(fresh, info.Extension(), info.FilePath());
        EditDocument& d = *fresh;
        // A large file goes into the editor's buffer off the window's thread too, in the same progress
        // window: finding the line ends of 100 MB would otherwise hold up the window.
        const std::unique_ptr<InkwellLoader> loader = mInkwell->NewLoader(LocalFileSize(info));
        FileLink::AfterRead fill;
        if (loader) fill = [&](const TransferProgress& progress) { loader->Fill(d.Content(), progress); };
        try {
            read = link.ReadFile(info, d.Content(), fill);
            // Not there: the tab opens empty and named, and its first save makes the file.
            if (!read && link.LastOperationFailed()) unreadable = d.Content().LastError();
        } catch (const Cancelled&) {
            // The user stopped the read: the tab keeps the text and the file it had, and nothing is said.
            mCodeContainers->RemoveDocument(d.Index());
            link.SetFileInfo(before);
            return false;
        } catch (const TextTooLarge& refusal) {
            // Refused before its text reached the editor: the tab keeps the text and the file it had.
            mCodeContainers->RemoveDocument(d.Index());
            link.SetFileInfo(before);
            mPlatform.ShowFailure(this, QString::fromStdString(refusal.what()));
            return false;
        } catch (const std::exception& failure) {
            unreadable = failure.what();
        }
        if (reloading && (!read || !unreadable.empty())) {
            // The tab keeps the text it shows, and goes on naming its file.
            mCodeContainers->RemoveDocument(d.Index());
            link.SetFileInfo(info);
            SetStatusText(QString::fromStdString(
                "Could not reload " + info.FileName() + ": " +
                (unreadable.empty() ? std::string("it is no longer there.") : unreadable)));
            return false;
        }
        if (!unreadable.empty()) {
            // The file is there but was not read: nothing of it becomes the tab's text, and the tab keeps
            // naming what it named, so that no save writes that text over the file.
            mCodeContainers->RemoveDocument(d.Index());
            link.SetFileInfo(before);
            mPlatform.ShowFailure(this, QString::fromStdString(unreadable));
            return false;
        }
        if (r.Document) mCodeContainers->RemoveDocument(r.Document->Index());
        r.Document = fresh;
        r.ErrorReport.reset();  // the errors listed were the previous file's
        r.SyntaxErrors.clear();
        r.Disk.Settled();  // the tab holds the file as it is now
        d.Rebuild();
        d.View()->Bind(&d.Content(), 0, "");
        if (loader) mInkwell->AdoptLoaded(*loader, *d.View());
        if (d.Attachment()) d.Attachment()->Notify("");
        SaveViewState(mCurrentTab);
        SwitchToTab(mCurrentTab);
        ForgetJournal(r);  // the tab holds the file's text now
        r.Modified = No;
        mTabsStrip->Refresh();
        if (read && !reloading) RememberRecent(info);
        return true;
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
        return false;
    }
}

bool frmPenwick2::OpenInOwnTab(const FileInfo& info, const std::shared_ptr<FileLink>& link, bool reuseBlank) {
    if (const int32_t open = TabOfFile(info); open > 0) {
        ShowOpenTab(open);
        return true;
    }
    const int32_t shownBefore = mCurrentTab;
    const bool added = !(reuseBlank && IsBlankTab(mCurrentTab));
    if (added) AddTab();
    if (link) Tab(mCurrentTab).File = link;
    Tab(mCurrentTab).File->SetFileInfo(info);
    if (OpenIntoTab()) return true;
    // Not opened: no tab is left behind, and the tab that was shown is shown again.
    if (added) {
        DropTab(mCurrentTab, false);
        if (shownBefore > 0 && shownBefore <= mTabCount) SwitchToTab(shownBefore);
    }
    return false;
}

void frmPenwick2::ShowOpenTab(int32_t n) {
    SwitchToTab(n);
    RememberRecent(Tab(n).File->GetFileInfo());  // opened again, as far as the user can tell
}

void frmPenwick2::mnuOpenNetwork_Click() {
    FileDialogRequest request;
    request.filter = QString::fromLatin1(kLocalOpenFilter);
    // The folder of the file the user works on is where the next one most likely is.
    if (mCurrentTab > 0) {
        const FileInfo& shown = Tab(mCurrentTab).File->GetFileInfo();
        if (shown.NamesFile() && !shown.IsRemote())
            request.fileName = QString::fromStdString(shown.FolderPath());
    }
    const QString chosen = mPlatform.FileDialog(this, request);
    if (chosen.isEmpty()) return;
    FileInfo info;
    info.SetFullPath(chosen.toStdString());
    OpenInOwnTab(info);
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

void frmPenwick2::mnuOpenFromFTP_Click() {
    WaitPointer wait(mPlatform, this);
    if (mCurrentTab == 0) mnuNew_Click();
    FileLink& link = *Tab(mCurrentTab).File;
    std::string a, b;
    if (!link.StayConnected()) link.Connect(a, b);
    if (!link.IsConnected()) return;
    FileInfoGuard before(link);
    mInfoBeforeOpen = before.Before();
    link.ShowOpenDialog(kServerFilter, 1);
    const FileInfo chosen = link.GetFileInfo();
    if (chosen.FileName().empty()) return;  // nothing chosen
    if (chosen.Extension() == ".grp") {
        LoadGroup();
        return;
    }
    // A file open already is shown in its tab; this tab stays as it was.
    before.Restore();
    if (const int32_t open = TabOfFile(chosen); open > 0) {
        ShowOpenTab(open);
        return;
    }
    // The chosen file replaces the tab's text: changes to it are offered a save first, to their own file.
    if (Tab(mCurrentTab).Modified == Yes && !MayDropChanges(mCurrentTab)) return;
    link.SetFileInfo(chosen);
    before.Keep();
    OpenIntoTab(before.Before());
}

void frmPenwick2::LoadGroup() {
    WaitPointer wait(mPlatform, this);
    try {
        FileLink& link = *Tab(mCurrentTab).File;
        const FileInfo group = link.GetFileInfo();
        // The tab that showed the dialog names its own file again: a later save must never write its
        // text over the group file.
        link.SetFileInfo(mInfoBeforeOpen);
        TextBlock list;
        if (!link.ReadFile(group, list))
            throw Failure("Cannot open " + group.FilePath() + ": it is not there.");
        for (const std::string& path : FileGroup::Entries(list, group.ServerFolder())) {
            FileInfo info;
            info.SetServerFile(group.Server(), path);
            if (const int32_t open = TabOfFile(info); open > 0) {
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
