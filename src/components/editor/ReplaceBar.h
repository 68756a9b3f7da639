#pragma once
// The Find and Replace bar at the top of the editor: what to find and what to put in its place, the
// search's options, and a line that says how the last command went. The editor's search does the work.
#include "components/editor/EditorSearch.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class ReplaceBar : public QWidget {
    Q_OBJECT
public:
    explicit ReplaceBar(EditorSearch& search, QWidget* parent = nullptr);

    // Shows the bar with the keyboard in Find and its text selected; text (when not empty) replaces it.
    void Open(const QString& text);
    void Close();
    SearchQuery Query() const;

    void FindNext();
    void Replace();
    void ReplaceAll();

    // --- the controls inside, for the host's tests ---
    QLineEdit* FindField() const { return mFind; }
    QLineEdit* ReplaceField() const { return mReplacement; }
    QCheckBox* MatchCaseBox() const { return mMatchCase; }
    QCheckBox* WholeWordBox() const { return mWholeWord; }
    QCheckBox* RegexBox() const { return mRegex; }
    QCheckBox* InSelectionBox() const { return mInSelection; }
    QPushButton* FindNextButton() const { return mFindNext; }
    QPushButton* ReplaceButton() const { return mReplace; }
    QPushButton* ReplaceAllButton() const { return mReplaceAll; }
    QToolButton* CloseButton() const { return mClose; }
    QString Status() const;

signals:
    // The bar was closed: the host gives the keyboard back to the text.
    void Closed();
    // A search ran for this plain text (no regular expression), which Find Next may go on with.
    void Searched(const QString& text);

private:
    void BuildLayout();
    void Connect();
    void Report(const SearchResult& result, bool all);
    void NoteSearch();

    EditorSearch& mSearch;
    QLineEdit* mFind;
    QLineEdit* mReplacement;
    QCheckBox* mMatchCase;
    QCheckBox* mWholeWord;
    QCheckBox* mRegex;
    QCheckBox* mInSelection;
    QPushButton* mFindNext;
    QPushButton* mReplace;
    QPushButton* mReplaceAll;
    QToolButton* mClose;
    QLabel* mStatus;
};
