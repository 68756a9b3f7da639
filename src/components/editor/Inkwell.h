#pragma once
// The code editor control: a QScintilla editor with line numbers and a lexer per kind of file, and an
// "Errors" pane beside it that shows HTML which the host supplies on request.
#include "components/base/TransferProgress.h"
#include "components/text/TextSizeLimit.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EditDocument;
class EditorSearch;
class InkwellCompletion;
class InkwellLoader;
class InkwellMarks;
class Platform;
class QMimeData;
class QsciLexer;
class QsciScintilla;
class QSplitter;
class ErrorRowsView;
class QToolButton;
class ReplaceBar;
class DiskChangeBar;
class TabView;
class TextBlock;
struct StyleRules;

class Inkwell : public QWidget {
    Q_OBJECT
public:
    explicit Inkwell(Platform& platform, QWidget* parent = nullptr);
    ~Inkwell() override;

    // --- placement ---
    void SetHoldRedraw(bool hold);
    bool HoldRedraw() const { return mHoldRedraw; }
    void Redraw();

    // --- what is shown ---
    // A loader that fills an editor buffer with a text of about bytes off the window's thread; none for a
    // text small enough to fill at once when it is first shown.
    std::unique_ptr<InkwellLoader> NewLoader(uint64_t bytes);
    // The view shows the loader's filled buffer from now on.
    void AdoptLoaded(InkwellLoader& loader, TabView& view);
    void AttachView(TextBlock& content, TabView& view);
    void SetDocument(std::shared_ptr<EditDocument> document);
    TabView* CurrentView() const { return mView; }
    void SetCurrentView(TabView* view) { mView = view; }  // only ever set to none by the host
    void DetachView();
    // Caret line is not one of them: first visible line, caret position, anchor position, horizontal offset.
    void GetViewState(int32_t& firstLine, int32_t& caret, int32_t& anchor, int32_t& xOffset) const;
    void SetViewState(int32_t firstLine, int32_t caret, int32_t anchor, int32_t xOffset);
    // Whether the Errors pane is open.
    bool ViewFlag() const { return mViewFlag; }
    void SetViewFlag(bool open);
    // The Errors pane shows the report's pieces of HTML, a row per line, shared with the host, never
    // copied; its rows all as seen, or all as new. The host hands them over when the pane asks for
    // content. AddNewErrorRows adds rows at its end, marked (bold) as new until the pane is next shown.
    void ShowErrorReport(const std::vector<std::shared_ptr<const std::string>>& pieces, bool allNew = false);
    void AddNewErrorRows(std::shared_ptr<const std::string> rows);
    // The width in pixels the Errors pane has, or had when last open; 0 while the user never had it open.
    // Set, it is the width the pane opens with (within the editor's width).
    int ErrorsPaneWidth() const;
    void SetErrorsPaneWidth(int width) { mErrorsWidth = width; }
    // Replaces what is shown by a text that belongs to no document ("" empties the editor).
    void SetDisplayText(const QString& text);

    // --- search and moving ---
    void SetSearchText(const QString& text);
    const QString& SearchText() const { return mSearchText; }
    // Finds and selects the next occurrence after the caret, wrapping round; says when there is none.
    // Answers whether it found one (not when the user cancelled a long search).
    bool FindNext();
    // Moves the caret to the start of line (counting from 1, clamped to the document) and shows it.
    void GotoLine(int64_t line);
    // Opens the Find and Replace bar over the text, with the keyboard in its Find field, which holds the
    // selected text (when it is part of one line) or else the search text.
    void ShowReplaceBar();

    // Emits TextChanged for edits made since the last announcement. Edits that came from the user are
    // announced as soon as the editor has handled the event that made them; others when control returns
    // to the event loop, or when this is called.
    void AnnounceEdits();

    // --- the save point ---
    // The view's text is saved as it was when editsSaved edits had been recorded in it (TabView::
    // EditsRecorded): its buffer's save point moves there, so that undo never runs edits from before and
    // after the save together and undoing back to it leaves the text unchanged. Answers false, marking
    // nothing, when the text was edited since (the saved text is no longer the buffer's).
    bool MarkSaved(TabView& view, uint64_t editsSaved);
    // Whether the shown view's text is at its save point and that point stands for the saved text.
    bool ShowsSavedText() const;

    // --- notifications ---
    void AppDeactivated();
    void FormClicked();
    int AppDeactivatedCount() const { return mDeactivatedCount; }
    int FormClickedCount() const { return mFormClickedCount; }

    // --- the controls inside, for the host's tests and benchmarks ---
    QsciScintilla* Editor() const { return mEditor; }
    ErrorRowsView* ErrorsPane() const { return mErrors; }
    QToolButton* ErrorsButton() const { return mErrorsButton; }
    ReplaceBar* Replacer() const { return mReplaceBar; }
    // The bar that says the shown tab's file changed on disk; the host opens and closes it.
    DiskChangeBar* DiskBar() const { return mDiskBar; }
    // Completion of function names and their call tips in PHP tabs; the host gives it its words.
    InkwellCompletion& Completion() const { return *mCompletion; }
    // The marks of PHP errors on the lines of each view's text.
    InkwellMarks& ErrorMarks() const { return *mMarks; }

    // The most bytes of text the editor takes: an edit that would make more is refused, with a message.
    // TextSizeLimit::kLargest; tests set less.
    void SetLargestText(uint64_t bytes) { mLargestText = bytes; }

signals:
    void TextChanged();
    // The host fills content with the pane's text (HTML for "Errors").
    void ContentRequested(QString& caption, TextBlock& content);
    // The Errors pane closed; F5 was pressed in it.
    void ErrorsPaneClosed();
    void ErrorsRefreshRequested();
    // A row of another file was followed: its path as the row shows it (relative to the tab's folder, or
    // whole) and its line (0 when it names none). The host opens it, or shows its tab.
    void ErrorFileLinkClicked(const QString& path, qint64 line);
    // Files were dropped on the editor: the data, then effect, button, shift, x and y.
    void DataDropped(const QMimeData* data, int effect, int button, int shift, int x, int y);
    void SimStart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Modified(int position, int type, int length);
    void CompletePendingInsert();
    // Empties an insert that would take the text past mLargestText, and says so once it is over.
    void KeepWithinLargest(int length);
    void QueueAnnouncement();
    void LoadView(TextBlock& content, TabView& view);
    // The buffer holds a text that is not the saved one: its undo history is made to start at saved, one
    // step away from the text. Answers false, leaving the history empty, when that step would be huge.
    bool StartUndoAt(const std::string& saved);
    void ReplaceRange(size_t start, size_t end, const char* text, size_t length);
    void ApplyStyles(const EditDocument* document);
    void OpenErrorsPane(bool open);
    void ErrorLinkClicked(const QString& href);
    // Marks the pane's rows from position to the end as new.

    void BuildLayout();
    void ConfigureEditor();
    void ConnectEditor();
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    // Shows the view's buffer, first making one when the view has none of this editor's or its text needs
    // the other sort (styled or plain). Answers whether the buffer is new, and so empty.
    bool ShowViewBuffer(TextBlock& text, TabView& view);
    void ShowBuffer(void* buffer);
    void SetUpBuffer();
    void* BlankBuffer();
    void FillBuffer(const TextBlock& text);
    void SetLoading(bool loading);
    void SelectLexer(const TabView& view);
    void ApplyStylesFor(const std::string& kind, const StyleRules* rules);
    void UpdateLineNumberWidth(bool force);
    long ValidPosition(long position) const;
    // The text selected in the editor when it lies within one line and is not long; else "".
    QString SelectedLineText() const;
    bool IsFileDrop(const QEvent* event) const;
    void DropFiles(class QDropEvent* event);
    // Whether the text shown is a PHP tab's, whose function names are completed.
    bool CompletesWords() const;

    Platform& mPlatform;
    QsciScintilla* mEditor;
    ErrorRowsView* mErrors;
    QToolButton* mErrorsButton;
    QSplitter* mSplitter;
    std::unique_ptr<EditorSearch> mSearch;
    ReplaceBar* mReplaceBar;
    DiskChangeBar* mDiskBar;
    TabView* mView = nullptr;
    std::shared_ptr<EditDocument> mDocument;
    void* mBlankBuffer = nullptr;  // shown when no view is attached
    void* mShownBuffer = nullptr;  // the buffer in the editor now
    QString mSearchText;
    bool mHoldRedraw = false;
    bool mViewFlag = false;
    int mErrorsWidth = 0;
    bool mLoading = false;
    uint64_t mLargestText = TextSizeLimit::kLargest;
    // An insert is announced before its bytes are in the buffer; they are read once it is complete.
    struct PendingInsert {
        size_t position = 0;
        size_t length = 0;
    } mPendingInsert;
    bool mUnannouncedEdits = false;
    bool mAnnouncementQueued = false;
    int mDeactivatedCount = 0;
    int mFormClickedCount = 0;
    int mLineNumberDigits = 0;
    std::unique_ptr<class InkwellLexers> mLexers;
    std::unique_ptr<class InkwellBuffers> mBuffers;
    std::unique_ptr<InkwellCompletion> mCompletion;
    std::unique_ptr<InkwellMarks> mMarks;
};
