// Opening files into tabs: from the local or network file system and by dropping files on the editor.
// Every way ends in OpenIntoTab, which reads the file that the current tab's link names.
#include "app/frmPenwick2.h"
#include "components/editor/CodeContainers.h"
#include "components/editor/Inkwell.h"
#include "components/editor/Tabs.h"
#include "platform/Platform.h"
#include "platform/WaitPointer.h"

#include <QMimeData>
#include <QUrl>

void frmPenwick2::OpenIntoTab() {
    WaitPointer wait(mPlatform, this);
    try {
        TabRecord& r = Tab(mCurrentTab);
        FileLink& link = *r.File;
        const FileInfo info = link.GetFileInfo();
        if (!link.IsConnected() && info.IsRemote()) return;
        if (r.Document) mCodeContainers->RemoveDocument(r.Document->Index());
        AttachDocument(r.Document, info.Extension(), info.FilePath());
        EditDocument& d = *r.Document;
        if (info.IsRemote()) {
            if (!link.ReadFile(info, d.Content())) {
                d.Content().Reset(0);
                d.Content().AddText("File Not Found: '" + info.FilePath() + "'");
            }
        } else {
            d.Content().LoadFromFile(info.FilePath());
        }
        d.Rebuild();
        d.View()->Bind(&d.Content(), 0, "");
        if (d.Attachment()) d.Attachment()->Notify("");
        SaveViewState(mCurrentTab);
        SwitchToTab(mCurrentTab);
        r.Modified = No;
        mTabsStrip->Refresh();
    } catch (const std::exception& failure) {
        mPlatform.ShowFailure(this, QString::fromStdString(failure.what()));
    }
}

void frmPenwick2::mnuOpenNetwork_Click() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Text Files|*.txt");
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
