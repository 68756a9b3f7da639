#pragma once
// A platform for tests: records every message box, input box and file dialog shown, and answers each
// from a script of answers queued beforehand. An unscripted question fails the test loudly.
#include "platform/Platform.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <deque>
#include <vector>

struct ShownBox {
    QString text;
    MsgButtons buttons;
    MsgIcon icon;
    QString title;
};

struct ShownInput {
    QString prompt;
    QString title;
    QString defaultText;
};

class ScriptedPlatform : public Platform {
public:
    // --- the script ---
    void AnswerMsgBox(MsgAnswer answer) { mMsgAnswers.push_back(answer); }
    void AnswerInputBox(const QString& text, bool accepted = true) {
        mInputAnswers.push_back({text, accepted});
    }
    void AnswerFileDialog(const QString& path) { mFileAnswers.push_back(path); }
    // The files chosen in a dialog that takes several; none: Cancel.
    void AnswerFileDialogs(const QStringList& paths) { mFilesAnswers.push_back(paths); }
    // The index of the choice, or -1 for Cancel.
    void AnswerChoice(int choice) { mChoiceAnswers.push_back(choice); }

    // Runs when a question is asked, before it is answered: what the user sees then.
    std::function<void(const QString& text)> onQuestion;

    // --- what was shown ---
    std::vector<ShownBox> boxes;
    std::vector<ShownInput> inputs;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<QStringList> choicesAsked;  // the text first, then the choices
    std::vector<MousePointer> pointerChanges;
    int doEvents = 0;
    QString clipboard;

    MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override;
    InputAnswer InputBox(QWidget* owner, const QString& prompt, const QString& title,
                         const QString& defaultText) override;
    QString FileDialog(QWidget* owner, const FileDialogRequest& request) override;
    QStringList FileDialogs(QWidget* owner, const FileDialogRequest& request) override;
    int AskChoice(QWidget* owner, const QString& text, const QString& title,
                  const QStringList& choices) override;
    void SetMousePointer(QWidget* window, MousePointer pointer) override;
    MousePointer GetMousePointer(QWidget* window) const override;
    void DoEvents() override;
    void SetClipboardText(const QString& text) override { clipboard = text; }
    QString ClipboardText() const override { return clipboard; }
    // Every address opened in the browser, in order; the browser starts unless browserMissing.
    QStringList openedUrls;
    bool browserMissing = false;
    bool OpenUrl(const QString& url) override {
        openedUrls << url;
        return !browserMissing;
    }
    // Long work runs as the program runs it (a worker thread, progress window) unless a test puts its own
    // runner here.
    std::function<void(QWidget*, const QString& label, const LongWork&)> runWork;
    void RunWork(QWidget* owner, const QString& label, const LongWork& work) override {
        if (runWork)
            runWork(owner, label, work);
        else
            Platform::RunWork(owner, label, work);
    }

    QStringList BoxTexts() const;
    bool ScriptUsedUp() const {
        return mMsgAnswers.empty() && mInputAnswers.empty() && mFileAnswers.empty() &&
               mFilesAnswers.empty() && mChoiceAnswers.empty();
    }

private:
    std::deque<MsgAnswer> mMsgAnswers;
    std::deque<InputAnswer> mInputAnswers;
    std::deque<QString> mFileAnswers;
    std::deque<QStringList> mFilesAnswers;
    std::deque<int> mChoiceAnswers;
    QHash<QWidget*, MousePointer> mPointers;
};
