/*
 * Builds a fixed-size dialog from absolute positions in twips, which Px turns into pixels for this
 * widget. The constructor creates the labels and the button first and calls Form_Load last,
 * because that writes the title and version into labels that must already exist.
 */
#include "app/frmAbout.h"

#include "app/AppIcon.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Px(6720), Px(4455));
    QFont font(QStringLiteral("MS Sans Serif"), 12);
    // The dialog is the parent of each control, so Qt deletes them with it.
    picIcon = new QLabel(this);
    picIcon->setGeometry(Px(240), Px(240), Px(480), Px(480));
    picIcon->setPixmap(AppIcon::Pixmap(Px(480)));
    lblTitle = new QLabel(this);
    lblTitle->setGeometry(Px(1080), Px(240), Px(3885), Px(480));
    lblVersion = new QLabel(this);
    lblVersion->setGeometry(Px(1080), Px(1200), Px(3885), Px(345));
    lblDescription = new QLabel(
        QStringLiteral("This is a text editor.  It works for both local and ftp internet files."), this);
    lblDescription->setGeometry(Px(1080), Px(2160), Px(3885), Px(1410));
    lblDescription->setWordWrap(true);
    for (QLabel* label : {lblTitle, lblVersion, lblDescription}) {
        label->setFont(font);
        // Plain text keeps Qt from detecting and rendering markup in a label's text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    lblTitle->setStyleSheet(QStringLiteral("color: black"));
    lblDescription->setStyleSheet(QStringLiteral("color: black"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(Px(5280), Px(3840), Px(1260), Px(465));
    cmdOK->setDefault(true);  // Enter presses it; Escape rejects the dialog, which closes it the same way
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    Form_Load();
}

// Each arg fills the lowest-numbered marker left, so their order matters: 2, 0 and 1 give "Version
// 2.0.1".
QString frmAbout::VersionText() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(PENWICK_VERSION_MAJOR)
        .arg(PENWICK_VERSION_MINOR)
        .arg(PENWICK_VERSION_PATCH);
}

// move sets the top-left corner, hence the subtraction of the dialog's own centre; without a
// screen it stays where it is.
void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that opened it.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void frmAbout::Form_Load() {
    setWindowTitle(QStringLiteral("About ") + Platform::AppTitle());
    lblVersion->setText(VersionText());
    lblTitle->setText(Platform::AppTitle());
}
