/*
 * Gathers the bar's fields and boxes into a SearchQuery, hands it to EditorSearch and puts the
 * SearchResult into words. Buttons and the Return key lead to the same public commands that other
 * code can call. The bar holds no search state beyond its controls: Query reads them afresh for
 * each command, and Report writes the status afterwards.
 */
#include "components/editor/ReplaceBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

// The controls are made without a parent; adding them to the grid in BuildLayout makes them
// children of the bar, which then deletes them. A control left out of the grid would have no
// owner.
ReplaceBar::ReplaceBar(EditorSearch& search, QWidget* parent)
    : QWidget(parent), mSearch(search), mFind(new QLineEdit), mReplacement(new QLineEdit),
      mMatchCase(new QCheckBox(QStringLiteral("Match case"))),
      mWholeWord(new QCheckBox(QStringLiteral("Whole word"))),
      mRegex(new QCheckBox(QStringLiteral("Regular expression"))),
      mInSelection(new QCheckBox(QStringLiteral("In selection"))),
      mFindNext(new QPushButton(QStringLiteral("Find Next"))),
      mReplace(new QPushButton(QStringLiteral("Replace"))),
      mReplaceAll(new QPushButton(QStringLiteral("Replace All"))), mClose(new QToolButton),
      mStatus(new QLabel) {
    BuildLayout();
    Connect();
    hide();
}

void ReplaceBar::BuildLayout() {
    mFind->setPlaceholderText(QStringLiteral("Find"));
    mFind->setAccessibleName(QStringLiteral("Find"));
    mFind->setClearButtonEnabled(true);
    mReplacement->setPlaceholderText(QStringLiteral("Replace"));
    mReplacement->setAccessibleName(QStringLiteral("Replace"));
    mReplacement->setClearButtonEnabled(true);
    for (QLineEdit* field : {mFind, mReplacement})
        field->setMinimumWidth(150);
    mInSelection->setToolTip(QStringLiteral("Replace All replaces only within the selected text"));
    mClose->setText(QStringLiteral("\u00D7"));
    mClose->setAutoRaise(true);
    mClose->setToolTip(QStringLiteral("Close (Escape)"));

    // Two rows: each field with its own buttons beside it, then the options, the status and the close box.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(mFind, 0, 0);
    grid->addWidget(mFindNext, 0, 1);
    grid->addWidget(mMatchCase, 0, 3);
    grid->addWidget(mWholeWord, 0, 4);
    grid->addWidget(mStatus, 0, 5);
    grid->addWidget(mClose, 0, 6, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(mReplacement, 1, 0);
    grid->addWidget(mReplace, 1, 1);
    grid->addWidget(mReplaceAll, 1, 2);
    grid->addWidget(mRegex, 1, 3);
    grid->addWidget(mInSelection, 1, 4);
    // Spare width is shared 3 to 1 between the two text fields and the status; the other columns
    // do not stretch.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(5, 1);

    // The keyboard goes from Find straight to Replace, then through the buttons and options.
    // setTabOrder links widgets of one window, so this has to follow the grid, which gave them
    // their parent.
    QWidget* order[] = {mFind,      mReplacement, mFindNext, mReplace,     mReplaceAll,
                        mMatchCase, mWholeWord,   mRegex,    mInSelection, mClose};
    for (size_t n = 1; n < std::size(order); ++n)
        setTabOrder(order[n - 1], order[n]);
}

void ReplaceBar::Connect() {
    connect(mFind, &QLineEdit::returnPressed, this, &ReplaceBar::FindNext);
    connect(mReplacement, &QLineEdit::returnPressed, this, &ReplaceBar::Replace);
    connect(mFindNext, &QPushButton::clicked, this, &ReplaceBar::FindNext);
    connect(mReplace, &QPushButton::clicked, this, &ReplaceBar::Replace);
    connect(mReplaceAll, &QPushButton::clicked, this, &ReplaceBar::ReplaceAll);
    connect(mClose, &QToolButton::clicked, this, &ReplaceBar::Close);
    // What the status says belongs to the last command: any change of what is asked clears it.
    const auto clear = [this] { mStatus->clear(); };
    // textEdited is sent for the user's typing but not for setText, so Open clears the status
    // itself. A box's toggled is sent for changes made by code too.
    connect(mFind, &QLineEdit::textEdited, this, clear);
    connect(mReplacement, &QLineEdit::textEdited, this, clear);
    for (QCheckBox* box : {mMatchCase, mWholeWord, mRegex, mInSelection})
        connect(box, &QCheckBox::toggled, this, clear);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the bar only while the keyboard is in it or in one of its controls; elsewhere
    // the key keeps its own meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ReplaceBar::Close);
}

void ReplaceBar::Open(const QString& text) {
    // With no text given, the last search stays in the field, ready to run again.
    if (!text.isEmpty()) mFind->setText(text);
    mStatus->clear();
    // Shown before the focus moves, since a hidden field cannot take the keyboard at once.
    show();
    mFind->setFocus(Qt::ShortcutFocusReason);
    mFind->selectAll();
}

void ReplaceBar::Close() {
    // Hidden before the signal, so whoever answers Closed finds the bar already gone.
    hide();
    emit Closed();
}

SearchQuery ReplaceBar::Query() const {
    SearchQuery query;
    query.text = mFind->text();
    query.replacement = mReplacement->text();
    query.matchCase = mMatchCase->isChecked();
    query.wholeWord = mWholeWord->isChecked();
    query.regex = mRegex->isChecked();
    query.inSelection = mInSelection->isChecked();
    return query;
}

QString ReplaceBar::Status() const {
    return mStatus->text();
}

// Runs before the search, so the text is announced whether or not it is then found. Patterns and
// empty text are not announced.
void ReplaceBar::NoteSearch() {
    if (!mRegex->isChecked() && !mFind->text().isEmpty()) emit Searched(mFind->text());
}

void ReplaceBar::FindNext() {
    NoteSearch();
    Report(mSearch.FindNext(Query()), false);
}

void ReplaceBar::Replace() {
    NoteSearch();
    Report(mSearch.Replace(Query()), false);
}

// Unlike the other two commands, this one does not announce its text through Searched.
void ReplaceBar::ReplaceAll() {
    Report(mSearch.ReplaceAll(Query()), true);
}

// all matters only for Found: a Replace All that changed 12 places says "Replaced 12", while a
// single step clears the status.
void ReplaceBar::Report(const SearchResult& result, bool all) {
    using Outcome = SearchResult::Outcome;
    switch (result.outcome) {
    case Outcome::Found:
        mStatus->setText(all ? QStringLiteral("Replaced %1").arg(result.replaced) : QString());
        break;
    case Outcome::NotFound:
        // An empty Find field asked for nothing, so it gets no message.
        mStatus->setText(mFind->text().isEmpty() ? QString() : QStringLiteral("Not found"));
        break;
    case Outcome::BadPattern:
        mStatus->setText(QStringLiteral("Invalid regular expression"));
        break;
    case Outcome::ReadOnly:
        mStatus->setText(QStringLiteral("This text cannot be changed"));
        break;
    case Outcome::Cancelled:
        mStatus->clear();
        break;
    }
}
