// A whole error_log in the real message box: a long log scrolls inside a box that stays on the screen,
// while a short message keeps the ordinary box.
#include "WhenShown.h"
#include "platform/QtPlatform.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>

TEST(PhpErrorsLogBox, ALongLogScrollsInABoxThatStaysOnTheScreen) {
    QString log;
    for (int n = 1; n <= 3000; ++n)
        log += QStringLiteral("[15-Dec-2024 05:00:00 UTC] PHP Warning:  Undefined variable $row%1 in "
                              "/home/site/public_html/<b>index.php</b> on line %1\n")
                   .arg(n);
    QtPlatform platform;
    bool seen = false;
    WhenShown(QStringLiteral("ScrollingMessageBox"), [&](QDialog* box) {
        seen = true;
        EXPECT_EQ(box->windowTitle(), Platform::AppTitle());
        EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
        auto* text = box->findChild<QPlainTextEdit*>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toPlainText(), log);  // as plain text, markup and all
        EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        ASSERT_EQ(buttons->buttons().size(), 1);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    // Both are watched for from the start: a long log in the ordinary box would be closed, not hang.
    WhenShown(QString(), [&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("No error_log file exists."));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(platform.MsgBox(nullptr, log, MsgButtons::OK, MsgIcon::None, Platform::AppTitle()),
              MsgAnswer::OK);
    EXPECT_TRUE(seen);

    EXPECT_EQ(platform.MsgBox(nullptr, QStringLiteral("No error_log file exists."), MsgButtons::OK,
                              MsgIcon::None, Platform::AppTitle()),
              MsgAnswer::OK);
}
