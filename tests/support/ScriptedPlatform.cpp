/*
 * Stands in for the user in tests: a dialog call first records what was shown, then takes the
 * front answer from a queue kept for that kind of dialog. Answers of one kind are therefore used
 * in the order they were queued, while the order between kinds is not checked. An empty queue adds
 * a test failure but still returns a value, so the code under test runs on. Pointer changes and
 * DoEvents calls are only recorded.
 */
#include "ScriptedPlatform.h"

#include <gtest/gtest.h>

MsgAnswer ScriptedPlatform::MsgBox(QWidget*, const QString& text, MsgButtons buttons, MsgIcon icon,
                                   const QString& title) {
    boxes.push_back({text, buttons, icon, title});
    // A box with only OK needs no script and takes none; a question takes the next answer.
    if (buttons == MsgButtons::OK) return MsgAnswer::OK;
    // Runs before the queue is looked at, so the callback may still queue the answer that this
    // very question takes.
    if (onQuestion) onQuestion(text);
    if (mMsgAnswers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return MsgAnswer::Cancel;
    }
    // Copied before the pop, which destroys the queued element.
    const MsgAnswer answer = mMsgAnswers.front();
    mMsgAnswers.pop_front();
    return answer;
}

InputAnswer ScriptedPlatform::InputBox(QWidget*, const QString& prompt, const QString& title,
                                       const QString& defaultText) {
    inputs.push_back({prompt, title, defaultText});
    if (mInputAnswers.empty()) {
        ADD_FAILURE() << "unscripted input box: " << prompt.toStdString();
        return {};
    }
    const InputAnswer answer = mInputAnswers.front();
    mInputAnswers.pop_front();
    return answer;
}

QString ScriptedPlatform::FileDialog(QWidget*, const FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (mFileAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << request.title.toStdString();
        return {};
    }
    const QString answer = mFileAnswers.front();
    mFileAnswers.pop_front();
    return answer;
}

QStringList ScriptedPlatform::FileDialogs(QWidget*, const FileDialogRequest& request) {
    // Shares its record with FileDialog, so both kinds stand in one list in call order, though
    // their answers come from separate queues.
    fileDialogs.push_back(request);
    if (mFilesAnswers.empty()) {
        ADD_FAILURE() << "unscripted file dialog (several files): " << request.title.toStdString();
        return {};
    }
    const QStringList answer = mFilesAnswers.front();
    mFilesAnswers.pop_front();
    return answer;
}

int ScriptedPlatform::AskChoice(QWidget*, const QString& text, const QString&, const QStringList& choices) {
    // The choices are shifted by one here: for "A" and "B" the entry is text, "A", "B", so answer
    // 1 means the item at index 2.
    choicesAsked.push_back(QStringList{text} + choices);
    if (onQuestion) onQuestion(text);
    if (mChoiceAnswers.empty()) {
        ADD_FAILURE() << "unscripted choice: " << text.toStdString();
        return -1;
    }
    const int answer = mChoiceAnswers.front();
    mChoiceAnswers.pop_front();
    return answer;
}

void ScriptedPlatform::SetMousePointer(QWidget* window, MousePointer pointer) {
    pointerChanges.push_back(pointer);
    // Only the latest pointer of each window is kept here, while pointerChanges also keeps
    // repeats.
    mPointers[window] = pointer;
}

MousePointer ScriptedPlatform::GetMousePointer(QWidget* window) const {
    return mPointers.value(window, MousePointer::Default);
}

void ScriptedPlatform::DoEvents() {
    ++doEvents;
}

QStringList ScriptedPlatform::BoxTexts() const {
    QStringList out;
    for (const auto& b : boxes)
        out << b.text;
    return out;
}
