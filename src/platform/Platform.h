#pragma once
// The stand-ins for the desktop services the windows use: message box, input box, common file dialog,
// a window's mouse pointer, DoEvents, the clipboard, the desktop's browser, and long work run off the
// window's thread. Windows
// receive a Platform when they are made; QtPlatform shows real dialogs, tests hand in a scripted one that
// records and answers.
#include "components/base/TransferProgress.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Work that may take long: a transfer, a large file, the index builder.
using LongWork = std::function<void(const TransferProgress&)>;

// YesNo makes Yes the default (Enter); NoYes offers the same buttons with No the default, for questions
// where a hasty Enter must not say yes.
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, YesCancel, NoYes };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgAnswer { OK, Cancel, Yes, No, Retry };
enum class MousePointer { Default, Hourglass };

struct InputAnswer {
    QString text;  // empty when the user cancelled
    bool accepted = false;
};

struct FileDialogRequest {
    QString title;
    QString filter;       // "Text (*.txt)|*.txt|All Files (*.*)|*.*" pairs of description and pattern
    int filterIndex = 1;  // counts from 1
    QString fileName;     // offered name (save) or start folder
    bool save = false;
    bool multiple = false;  // open: more than one file may be chosen (FileDialogs)
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title) = 0;
    virtual InputAnswer InputBox(QWidget* owner, const QString& prompt, const QString& title,
                                 const QString& defaultText) = 0;
    // Answers the chosen path, or empty when the user cancelled. Every file of a folder is listed, names
    // without an extension and names starting with a dot (error_log, .htaccess) included.
    virtual QString FileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    // The open dialog that takes several files at once (request.multiple): the chosen paths, or none when
    // the user cancelled.
    virtual QStringList FileDialogs(QWidget* owner, const FileDialogRequest& request) = 0;
    // A question answered by one of choices (a button each, the first the default) or by Cancel, which
    // Escape and the close box also mean. Answers the index of the choice, or -1 for Cancel.
    virtual int AskChoice(QWidget* owner, const QString& text, const QString& title,
                          const QStringList& choices) = 0;
    // The pointer is a property of the window: setting it twice and restoring once leaves the default.
    virtual void SetMousePointer(QWidget* window, MousePointer pointer) = 0;
    virtual MousePointer GetMousePointer(QWidget* window) const = 0;
    virtual void DoEvents() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    virtual QString ClipboardText() const = 0;
    // Opens an address in the desktop's browser; false when none could be started.
    virtual bool OpenUrl(const QString& url) = 0;
    // Runs long work so the window never freezes: off the window's thread, behind a progress window with
    // Cancel once it takes a moment (TransferRunner). Whatever the work raised is raised again here.
    virtual void RunWork(QWidget* owner, const QString& label, const LongWork& work);

    // The title of message boxes that name none of their own.
    static QString AppTitle() { return QStringLiteral("Kestrow_Penwick"); }
    // "OK" box with the application title: how guarded routines report a failure.
    void ShowFailure(QWidget* owner, const QString& description) {
        MsgBox(owner, description, MsgButtons::OK, MsgIcon::None, AppTitle());
    }
};
