/*
 * Serves the windows' requests with Qt Widgets dialogs, each blocking its caller until the user
 * has answered. The class holds no state: an hourglass, for instance, lives in the window it was
 * set on. RunWork is not overridden, so long work takes the base class's path.
 */
#pragma once
#include "platform/Platform.h"

// The real dialogs, on Qt Widgets.
class QtPlatform : public Platform {
public:
    MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;
    InputAnswer InputBox(QWidget* owner, const QString& prompt, const QString& title,
                         const QString& defaultText) override;
    // The single-file form of FileDialogs; it ignores request.multiple.
    QString FileDialog(QWidget* owner, const FileDialogRequest& request) override;
    QStringList FileDialogs(QWidget* owner, const FileDialogRequest& request) override;
    int AskChoice(QWidget* owner, const QString& text, const QString& title,
                  const QStringList& choices) override;
    void SetMousePointer(QWidget* window, MousePointer pointer) override;
    MousePointer GetMousePointer(QWidget* window) const override;
    void DoEvents() override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() const override;
    bool OpenUrl(const QString& url) override;

    // "Desc|*.a;*.b|Desc2|*.c" becomes Qt's "Desc (*.a *.b);;Desc2 (*.c)"; "*.*" becomes "*", which also
    // matches names without a dot.
    static QString QtFilter(const QString& filter);
};
