// The real message box: its title is shown whole, beside the icon and buttons of the title bar.
#include "WhenShown.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(MessageBoxTitle, ASmallBoxIsWideEnoughForItsTitle) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Icon, iconify, maximize and close: at least 20 pixels each.
    constexpr int titleBarButtons = 4 * 20;
    QtPlatform platform;
    for (const QString& title : {Platform::AppTitle(), QStringLiteral("Update Changes?")}) {
        SCOPED_TRACE(title.toStdString());
        int width = 0;
        WhenShown(QString(), [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_TRUE(box);
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        platform.MsgBox(nullptr, QStringLiteral("Saved."), MsgButtons::OK, MsgIcon::None, title);
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + titleBarButtons);
    }
    int width = 0;
    WhenShown(QString(), [&](QDialog* dialog) {
        width = dialog->width();
        dialog->reject();
    });
    platform.AskChoice(nullptr, QStringLiteral("Which?"), Platform::AppTitle(), {QStringLiteral("A")});
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(Platform::AppTitle()) + titleBarButtons);
}
