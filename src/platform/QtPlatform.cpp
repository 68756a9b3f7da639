/*
 * Turns the program's button, icon and filter values into Qt's, shows the dialog, and turns the
 * result back. A message is first measured against the owner's screen: text too tall for a plain
 * box goes to a scrolling dialog, the rest to a QMessageBox widened for its title, and both answer
 * Escape alike. Choosing one file runs through the dialog for several, limited to one. The dialogs
 * run their own event loop until closed, so other events are handled before the call returns.
 */
#include "platform/QtPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>
#include <QUrl>

#include <algorithm>

namespace {
// YesNo and NoYes give the same buttons here; the callers must set No as the default for NoYes
// themselves.
QMessageBox::StandardButtons ToQt(MsgButtons b) {
    switch (b) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::NoYes:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::YesCancel:
        return QMessageBox::Yes | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Each icon as the message box names it and as the style draws it.
struct IconKind {
    MsgIcon icon;
    QMessageBox::Icon box;
    // Needed by ScrollingMsgBox, which draws its own picture; a QMessageBox draws one from its box
    // value.
    QStyle::StandardPixmap pixmap;
};
// None must stay first, because KindOf falls back to the first entry. Its pixmap is a placeholder
// that ScrollingMsgBox skips.
constexpr IconKind kIcons[] = {
    {MsgIcon::None, QMessageBox::NoIcon, QStyle::SP_CustomBase},
    {MsgIcon::Information, QMessageBox::Information, QStyle::SP_MessageBoxInformation},
    {MsgIcon::Question, QMessageBox::Question, QStyle::SP_MessageBoxQuestion},
    {MsgIcon::Exclamation, QMessageBox::Warning, QStyle::SP_MessageBoxWarning},
    {MsgIcon::Critical, QMessageBox::Critical, QStyle::SP_MessageBoxCritical},
};

const IconKind& KindOf(MsgIcon i) {
    for (const IconKind& kind : kIcons)
        if (kind.icon == i) return kind;
    return kIcons[0];
}

QMessageBox::Icon ToQt(MsgIcon i) {
    return KindOf(i).box;
}

// Takes the button value as an int so that results of both QMessageBox and QDialogButtonBox fit.
// Anything not listed, Ok included, becomes OK.
MsgAnswer FromQt(int b) {
    switch (b) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    default:
        return MsgAnswer::OK;
    }
}

// What closing the box with Escape or its title bar answers.
MsgAnswer EscapeAnswer(MsgButtons b) {
    // Follows the rule by which QMessageBox finds its own escape button: a sole button, else
    // Cancel, else a single No. The scrolling box thus answers as the plain one does.
    if (b == MsgButtons::OK) return MsgAnswer::OK;
    return b == MsgButtons::YesNo || b == MsgButtons::NoYes ? MsgAnswer::No : MsgAnswer::Cancel;
}

// Beside its title, a window manager's title bar holds the window's icon and its buttons (iconify,
// maximize, close), drawn about the height of the bar each.
constexpr int kTitleBarButtons = 120;

// A message box is as wide as its text needs; one narrower than its title shows the title cut ("K… k").
// Title bars are drawn in about the desktop's font, often bold.
void FitTitle(QMessageBox& box, const QString& title, const QRect& room) {
    // Relies on QMessageBox laying itself out in a grid; with another layout the box simply keeps
    // its own width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = QApplication::font();
    font.setBold(true);
    // A title 150 pixels wide asks for 150 + 120 = 270, but never more than half the screen, so a
    // very long title may still be cut.
    const int width =
        std::min(QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons, room.width() / 2);
    // An empty row below the others, spanning all columns: it has no height, yet its minimum width
    // holds the whole box open. The grid owns the spacer.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

// The area left free by panels on the owner's screen, or on the primary one without an owner. The
// fixed size keeps the later arithmetic working when there is no screen at all.
QRect RoomFor(QWidget* owner) {
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// A message box grows with its text; one taller than half the screen would grow past its edge.
bool TooTallForABox(const QString& text, const QRect& room) {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    // Estimates the width at which the box would wrap its text. On a screen with 1920 x 1040 free,
    // that is min(960, 500) = 500, and text taller than 520 pixels goes to the scrolling box.
    const int width = std::min(room.width() / 2, 500);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
    return needed.height() > room.height() / 2;
}

// The same box, with its text in a pane that scrolls, sized to stay inside the screen.
MsgAnswer ScrollingMsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                          const QString& title, const QRect& room) {
    QDialog box(owner);
    box.setObjectName(QStringLiteral("ScrollingMessageBox"));
    box.setWindowTitle(title);
    auto* layout = new QGridLayout(&box);
    if (icon != MsgIcon::None) {
        auto* picture = new QLabel;
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        picture->setPixmap(box.style()->standardIcon(KindOf(icon).pixmap, nullptr, &box).pixmap(size));
        layout->addWidget(picture, 0, 0, Qt::AlignTop);
    }
    auto* pane = new QPlainTextEdit;  // plain text: never read as markup
    pane->setPlainText(text);
    pane->setReadOnly(true);
    layout->addWidget(pane, 0, 1);
    // The cast works because QMessageBox and QDialogButtonBox give their standard buttons the same
    // values; FromQt depends on this too when it reads the clicked button.
    auto* answers = new QDialogButtonBox(QDialogButtonBox::StandardButtons::fromInt(ToQt(buttons).toInt()));
    layout->addWidget(answers, 1, 0, 1, 2);
    if (buttons == MsgButtons::NoYes) {
        // No gets the focus as well as the default, since a focused button in a dialog takes over
        // the default role.
        answers->button(QDialogButtonBox::No)->setDefault(true);
        answers->button(QDialogButtonBox::No)->setFocus();
    }
    // Stands unless a button is clicked, so Escape and the close box need no handling of their
    // own.
    MsgAnswer answer = EscapeAnswer(buttons);
    QObject::connect(answers, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
        answer = FromQt(answers->standardButton(button));
        // Accepts for No and Cancel too: this only ends exec, whose result is ignored, and the
        // choice travels in answer.
        box.accept();
    });
    // With 1920 x 1040 free this gives 900 x 780.
    box.resize(std::min(room.width() * 3 / 4, 900), room.height() * 3 / 4);
    box.exec();
    return answer;
}
}  // namespace

MsgAnswer QtPlatform::MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title) {
    const QRect room = RoomFor(owner);
    if (TooTallForABox(text, room)) return ScrollingMsgBox(owner, text, buttons, icon, title, room);
    QMessageBox box(ToQt(icon), title, text, ToQt(buttons), owner);
    // Text from outside (file names, server answers) must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    // Qt would otherwise choose the default button itself, and Enter could answer Yes.
    if (buttons == MsgButtons::NoYes) box.setDefaultButton(QMessageBox::No);
    FitTitle(box, title, room);
    return FromQt(box.exec());
}

InputAnswer QtPlatform::InputBox(QWidget* owner, const QString& prompt, const QString& title,
                                 const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
    // The flag tells an accepted empty text from a cancelled box, as both carry an empty string.
    return ok ? InputAnswer{text, true} : InputAnswer{};
}

QString QtPlatform::QtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    // Steps through description and pattern pairs; a last part without a partner is dropped, and
    // an empty filter gives an empty result. "Text (*.txt)|*.txt|All Files (*.*)|*.*" comes out as
    // "Text (*.txt);;All Files (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
        // "All Files (*.*)" names its patterns itself; Qt shows the patterns it filters by.
        QString description = parts[i];
        // Removes just a bracketed group at the very end, so the patterns added next do not appear
        // twice.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
        out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString QtPlatform::FileDialog(QWidget* owner, const FileDialogRequest& request) {
    FileDialogRequest one = request;
    one.multiple = false;
    // On cancel the list is empty and value(0) yields an empty string, where plain indexing would
    // be invalid.
    return FileDialogs(owner, one).value(0);
}

QStringList QtPlatform::FileDialogs(QWidget* owner, const FileDialogRequest& request) {
    const QString filters = QtFilter(request.filter);
    // Split again from the converted text so that the entries match the dialog's own filters
    // exactly, as selectNameFilter needs.
    const QStringList list = filters.split(QStringLiteral(";;"));
    QFileDialog dialog(owner, request.title, QString(), filters);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    // The offered name is a folder to start in ("/srv/site/") or a file in one.
    const QFileInfo offered(request.fileName);
    // A trailing slash marks a folder without asking the disk. An empty name meets neither branch
    // and leaves the start folder to Qt.
    if (request.fileName.endsWith(u'/') || offered.isDir()) {
        dialog.setDirectory(request.fileName);
    } else if (!request.fileName.isEmpty()) {
        dialog.setDirectory(offered.absolutePath());
        // When opening, only the folder of the offered name is used.
        if (request.save) dialog.selectFile(offered.fileName());
    }
    // filterIndex 1 is list entry 0; an index outside the list gives an empty string instead of
    // failing.
    dialog.selectNameFilter(list.value(request.filterIndex - 1));
    // A site's folder is full of names a desktop hides: .htaccess, .user.ini.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet, and takes precedence over multiple.
    dialog.setFileMode(request.save       ? QFileDialog::AnyFile
                       : request.multiple ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

int QtPlatform::AskChoice(QWidget* owner, const QString& text, const QString& title,
                          const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    FitTitle(box, title, RoomFor(owner));
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    // Cancel is deliberately kept out of buttons, so that its index below is -1.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    if (!buttons.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.exec();
    // Compares by button, not by text, so two choices with the same wording still give different
    // indexes.
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

void QtPlatform::SetMousePointer(QWidget* window, MousePointer pointer) {
    if (!window) return;
    if (pointer == MousePointer::Hourglass)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

MousePointer QtPlatform::GetMousePointer(QWidget* window) const {
    // cursor() may report one inherited from a parent; the attribute confirms that this widget has
    // its own.
    return window && window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor
               ? MousePointer::Hourglass
               : MousePointer::Default;
}

void QtPlatform::DoEvents() {
    // Handles waiting user input as well, so other handlers may run before this returns.
    QApplication::processEvents();
}

void QtPlatform::SetClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

QString QtPlatform::ClipboardText() const {
    return QApplication::clipboard()->text();
}

bool QtPlatform::OpenUrl(const QString& url) {
    // True means the desktop took the address, not that the page loaded.
    return QDesktopServices::openUrl(QUrl(url));
}
