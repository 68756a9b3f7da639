#include "platform/QtPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace {
QMessageBox::StandardButtons ToQt(MsgButtons b) {
    switch (b) {
    case MsgButtons::OK:
        return QMessageBox::Ok;
    case MsgButtons::OKCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MsgIcon i) {
    switch (i) {
    case MsgIcon::None:
        return QMessageBox::NoIcon;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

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
}  // namespace

MsgAnswer QtPlatform::MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& title) {
    QMessageBox box(ToQt(icon), title, text, ToQt(buttons), owner);
    // Text from outside (file names, server answers) must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    return FromQt(box.exec());
}

InputAnswer QtPlatform::InputBox(QWidget* owner, const QString& prompt, const QString& title,
                                 const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? InputAnswer{text, true} : InputAnswer{};
}

QString QtPlatform::QtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out.join(QStringLiteral(";;"));
}

QString QtPlatform::FileDialog(QWidget* owner, const FileDialogRequest& request) {
    const QString filters = QtFilter(request.filter);
    const QStringList list = filters.split(QStringLiteral(";;"));
    QString selected = list.value(request.filterIndex - 1);
    if (request.save)
        return QFileDialog::getSaveFileName(owner, request.title, request.fileName, filters, &selected);
    return QFileDialog::getOpenFileName(owner, request.title, request.fileName, filters, &selected);
}

void QtPlatform::SetMousePointer(QWidget* window, MousePointer pointer) {
    if (!window) return;
    if (pointer == MousePointer::Hourglass)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

MousePointer QtPlatform::GetMousePointer(QWidget* window) const {
    return window && window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor
               ? MousePointer::Hourglass
               : MousePointer::Default;
}

void QtPlatform::DoEvents() {
    QApplication::processEvents();
}

void QtPlatform::SetClipboardText(const QString& text) {
    QApplication::clipboard()->setText(text);
}

QString QtPlatform::ClipboardText() const {
    return QApplication::clipboard()->text();
}
