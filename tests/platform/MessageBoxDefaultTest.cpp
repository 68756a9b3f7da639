// The real message box: Enter answers with the default button, which is No where a hasty yes would harm
// (a server whose identity changed), whether the text fits a plain box or needs the scrolling one.
#include "WhenShown.h"
#include "platform/QtPlatform.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(MessageBoxDefault, EnterAnswersYesOrNoAsTheButtonsSay) {
    QtPlatform platform;
    const QString tall = QStringLiteral("A line of the question.\n").repeated(200) + QStringLiteral("Go on?");
    for (const QString& text : {QStringLiteral("Go on?"), tall}) {
        for (const auto& [buttons, expected] :
             {std::pair{MsgButtons::YesNo, MsgAnswer::Yes}, std::pair{MsgButtons::NoYes, MsgAnswer::No}}) {
            SCOPED_TRACE((text == tall ? "tall, " : "short, ") + std::to_string(int(buttons)));
            WhenShown(text == tall ? QStringLiteral("ScrollingMessageBox") : QString(), [](QDialog* dialog) {
                // What Enter presses: the dialog's default button.
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->isDefault()) return button->click();
                ADD_FAILURE() << "no default button";
                dialog->reject();
            });
            EXPECT_EQ(platform.MsgBox(nullptr, text, buttons, MsgIcon::Exclamation, Platform::AppTitle()),
                      expected);
        }
    }
}
