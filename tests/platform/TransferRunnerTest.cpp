// Server work on a worker thread: what it raises comes back to the caller, Cancel reaches the work's
// progress, and windows open before the work take no input meanwhile.
#include "platform/TransferRunner.h"
#include "WhenShown.h"
#include "components/base/Failure.h"
#include "components/remote/RemoteSession.h"

#include "HostileNames.h"
#include "ShownText.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

namespace {
// Waits on the worker, a little at a time, for something the window thread does; bounded, so a fault
// ends the test instead of hanging it.
template <class Condition> bool WaitFor(Condition done) {
    // At most 1000 waits of 10 ms, about ten seconds in all.
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asks once more, so a condition met during the last wait still counts. The condition
    // therefore has to bear being called again after it has answered true.
    return done();
}
// Input reaches the progress window as on a real display: addressed to its native window first.
void ClickCancel(QWidget* window) {
    // The click goes to the native window, so the button's centre has to be mapped into the
    // window's coordinates. The window must already be shown, as windowHandle() is null before it
    // has a native window.
    const QPushButton* cancel = window->findChild<QPushButton*>();
    const QPoint centre = cancel->mapTo(window, cancel->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
}

void PressEscape(QWidget* window) {
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
}
}  // namespace

TEST(TransferRunner, RaisesWhatTheWorkRaisedOnTheCallersThread) {
    // Fetch is the form that hands back the work's result.
    EXPECT_EQ(TransferRunner::Fetch(nullptr, "Counting", [](const TransferProgress&) { return 42; }), 42);

    std::thread::id workThread;
    try {
        // The lambda writes workThread on the worker, and the test reads it only after Run has
        // raised, when the work is over.
        TransferRunner::Run(nullptr, "Saving index.php", [&](const TransferProgress&) {
            workThread = std::this_thread::get_id();
            throw Failure("Cannot save /htdocs/index.php on ftp://example.org: the disk is full.");
        });
        ADD_FAILURE() << "nothing raised";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Description(),
                  "Cannot save /htdocs/index.php on ftp://example.org: the disk is full.");
    }
    EXPECT_NE(workThread, std::this_thread::get_id()) << "the work ran on a worker thread";
    // An exception that is not a Failure must arrive with its own type too, not turned into a
    // Failure.
    EXPECT_THROW(TransferRunner::Run(nullptr, "Reading a.php",
                                     [](const TransferProgress&) { throw std::bad_alloc(); }),
                 std::bad_alloc);
}

TEST(TransferRunner, CancelByClickOrEscapeMakesTheProgressAnswerFalse) {
    for (void (*cancel)(QWidget*) : {&ClickCancel, &PressEscape}) {
        QString shownText;
        // Set up before Run, which does not return until the work has ended; the callback acts on
        // the window while Run is waiting.
        WhenProgressShows([&](QWidget* w) {
            for (const QLabel* label : w->findChildren<QLabel*>())
                shownText += label->text();
            // Makes the window the active one before input is sent to it, which matters for the
            // key press.
            w->activateWindow();
            cancel(w);
        });

        bool answeredFalse = false;
        const auto work = [&](const TransferProgress& progress) {
            // Reports the same amount over and over until the answer turns false, because the
            // cancel comes at some unknown moment after the window shows.
            answeredFalse = WaitFor([&] { return !progress(512 * 1024, 2 * 1024 * 1024); });
            // Cancelling only changes what progress answers. Ending is up to the work, which does
            // it by throwing, and that Failure is what Run raises.
            throw Failure("Saving index.php was cancelled.");
        };
        EXPECT_THROW(TransferRunner::Run(nullptr, "Saving index.php to ftp://example.org/htdocs/", work),
                     Failure);
        EXPECT_TRUE(answeredFalse);
        EXPECT_TRUE(shownText.contains("Saving index.php to ftp://example.org/htdocs/"))
            << shownText.toStdString();
        // The two numbers given to progress are the bytes done and the total: 512 * 1024 and 2 *
        // 1024 * 1024.
        EXPECT_TRUE(shownText.contains("512.0 KB of 2.0 MB")) << shownText.toStdString();
    }
}

// The label names a server's file: it shows as the text it is, however much it looks like markup.
TEST(TransferRunner, TheProgressWindowShowsAHostileFileNameAsItIs) {
    for (const QString& name : kHostileNames) {
        const QString label = "Reading ftp://example.org/htdocs/" + name;
        QString shown;
        // Atomic because the window's callback sets it while the worker polls it.
        std::atomic<bool> seen{false};
        WhenProgressShows([&](QWidget* w) {
            for (const QLabel* text : w->findChildren<QLabel*>())
                shown += ShownText(text->text(), text->textFormat());
            seen = true;
        });
        // Keeps the work going until the labels have been read; work that ended at once could be
        // over before the window showed.
        TransferRunner::Run(nullptr, label,
                            [&](const TransferProgress&) { WaitFor([&] { return seen.load(); }); });
        // Only the start is compared, as the texts of all the window's labels are joined in shown.
        EXPECT_TRUE(shown.startsWith(label)) << shown.toStdString();
    }
}

TEST(TransferRunner, WindowsOpenBeforeTheWorkTakeNoInputMeanwhile) {
    QPushButton button("Save");
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    std::atomic<bool> tried{false};
    // A zero timer fires once events are processed, which first happens inside Run, so the click
    // and the key press land while the work is going on.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        // Set after both inputs were sent, so the work cannot end between them.
        tried = true;
    });
    TransferRunner::Run(nullptr, "Saving",
                        [&](const TransferProgress&) { WaitFor([&] { return tried.load(); }); });
    EXPECT_TRUE(tried);
    // Neither the mouse nor the space bar may have pressed the button; checking tried first rules
    // out a count of 0 because nothing was sent.
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "input works again afterwards";
}

TEST(TransferRunner, SizesReadAsBytesKilobytesMegabytes) {
    // Units step at 1024, and all but plain bytes show one decimal: 1023 is still bytes, and 1536
    // / 1024 gives 1.5 KB. In the 5 MB case the extra 102 KB are 102 / 1024 = 0.0996 MB, which
    // rounds to 5.1. The last value needs the ull suffix, since 3 << 30 does not fit a 32-bit int.
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"},
                 {1023, "1023 bytes"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {5 * 1024 * 1024 + 1024 * 102, "5.1 MB"},
                 {3ull << 30, "3.0 GB"}};
    for (const Case& c : cases)
        EXPECT_EQ(TransferRunner::SizeText(c.bytes), c.text) << c.bytes;
}
