// Files handed to the window while something else waits for the user, or for work, in an event loop of
// its own (a question, a progress window): they wait for it to end, then open.
#include "MainWindowFixture.h"

#include "components/launch/LaunchTarget.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

class HandedFiles : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
    }
};

TEST_F(HandedFiles, FilesHandedDuringANestedEventLoopOpenOnceItEnds) {
    LaunchTarget target;
    target.localPath = WriteFile("a.txt", "alpha\n");
    QEventLoop program, question;
    QStringList during;
    bool opened = false;
    // The program's own loop runs a question's loop, during which the files come.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { window->OpenTargets({target}); });
        QTimer::singleShot(300, [&] {
            during = Captions();
            question.quit();
        });
        question.exec();
        opened = QTest::qWaitFor([&] { return Captions() == QStringList{"a.txt"}; }, 3000);
        program.quit();
    });
    program.exec();
    EXPECT_EQ(during, QStringList{QString()});  // the empty tab Penwick starts with
    EXPECT_TRUE(opened) << Captions().join(", ").toStdString();
}

// A file open already, as one brought back with its unsaved text, is shown rather than opened again.
TEST_F(HandedFiles, AFileOpenAlreadyIsShownNotOpenedTwice) {
    LaunchTarget a, b;
    a.localPath = WriteFile("a.txt", "alpha\n");
    b.localPath = WriteFile("b.txt", "beta\n");
    window->OpenTargets({a, b});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Captions() == QStringList{"a.txt", "b.txt"};
        },
        3000))
        << Captions().join(", ").toStdString();
    window->OpenTargets({a});
    QTest::qWait(50);
    EXPECT_EQ(Captions(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(window->CurrentTab(), 1);
}
