// Opening files into tabs: from the local or network file system and by dropping files on the editor.
// Every way ends in OpenIntoTab, which reads the file that the current tab's link names.
#include "app/frmPenwick2.h"
#include "components/base/Failure.h"
#include "components/editor/CodeContainers.h"
#include "components/editor/Inkwell.h"
#include "components/editor/InkwellLoader.h"
#include "components/editor/Tabs.h"
#include "components/filelink/FileInfoGuard.h"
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
        if (!link.IsConnected() && info.IsRemote()) return false;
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
            if (!read) {
                if (link.LastOperationFailed())
                    unreadable = d.Content().LastError();
                else if (info.IsRemote())
                    d.Content().AddText("File Not Found: '" + info.FilePath() + "'");
            }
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
        if (r.Document) mCodeContainers->RemoveDocument(r.Document->Index());
        r.Document = fresh;
        r.ErrorReport.reset();  // the errors listed were the previous file's
        r.SyntaxErrors.clear();
        r.Disk.Settled();  // the tab holds the file as it is now
        if (!unreadable.empty()) {
            // The file is there but was not read: the tab must not name it, or saving the empty tab
            // would write nothing over the file.
            d.Content().Reset(0);
            link.SetFileInfo(FileInfo());
        }
        d.Rebuild();
        d.View()->Bind(&d.Content(), 0, "");
        if (loader) mInkwell->AdoptLoaded(*loader, *d.View());
        if (d.Attachment()) d.Attachment()->Notify("");
        SaveViewState(mCurrentTab);
        SwitchToTab(mCurrentTab);
        ForgetJournal(r);  // the tab holds the file's text now
        r.Modified = No;
        mTabsStrip->Refresh();
        if (read && unreadable.empty() && !reloading) RememberRecent(info);
        if (!unreadable.empty()) mPlatform.ShowFailure(this, QString::fromStdString(unreadable));
        return read && unreadable.empty();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
    return false;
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
    AddTab();
    FileInfo info;
    info.SetFullPath(chosen.toStdString());
    Tab(mCurrentTab).File->SetFileInfo(info);
    OpenIntoTab();
}

void frmPenwick2::Inkwell1_DataDropped(const QMimeData* data) {
    WaitPointer wait(mPlatform, this);
    try {
        if (!data || !data->hasUrls()) return;
        for (const QUrl& url : data->urls()) {
            if (!url.isLocalFile()) continue;
            AddTab();
            FileInfo info;
            info.SetFullPath(url.toLocalFile().toStdString());
            Tab(mCurrentTab).File->SetFileInfo(info);
            OpenIntoTab();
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
    if (!link.IsConnected()) link.Connect(a, b);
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
    // The chosen file replaces the tab's text: changes to it are offered a save first, to their own file.
    TabRecord& r = Tab(mCurrentTab);
    if (r.Modified == Yes) {
        before.Restore();
        if (!MayDropChanges(mCurrentTab)) return;
        link.SetFileInfo(chosen);
    }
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
        if (!link.ReadFile(group, list)) throw Failure("File Not Found: '" + group.FilePath() + "'");
        for (const std::string& path : FileGroup::Entries(list, group.ServerFolder())) {
            AddTab();
            FileLink& tabLink = *Tab(mCurrentTab).File;
            tabLink.ConnectTo(group.Server());
            FileInfo info;
            info.SetServerFile(group.Server(), path);
            tabLink.SetFileInfo(info);
            OpenIntoTab();
        }
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}
