#include "components/editor/Inkwell.h"

#include "components/editor/DiskChangeBar.h"
#include "components/editor/EditorSearch.h"
#include "components/editor/ErrorRowsView.h"
#include "components/editor/InkwellBuffers.h"
#include "components/editor/InkwellCompletion.h"
#include "components/editor/InkwellEditor.h"
#include "components/editor/InkwellLexers.h"
#include "components/editor/InkwellLoader.h"
#include "components/editor/InkwellMarks.h"
#include "components/editor/ReplaceBar.h"
#include "components/model/EditDocument.h"
#include "components/model/TabView.h"
#include "components/model/TextMode.h"
#include "components/text/TextBlock.h"
#include "components/text/TextSizeLimit.h"
#include "platform/Platform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {
using Sci = QsciScintillaBase;

// The changes the editor reports: text about to go in and out; undo and redo arrive as these too. The
// "before" forms carry the same position, length and text, and unlike the "after" forms they do not make
// the editor's accessibility layer count every character from the start of the text up to the edit,
// which costs a second per keystroke near the end of a 100 MB file.
// The insert check comes first, while an insert may still be changed: one that would take the text past
// the most a tab holds is emptied there.
constexpr long kEditEvents = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_INSERTCHECK;

// The editor's own accessibility interface also counts characters from the start on every caret move,
// even with no screen reader running. While none runs, the editor gets the plain widget interface;
// with one running, the full one (the factory answers nothing and the editor's own factory serves).
QAccessibleInterface* PlainEditorAccessible(const QString& className, QObject* object) {
    if (QAccessible::isActive() || !object || !object->isWidgetType()) return nullptr;
    if (className != QLatin1String("QsciScintilla") && className != QLatin1String("QsciScintillaBase"))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

// Must run before the first editor is made: the editor registers its own factory then.
void InstallPlainEditorAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(PlainEditorAccessible);
        return true;
    }();
    (void)installed;
}

// Hands the text to f in as few pieces as the block allows: the whole text in one copy unless the block
// can show its pieces in place.
template <class Block, class F> void ForEachPieceOf(const Block& block, F&& f) {
    if constexpr (requires { block.ForEachPiece(f); }) {
        block.ForEachPiece(f);
    } else {
        const std::string text = block.Text();
        f(text.data(), text.size());
    }
}

long EolModeOf(TextBlock::LineBreak lineBreak) {
    switch (lineBreak) {
    case TextBlock::LineBreak::CRLF:
        return Sci::SC_EOL_CRLF;
    case TextBlock::LineBreak::CR:
        return Sci::SC_EOL_CR;
    case TextBlock::LineBreak::LF:
        break;
    }
    return Sci::SC_EOL_LF;
}

// Shift, Ctrl and Alt as the host's drop handler counts them: 1, 2 and 4.
int ShiftState(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// Where a row of the Errors pane links to: "Line#12" is line 12 of the tab's file, "Line#3@lib%2Fa.php"
// line 3 of another file, by its path as the row shows it. The path came from a log that visitors of
// the site write into: one that decodes to no text or holds a line break or NUL names no file.
struct LinkTarget {
    int64_t line = 0;
    QString file;
    bool valid = false;
};

LinkTarget TargetOfLink(const QString& target) {
    static const QString prefix = QStringLiteral("Line#");
    if (!target.startsWith(prefix, Qt::CaseInsensitive)) return {};
    qsizetype end = prefix.size();
    while (end < target.size() && target[end] >= u'0' && target[end] <= u'9')
        ++end;
    bool ok = false;
    LinkTarget link;
    link.line = target.mid(prefix.size(), end - prefix.size()).toLongLong(&ok);
    if (!ok) link.line = 0;
    if (end == target.size() || target[end] != u'@') {
        link.valid = true;
        return link;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(target.mid(end + 1).toLatin1());
    link.file = QString::fromUtf8(bytes);
    link.valid = !link.file.isEmpty() && link.file.toUtf8() == bytes && !bytes.contains('\0') &&
                 !bytes.contains('\n') && !bytes.contains('\r');
    return link;
}
}  // namespace

Inkwell::Inkwell(Platform& platform, QWidget* parent)
    : QWidget(parent), mPlatform(platform), mEditor((InstallPlainEditorAccessible(), new InkwellEditor)),
      mErrors(new ErrorRowsView), mErrorsButton(new QToolButton), mSplitter(new QSplitter(Qt::Horizontal)),
      mSearch(std::make_unique<EditorSearch>(*mEditor, platform, this)),
      mReplaceBar(new ReplaceBar(*mSearch)), mDiskBar(new DiskChangeBar),
      mLexers(std::make_unique<InkwellLexers>()) {
    BuildLayout();
    ConfigureEditor();
    mBuffers = std::make_unique<InkwellBuffers>(*mEditor);
    mCompletion = std::make_unique<InkwellCompletion>(*mEditor, [this] { return CompletesWords(); });
    mMarks =
        std::make_unique<InkwellMarks>(*mEditor, [this](void* buffer) { return mBuffers->Owns(buffer); });
    mLexers->ApplyStyles(*mEditor, "txt", nullptr);
    SetDisplayText(QString());
    ConnectEditor();
}

Inkwell::~Inkwell() {
    // The child widgets outlive this body: QWidget's destructor deletes them, and the editor losing focus
    // on the way still signals. No slot of an Inkwell that is half gone may run then.
    for (QObject* child : {static_cast<QObject*>(mEditor), static_cast<QObject*>(mErrors),
                           static_cast<QObject*>(mErrorsButton), static_cast<QObject*>(mReplaceBar),
                           static_cast<QObject*>(mDiskBar)})
        child->disconnect(this);
    // The buffers go while the editor that made them is still there.
    mBuffers.reset();
}

long Inkwell::Send(unsigned int message, unsigned long wParam, long lParam) const {
    return mEditor->SendScintilla(message, wParam, lParam);
}

// --- building ---

void Inkwell::BuildLayout() {
    mSplitter->addWidget(mEditor);
    mSplitter->addWidget(mErrors);
    mSplitter->setStretchFactor(0, 3);
    mSplitter->setStretchFactor(1, 1);
    mSplitter->setCollapsible(0, false);
    connect(mSplitter, &QSplitter::splitterMoved, this, [this] {
        if (!mErrors->isHidden()) mErrorsWidth = mSplitter->sizes().value(1);
    });
    mErrors->hide();
    mEditor->setFrameShape(QFrame::NoFrame);

    // A thin bar under the editor, holding only the pane's switch at its right.
    mErrorsButton->setText(QStringLiteral("Errors"));
    mErrorsButton->setCheckable(true);
    mErrorsButton->setAutoRaise(true);
    mErrorsButton->setFocusPolicy(Qt::NoFocus);
    mErrorsButton->setToolTip(QStringLiteral("Show or hide the Errors pane (F8)"));
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 4, 0);
    barLayout->addStretch(1);
    barLayout->addWidget(mErrorsButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mDiskBar);
    layout->addWidget(mReplaceBar);
    layout->addWidget(mSplitter, 1);
    layout->addWidget(bar);
    setFocusProxy(mEditor);
}

void Inkwell::ConfigureEditor() {
    Send(Sci::SCI_SETMODEVENTMASK, kEditEvents);
    Send(Sci::SCI_SETLAYOUTCACHE, Sci::SC_CACHE_PAGE);
    Send(Sci::SCI_SETWRAPMODE, Sci::SC_WRAP_NONE);
    // Shown annotations make every switch of buffer walk all its lines.
    Send(Sci::SCI_ANNOTATIONSETVISIBLE, Sci::ANNOTATION_HIDDEN);
    Send(Sci::SCI_SETMARGINTYPEN, 0, Sci::SC_MARGIN_NUMBER);
    Send(Sci::SCI_SETMARGINWIDTHN, 1, 0);
    Send(Sci::SCI_SETMARGINWIDTHN, 2, 0);
    Send(Sci::SCI_SETMARGINLEFT, 0, 6);
    // The horizontal bar appears once a line is wider than the view, not before.
    Send(Sci::SCI_SETSCROLLWIDTH, 1);
    Send(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    Send(Sci::SCI_SETCARETLINEVISIBLE, 1);
    Send(Sci::SCI_SETCARETLINEVISIBLEALWAYS, 1);
    mEditor->setBraceMatching(QsciScintilla::SloppyBraceMatch);
    mEditor->viewport()->setAcceptDrops(true);
    mEditor->viewport()->installEventFilter(this);
}

void Inkwell::ConnectEditor() {
    connect(mEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                Modified(position, type, length);
            });
    connect(static_cast<InkwellEditor*>(mEditor), &InkwellEditor::EventHandled, this,
            &Inkwell::AnnounceEdits);
    // The number of lines is known once a change is done; the margin follows it then.
    connect(mEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & Sci::SC_UPDATE_CONTENT) UpdateLineNumberWidth(false);
    });
    connect(mErrors, &ErrorRowsView::LinkActivated, this, &Inkwell::ErrorLinkClicked);
    connect(mErrorsButton, &QToolButton::clicked, this, &Inkwell::OpenErrorsPane);
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), mErrors);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &Inkwell::ErrorsRefreshRequested);
    connect(mReplaceBar, &ReplaceBar::Closed, this, [this] { mEditor->setFocus(); });
    // Find Next goes on with what the bar looked for last.
    connect(mReplaceBar, &ReplaceBar::Searched, this, &Inkwell::SetSearchText);
}

// --- placement ---

void Inkwell::SetHoldRedraw(bool hold) {
    mHoldRedraw = hold;
    mEditor->setUpdatesEnabled(!hold);
}

void Inkwell::Redraw() {
    mHoldRedraw = false;
    mEditor->setUpdatesEnabled(true);
    mEditor->viewport()->update();
}

// --- buffers ---

void Inkwell::ShowBuffer(void* buffer) {
    if (buffer == mShownBuffer) return;
    if (mCompletion) mCompletion->Close();  // a list or tip belongs to the text it was shown over
    mEditor->SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, buffer);
    mShownBuffer = buffer;
}

bool Inkwell::ShowViewBuffer(TextBlock& text, TabView& view) {
    void* buffer = view.EditorBuffer();
    const bool suits =
        mBuffers->Owns(buffer) &&
        (!view.NeedsLoad() || mBuffers->IsPlain(buffer) == InkwellBuffers::NeedsPlain(text.Size()));
    if (suits) {
        ShowBuffer(buffer);
        return false;
    }
    buffer = mBuffers->Create(text.Size());
    ShowBuffer(buffer);
    SetUpBuffer();
    view.SetEditorBuffer(buffer, mBuffers->Releaser());
    return true;
}

void Inkwell::SetUpBuffer() {
    // Code page and tab width belong to the buffer shown, not to the editor.
    Send(Sci::SCI_SETCODEPAGE, Sci::SC_CP_UTF8);
    Send(Sci::SCI_SETTABWIDTH, 4);
}

void* Inkwell::BlankBuffer() {
    if (!mBlankBuffer) {
        mBlankBuffer = mBuffers->Create(0);
        ShowBuffer(mBlankBuffer);
        SetUpBuffer();
        mLexers->SetLanguage(*mEditor, LexerFamily::Plain);
    }
    return mBlankBuffer;
}

void Inkwell::FillBuffer(const TextBlock& text) {
    // Appending the text then fits without the editor growing (copying) the buffer, and so does typing.
    Send(Sci::SCI_ALLOCATE, InkwellBuffers::RoomFor(text.Size()));
    // Appending by length keeps NUL bytes that a whole-text set would stop at.
    ForEachPieceOf(text, [this](const char* data, size_t size) {
        mEditor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(size), data);
    });
}

// --- what is shown ---

std::unique_ptr<InkwellLoader> Inkwell::NewLoader(uint64_t bytes) {
    // Below this, filling the buffer on the window's thread takes a few milliseconds.
    constexpr uint64_t kLoadAsideBytes = 1u << 20;
    if (bytes < kLoadAsideBytes) return nullptr;
    return std::make_unique<InkwellLoader>(*mEditor, bytes, InkwellBuffers::NeedsPlain(bytes));
}

void Inkwell::AdoptLoaded(InkwellLoader& loader, TabView& view) {
    if (!loader.Filled()) return;
    void* buffer = loader.Take();
    if (!buffer) return;
    mBuffers->Adopt(buffer, loader.Plain());
    view.SetEditorBuffer(buffer, mBuffers->Releaser());
}

void Inkwell::AttachView(TextBlock& content, TabView& view) {
    AnnounceEdits();  // the edits belong to the buffer still shown
    if (mView && mView != &view) mView->SetShown(false);
    mView = &view;
    TextBlock& text = view.BoundBlock() ? *view.BoundBlock() : content;
    const bool fresh = ShowViewBuffer(text, view);
    const bool savedMeanwhile = view.TakeSavePointPending();
    if (fresh || view.NeedsLoad())
        LoadView(text, view);
    else if (savedMeanwhile)
        Send(Sci::SCI_SETSAVEPOINT);
    SelectLexer(view);
    // The view carries its document's rules: styling now keeps the styles in step with the lexer even
    // before SetDocument, which then finds nothing to change.
    if (view.Rules()) ApplyStylesFor(view.Kind(), view.Rules());
    UpdateLineNumberWidth(false);
    view.SetShown(true);
    mMarks->Shown(&view, mShownBuffer);
}

void Inkwell::SetLoading(bool loading) {
    mLoading = loading;
    // Loading is no edit; and each change reported would copy the text it adds, 100 MB at a time.
    Send(Sci::SCI_SETMODEVENTMASK, loading ? 0 : kEditEvents);
}

void Inkwell::LoadView(TextBlock& content, TabView& view) {
    SetLoading(true);
    const auto done = qScopeGuard([this] { SetLoading(false); });
    if (mBuffers->TakeFilled(mShownBuffer)) {
        SetUpBuffer();  // filled off the window's thread, and shown for the first time now
    } else {
        Send(Sci::SCI_SETUNDOCOLLECTION, 0);
        Send(Sci::SCI_CLEARALL);
        FillBuffer(content);
    }
    // Enter types the file's own line break; the breaks already there stay as they are.
    Send(Sci::SCI_SETEOLMODE, EolModeOf(content.DominantLineBreak()));
    Send(Sci::SCI_SETUNDOCOLLECTION, 1);
    Send(Sci::SCI_EMPTYUNDOBUFFER);
    Send(Sci::SCI_SETSAVEPOINT);
    if (const std::optional<std::string> saved = view.TakeSavedText(); saved && StartUndoAt(*saved))
        view.SavePointSet();
    view.Loaded();
}

bool Inkwell::StartUndoAt(const std::string& saved) {
    // The undo history holds both versions of the part that differs: a huge one is not worth it.
    constexpr size_t kLargestStep = 16u << 20;
    const auto length = static_cast<size_t>(Send(Sci::SCI_GETLENGTH));
    const auto* text = reinterpret_cast<const char*>(Send(Sci::SCI_GETCHARACTERPOINTER));
    const size_t shorter = std::min(length, saved.size());
    const size_t prefix = static_cast<size_t>(std::mismatch(text, text + shorter, saved.data()).first - text);
    size_t suffix = 0;
    while (suffix < shorter - prefix && text[length - 1 - suffix] == saved[saved.size() - 1 - suffix])
        ++suffix;
    const size_t ownLength = length - prefix - suffix;
    const size_t savedLength = saved.size() - prefix - suffix;
    if (ownLength + savedLength > kLargestStep) return false;
    const std::string own(text + prefix, ownLength);
    Send(Sci::SCI_SETUNDOCOLLECTION, 0);
    ReplaceRange(prefix, prefix + ownLength, saved.data() + prefix, savedLength);
    Send(Sci::SCI_SETUNDOCOLLECTION, 1);
    Send(Sci::SCI_EMPTYUNDOBUFFER);
    Send(Sci::SCI_SETSAVEPOINT);
    Send(Sci::SCI_BEGINUNDOACTION);
    ReplaceRange(prefix, prefix + savedLength, own.data(), ownLength);
    Send(Sci::SCI_ENDUNDOACTION);
    return true;
}

void Inkwell::ReplaceRange(size_t start, size_t end, const char* text, size_t length) {
    Send(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    Send(Sci::SCI_SETTARGETEND, static_cast<unsigned long>(end));
    mEditor->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(length), text);
}

void Inkwell::SelectLexer(const TabView& view) {
    // A buffer too large for styles is shown plain whatever its kind.
    const std::string kind = mBuffers->IsPlain(mShownBuffer) ? std::string("txt") : view.Kind();
    const LexerFamily family = InkwellLexers::FamilyForKind(kind);
    const std::string& lexed = mBuffers->LexedKind(mShownBuffer);
    if (!lexed.empty() && InkwellLexers::FamilyForKind(lexed) == family) return;
    mLexers->SetLanguage(*mEditor, family);
    mBuffers->SetLexedKind(mShownBuffer, kind);
}

bool Inkwell::CompletesWords() const {
    return mView && mShownBuffer == mView->EditorBuffer() &&
           ModeForKind(KindForExtension(mView->Kind())) == ModePhp;
}

void Inkwell::SetDocument(std::shared_ptr<EditDocument> document) {
    mDocument = std::move(document);
    ApplyStyles(mDocument.get());
}

void Inkwell::ApplyStyles(const EditDocument* document) {
    if (!document) return;
    // The lexer follows the view's kind, so the styles do too.
    ApplyStylesFor(mView ? mView->Kind() : document->Kind(), document->Rules().get());
}

void Inkwell::ApplyStylesFor(const std::string& kind, const StyleRules* rules) {
    // A document's kind may be its file's extension (".PHP"); the styles speak of kinds ("php").
    if (mLexers->ApplyStyles(*mEditor, KindForExtension(kind), rules)) UpdateLineNumberWidth(true);
}

void Inkwell::UpdateLineNumberWidth(bool force) {
    int digits = 1;
    for (long lines = Send(Sci::SCI_GETLINECOUNT); lines >= 10; lines /= 10)
        ++digits;
    digits = std::max(digits, 3);  // a steady margin for short files
    if (!force && digits == mLineNumberDigits) return;
    mLineNumberDigits = digits;
    std::string sample(static_cast<size_t>(digits) + 1, '9');
    sample[0] = '_';
    const long width = mEditor->SendScintilla(Sci::SCI_TEXTWIDTH,
                                              static_cast<uintptr_t>(Sci::STYLE_LINENUMBER), sample.c_str());
    Send(Sci::SCI_SETMARGINWIDTHN, 0, width + 4);
}

void Inkwell::DetachView() {
    AnnounceEdits();
    if (mView) mView->SetShown(false);
    mView = nullptr;
    SetDisplayText(QString());
}

void Inkwell::SetDisplayText(const QString& text) {
    AnnounceEdits();
    ShowBuffer(BlankBuffer());
    const QByteArray utf8 = text.toUtf8();
    SetLoading(true);
    const auto done = qScopeGuard([this] { SetLoading(false); });
    // The blank buffer is read-only: what is typed there would belong to no document.
    Send(Sci::SCI_SETREADONLY, 0);
    Send(Sci::SCI_SETUNDOCOLLECTION, 0);
    Send(Sci::SCI_CLEARALL);
    mEditor->SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(utf8.size()), utf8.constData());
    Send(Sci::SCI_SETUNDOCOLLECTION, 1);
    Send(Sci::SCI_EMPTYUNDOBUFFER);
    Send(Sci::SCI_SETREADONLY, 1);
    UpdateLineNumberWidth(false);
    mMarks->Shown(nullptr, mShownBuffer);
}

// --- view state ---

void Inkwell::GetViewState(int32_t& firstLine, int32_t& caret, int32_t& anchor, int32_t& xOffset) const {
    firstLine = static_cast<int32_t>(Send(Sci::SCI_GETFIRSTVISIBLELINE));
    caret = static_cast<int32_t>(Send(Sci::SCI_GETCURRENTPOS));
    anchor = static_cast<int32_t>(Send(Sci::SCI_GETANCHOR));
    xOffset = static_cast<int32_t>(Send(Sci::SCI_GETXOFFSET));
}

void Inkwell::SetViewState(int32_t firstLine, int32_t caret, int32_t anchor, int32_t xOffset) {
    const long length = Send(Sci::SCI_GETLENGTH);
    const long lastLine = Send(Sci::SCI_GETLINECOUNT) - 1;
    // The selection first: setting it scrolls to the caret, which the first line then overrides.
    Send(Sci::SCI_SETSEL, ValidPosition(std::clamp<long>(anchor, 0, length)),
         ValidPosition(std::clamp<long>(caret, 0, length)));
    Send(Sci::SCI_SETFIRSTVISIBLELINE, std::clamp<long>(firstLine, 0, lastLine));
    Send(Sci::SCI_SETXOFFSET, std::max<long>(xOffset, 0));
}

long Inkwell::ValidPosition(long position) const {
    // A position saved before the text changed may fall inside a character or a CRLF: step back to its start.
    if (position >= Send(Sci::SCI_GETLENGTH)) return position;
    return Send(Sci::SCI_POSITIONBEFORE, Send(Sci::SCI_POSITIONAFTER, position));
}

// --- edits ---

void Inkwell::Modified(int position, int type, int length) {
    if (type & Sci::SC_MOD_INSERTCHECK) return KeepWithinLargest(length);
    if (mLoading || !mView || mShownBuffer != mView->EditorBuffer()) return;
    // Each notice comes before its change, so the insert noted last time is complete by now.
    CompletePendingInsert();
    const auto at = static_cast<size_t>(position);
    if (type & Sci::SC_MOD_BEFOREINSERT)
        mPendingInsert = {at, static_cast<size_t>(length)};
    else if (type & Sci::SC_MOD_BEFOREDELETE)
        mView->RecordErase(at, static_cast<size_t>(length));
    else
        return;
    mUnannouncedEdits = true;
    QueueAnnouncement();
}

void Inkwell::KeepWithinLargest(int length) {
    const auto now = static_cast<uint64_t>(Send(Sci::SCI_GETLENGTH));
    if (length <= 0 || now + static_cast<uint64_t>(length) <= mLargestText) return;
    Send(Sci::SCI_CHANGEINSERTION, 0, reinterpret_cast<long>(""));
    const QString message =
        QStringLiteral("The text cannot grow past %1 bytes, the most a tab holds; the %2 bytes were "
                       "not added.")
            .arg(QString::fromStdString(TextSizeLimit::Grouped(mLargestText)),
                 QString::fromStdString(TextSizeLimit::Grouped(uint64_t(length))));
    // Not from inside the editor's change: a message box there would run events in the middle of it.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            mPlatform.MsgBox(this, message, MsgButtons::OK, MsgIcon::Exclamation, Platform::AppTitle());
        },
        Qt::QueuedConnection);
}

void Inkwell::CompletePendingInsert() {
    if (mPendingInsert.length == 0 || !mView) return;
    const auto* bytes = reinterpret_cast<const char*>(
        Send(Sci::SCI_GETRANGEPOINTER, mPendingInsert.position, static_cast<long>(mPendingInsert.length)));
    mView->RecordInsert(mPendingInsert.position, std::string(bytes, mPendingInsert.length));
    mPendingInsert = {};
}

void Inkwell::QueueAnnouncement() {
    if (mAnnouncementQueued) return;
    mAnnouncementQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mAnnouncementQueued = false;
            AnnounceEdits();
        },
        Qt::QueuedConnection);
}

void Inkwell::AnnounceEdits() {
    CompletePendingInsert();
    if (!mUnannouncedEdits) return;
    mUnannouncedEdits = false;
    emit TextChanged();
}

// --- the save point ---

bool Inkwell::MarkSaved(TabView& view, uint64_t editsSaved) {
    if (mView == &view) CompletePendingInsert();
    if (view.EditsRecorded() != editsSaved) return false;
    if (mView == &view && mShownBuffer == view.EditorBuffer()) {
        Send(Sci::SCI_SETSAVEPOINT);
        view.SavePointSet();
    } else {
        view.SetSavePointPending();  // its buffer is not shown, so nothing edits it before then
    }
    return true;
}

bool Inkwell::ShowsSavedText() const {
    return mView && mShownBuffer == mView->EditorBuffer() && mView->SavePointIsSaved() &&
           Send(Sci::SCI_GETMODIFY) == 0;
}

// --- the Errors pane ---

void Inkwell::SetViewFlag(bool open) {
    OpenErrorsPane(open);
}

void Inkwell::OpenErrorsPane(bool open) {
    mViewFlag = open;
    mErrorsButton->setChecked(open);
    if (open) {
        QString caption = QStringLiteral("Errors");
        TextBlock content;
        emit ContentRequested(caption, content);
        // The Errors report comes through ShowErrorReport, whole and uncopied; anything else as text.
        if (content.Size() > 0) mErrors->ShowHtml(content.Text());
    }
    const bool wasHidden = mErrors->isHidden();
    if (!open && !wasHidden) mErrorsWidth = mSplitter->sizes().value(1);
    mErrors->setVisible(open);
    // A pane that closes with the focus in it would pass it on to whatever comes next, not the text.
    if (!open) mEditor->setFocus();
    if (!open && !wasHidden) emit ErrorsPaneClosed();
    if (open && wasHidden) {
        // The width the user gave it before, or a quarter of the editor's.
        const int width = mSplitter->width() - mSplitter->handleWidth();
        const int pane = mErrorsWidth > 0 ? std::min(mErrorsWidth, width - width / 8) : width / 4;
        mSplitter->setSizes({width - pane, pane});
    }
}

int Inkwell::ErrorsPaneWidth() const {
    return mErrors->isHidden() ? mErrorsWidth : mSplitter->sizes().value(1);
}

void Inkwell::ShowErrorReport(const std::vector<std::shared_ptr<const std::string>>& pieces, bool allNew) {
    mErrors->Show(pieces, allNew);
}

void Inkwell::AddNewErrorRows(std::shared_ptr<const std::string> rows) {
    mErrors->Append(std::move(rows));
}

void Inkwell::ErrorLinkClicked(const QString& href) {
    const LinkTarget target = TargetOfLink(href);
    if (!target.valid) return;
    if (!target.file.isEmpty())
        emit ErrorFileLinkClicked(target.file, target.line);
    else if (target.line > 0)
        GotoLine(target.line);
}

// --- search and moving ---

void Inkwell::SetSearchText(const QString& text) {
    mSearchText = text;
}

bool Inkwell::FindNext() {
    if (mSearchText.isEmpty()) return false;
    bool cancelled = false;
    const auto [found, end] =
        mSearch->FindSliced(mSearchText, false, Send(Sci::SCI_GETSELECTIONEND), cancelled);
    if (cancelled) return false;  // the user stopped it: the caret stays, nothing to report
    if (found < 0) {
        mPlatform.MsgBox(this, QStringLiteral("Cannot find \"%1\".").arg(mSearchText), MsgButtons::OK,
                         MsgIcon::Information, Platform::AppTitle());
        return false;
    }
    Send(Sci::SCI_SETSEL, found, end);
    Send(Sci::SCI_SCROLLCARET);
    return true;
}

void Inkwell::ShowReplaceBar() {
    const QString selected = SelectedLineText();
    mReplaceBar->Open(selected.isEmpty() ? mSearchText : selected);
}

QString Inkwell::SelectedLineText() const {
    // A longer selection is what a Replace All "In selection" works on, not a text to look for.
    constexpr long kLongest = 1000;
    const long start = Send(Sci::SCI_GETSELECTIONSTART);
    const long end = Send(Sci::SCI_GETSELECTIONEND);
    if (start == end || end - start > kLongest ||
        Send(Sci::SCI_LINEFROMPOSITION, start) != Send(Sci::SCI_LINEFROMPOSITION, end))
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(Send(Sci::SCI_GETRANGEPOINTER, start, end - start));
    return QString::fromUtf8(bytes, end - start);
}

void Inkwell::GotoLine(int64_t line) {
    const int64_t lines = Send(Sci::SCI_GETLINECOUNT);
    const long target = static_cast<long>(std::clamp<int64_t>(line, 1, lines) - 1);
    Send(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, target);
    Send(Sci::SCI_GOTOLINE, target);
    mEditor->setFocus();
}

// --- notifications ---

void Inkwell::AppDeactivated() {
    // A list or tip left open would float over whatever window the user went to.
    Send(Sci::SCI_AUTOCCANCEL);
    Send(Sci::SCI_CALLTIPCANCEL);
    ++mDeactivatedCount;
}

void Inkwell::FormClicked() {
    ++mFormClickedCount;
    mEditor->setFocus();
}

// --- dropped files ---

bool Inkwell::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mEditor->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!IsFileDrop(event)) break;
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop:
        if (!IsFileDrop(event)) break;
        DropFiles(static_cast<QDropEvent*>(event));
        return true;
    default:
        break;
    }
    // Dragged text is the editor's own business.
    return QWidget::eventFilter(watched, event);
}

bool Inkwell::IsFileDrop(const QEvent* event) const {
    const QMimeData* data = static_cast<const QDropEvent*>(event)->mimeData();
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void Inkwell::DropFiles(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    emit DataDropped(event->mimeData(), static_cast<int>(event->dropAction()),
                     static_cast<int>(event->buttons()), ShiftState(event->modifiers()), at.x(), at.y());
    event->acceptProposedAction();
}
