/*
 * Drives a strip of tab buttons with simulated mouse, wheel and key input and compares its
 * captions, markers, rectangles and signals with a host played by the fixture. The host's lists
 * are the source: Open adds records and buttons, then Refresh makes the strip ask for each caption
 * and marker through signals whose reference arguments the handlers fill in. Tabs count from 1 and
 * the lists from 0, hence the tab - 1 in the handlers. A click only asks for a selection, which
 * SetSelectedTab then makes, while a close request also changes the strip, whatever the host does
 * in its handler.
 */
#include "components/editor/Tabs.h"

#include "HostileNames.h"
#include "ShownText.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure messages: a list of captions rather than bytes.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
// A host as the main window is one: it owns the captions and markers and answers the strip's questions;
// on a close request it drops its document.
class TabsTest : public testing::Test {
protected:
    void SetUp() override {
        // The answer comes back through the reference, so the handler must run before the emit
        // returns, which a direct connection ensures. value() gives an empty string for a tab
        // without a record, so a question asked while the lists and the strip differ does no harm.
        QObject::connect(
            &tabs, &Tabs::TabCaptionNeeded, &tabs,
            [this](int tab, QString& c) { c = captions.value(tab - 1); }, Qt::DirectConnection);
        // The flag travels as a number: -1 for modified, 0 for not.
        QObject::connect(
            &tabs, &Tabs::TabModifiedQuery, &tabs,
            [this](int tab, int16_t& m) { m = modified.value(tab - 1) ? -1 : 0; }, Qt::DirectConnection);
        QObject::connect(&tabs, &Tabs::TabSelected, &tabs, [this](int tab) { selected.push_back(tab); });
        // The request is recorded before the reaction runs, since onClose may call back into the
        // strip.
        QObject::connect(&tabs, &Tabs::TabCloseRequested, &tabs, [this](int tab) {
            closed.push_back(tab);
            onClose(tab);
        });
        // The fixed size matters to the tests that click at plain coordinates: x = 590 is near the
        // right end and y = 12 is half the height.
        tabs.resize(600, 25);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    // Appends to what is there and numbers the pages from 1 again, so a test that calls it
    // repeatedly clears the lists and buttons first. The strip is refreshed once, when all the
    // records exist.
    void Open(int count) {
        for (int i = 1; i <= count; ++i) {
            captions << QString("page%1.php").arg(i);
            modified << false;
            tabs.AddTabButton();
        }
        tabs.Refresh();
    }

    QStringList Shown() const {
        QStringList shown;
        for (int tab = 1; tab <= tabs.TabButtonCount(); ++tab)
            shown << tabs.Caption(tab);
        return shown;
    }

    // Both lists lose the same entry, or the markers would slide on to other tabs.
    void DropRecord(int tab) {
        captions.removeAt(tab - 1);
        modified.removeAt(tab - 1);
    }

    QStringList captions;
    QList<bool> modified;
    // What the host does on a close request. A test may put another reaction here; the next test
    // starts with this one again, as each has its own fixture.
    std::function<void(int)> onClose = [this](int tab) { DropRecord(tab); };
    std::vector<int> selected;
    std::vector<int> closed;
    // Declared last and so destroyed first, while the lists and onClose that its handlers use
    // still exist.
    Tabs tabs;
};

TEST_F(TabsTest, CaptionsAndMarkersComeFromTheHostOnRefresh) {
    Open(3);
    EXPECT_EQ(Shown(), captions);
    EXPECT_FALSE(tabs.Marker(2));

    captions[1] = "renamed.css";
    modified[2] = true;                       // a marker alone, its caption unchanged
    EXPECT_EQ(tabs.Caption(2), "page2.php");  // nothing changes until the host asks for it
    tabs.Refresh();
    EXPECT_EQ(Shown(), captions);
    EXPECT_FALSE(tabs.Marker(2));
    EXPECT_TRUE(tabs.Marker(3));

    // Sets a marker directly, without a Refresh: the host's own record for tab 1 still says
    // unmodified.
    tabs.SetTabModified(1, true);
    tabs.SetTabModified(2, false);
    EXPECT_TRUE(tabs.Marker(1));
    EXPECT_FALSE(tabs.Marker(2));
}

TEST_F(TabsTest, ButtonsFollowTheirCaptionsInOrderButLongOnesAreCut) {
    Open(3);
    captions[0] = "a.js";
    captions[1] = QString("very_long_file_name_").repeated(10) + ".php";
    tabs.Refresh();
    const QRect first = tabs.ButtonRect(1), second = tabs.ButtonRect(2), third = tabs.ButtonRect(3);
    EXPECT_GE(first.width(), 60);  // a short caption still makes a button easy to hit
    // QRect::right() is the last pixel inside, so right() + 1 means that the buttons touch without
    // gap or overlap.
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_EQ(third.left(), second.right() + 1);
    // The caption has 10 * 20 + 4 = 204 characters, far more than fit in this width.
    EXPECT_LT(second.width(), 260);
    EXPECT_EQ(tabs.Caption(2), captions[1]);  // cut when painted only
    for (int tab = 1; tab <= 3; ++tab) {
        const QRect close = tabs.CloseRect(tab);
        EXPECT_TRUE(tabs.ButtonRect(tab).contains(close)) << tab;
        EXPECT_GT(close.left(), tabs.ButtonRect(tab).center().x()) << tab;
    }
}

// A caption cut short shows whole in the tip, as the text it is: a server's file name may look like markup.
TEST_F(TabsTest, ACutCaptionsTipShowsAHostileNameAsItIs) {
    Open(2);
    for (const QString& name : kHostileNames) {
        captions[0] = QString("folder/").repeated(20) + name;
        tabs.Refresh();
        ASSERT_NE(tabs.ButtonRect(1).width(), 0);
        // Going to the other button first makes the next move a real change of button, so the tip
        // is worked out again for each name.
        QTest::mouseMove(&tabs, tabs.ButtonRect(2).center());
        QTest::mouseMove(&tabs, tabs.ButtonRect(1).center());
        EXPECT_EQ(ShownText(tabs.toolTip()), captions[0]) << name.toStdString();
    }
}

TEST_F(TabsTest, ClickingAButtonAsksTheHostToSelectIt) {
    Open(3);
    tabs.SetSelectedTab(1);
    // Tab 1 is clicked last although it is the selected one all along: a click on it is reported
    // like the others.
    for (int tab : {2, 3, 1})
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(tab).center());
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(590, 12));  // empty strip
    EXPECT_EQ(selected, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(tabs.SelectedTab(), 1);  // the host decides
}

TEST_F(TabsTest, ClosingRemovesExactlyThatButton) {
    struct Case {
        int tab;
        Qt::MouseButton button;
        int selectedAfter;  // the same document keeps its highlight under its new number
    };
    // Five tabs are open and the third is selected. Closing 2 moves it down to 2, closing 3 itself
    // leaves no selection, which is 0, and closing 4 leaves it at 3.
    const Case cases[] = {
        {2, Qt::LeftButton, 2},   {3, Qt::LeftButton, 0},   {4, Qt::LeftButton, 3},
        {2, Qt::MiddleButton, 2}, {3, Qt::MiddleButton, 0}, {4, Qt::MiddleButton, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " button " << c.button);
        captions.clear();
        modified.clear();
        closed.clear();
        selected.clear();
        // The strip is shared by the cases, so it is emptied from the front. The host's lists are
        // already empty here, and captions asked for meanwhile come back as empty strings.
        while (tabs.TabButtonCount() > 0)
            tabs.RemoveTabButton(1, false);
        Open(5);
        tabs.SetSelectedTab(3);
        QStringList expected = captions;
        expected.removeAt(c.tab - 1);

        // A left click closes only on the close button, a middle click anywhere on the tab.
        const QPoint at =
            c.button == Qt::LeftButton ? tabs.CloseRect(c.tab).center() : tabs.ButtonRect(c.tab).center();
        QTest::mouseClick(&tabs, c.button, {}, at);

        EXPECT_EQ(closed, std::vector<int>{c.tab});
        // Closing a tab must not also ask the host to select it.
        EXPECT_TRUE(selected.empty());
        EXPECT_EQ(tabs.TabButtonCount(), 4);
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(tabs.SelectedTab(), c.selectedAfter);
        tabs.Refresh();  // the host's answers agree with what the strip kept
        EXPECT_EQ(Shown(), expected);
    }
}

TEST_F(TabsTest, CloseNeedsPressAndReleaseOnTheSameCloseButton) {
    Open(3);
    // Three pairs that must not close: from one close button to another, from a close button to
    // the left part of the same tab, and a middle press on one tab released on the next.
    QTest::mousePress(&tabs, Qt::LeftButton, {}, tabs.CloseRect(1).center());
    QTest::mouseRelease(&tabs, Qt::LeftButton, {}, tabs.CloseRect(2).center());
    QTest::mousePress(&tabs, Qt::LeftButton, {}, tabs.CloseRect(3).center());
    QTest::mouseRelease(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(3).topLeft() + QPoint(5, 12));
    QTest::mousePress(&tabs, Qt::MiddleButton, {}, tabs.ButtonRect(1).center());
    QTest::mouseRelease(&tabs, Qt::MiddleButton, {}, tabs.ButtonRect(2).center());
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(tabs.TabButtonCount(), 3);
}

// Whatever the host does while answering a close, the strip ends with the host's tabs, in order.
TEST_F(TabsTest, StripAgreesWithTheHostAfterAClose) {
    struct Case {
        const char* name;
        std::function<void(int)> react;
        QStringList after;
    };
    // In all, one button may go for tab 2. A host that refreshes or removes the button itself must
    // not cost a second one, so three remain. In the last case the host keeps its four records and
    // adds a button to make up for the one taken, so four buttons must show the captions asked for
    // anew.
    const Case cases[] = {
        {"drops its record", [this](int tab) { DropRecord(tab); }, {"page1.php", "page3.php", "page4.php"}},
        {"drops it and refreshes at once",
         [this](int tab) {
             DropRecord(tab);
             tabs.Refresh();
         },
         {"page1.php", "page3.php", "page4.php"}},
        {"removes the button itself",
         [this](int tab) {
             DropRecord(tab);
             tabs.RemoveTabButton(tab, true);
         },
         {"page1.php", "page3.php", "page4.php"}},
        {"keeps the tab and adds a button back",
         [this](int) {
             tabs.AddTabButton();
             tabs.Refresh();
         },
         {"page1.php", "page2.php", "page3.php", "page4.php"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captions.clear();
        modified.clear();
        closed.clear();
        while (tabs.TabButtonCount() > 0)
            tabs.RemoveTabButton(1, false);
        Open(4);
        onClose = c.react;
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.CloseRect(2).center());
        EXPECT_EQ(closed, std::vector<int>{2});
        EXPECT_EQ(Shown(), c.after);
    }
}

TEST_F(TabsTest, ArrowKeysAskForTheNeighbour) {
    Open(3);
    tabs.setFocus();
    tabs.SetSelectedTab(1);
    QTest::keyClick(&tabs, Qt::Key_Left);  // nothing before the first
    QTest::keyClick(&tabs, Qt::Key_Right);
    tabs.SetSelectedTab(3);
    QTest::keyClick(&tabs, Qt::Key_Right);  // nothing after the last
    QTest::keyClick(&tabs, Qt::Key_Left);
    // The keys at the two ends ask for nothing, and SetSelectedTab reports nothing itself. What
    // remains is Right from 1 and Left from 3, both asking for 2.
    EXPECT_EQ(selected, (std::vector<int>{2, 2}));
}

TEST_F(TabsTest, SelectedButtonIsPaintedInTheTabColourUnderTheAccent) {
    Open(3);
    // Colours are numbers with red in the lowest byte, then green, then blue, so 200 alone is a
    // pure red.
    const int32_t lavender = 0xe6 + 0xe1 * 256 + 0xf4 * 65536;
    const int32_t red = 200;
    tabs.SetTabColor(lavender);
    tabs.SetTabAccentColor(red);
    tabs.SetSelectedTab(2);
    const QImage image = tabs.grab().toImage();
    const QRect selectedRect = tabs.ButtonRect(2), other = tabs.ButtonRect(1);
    // Row 1 lies in the accent line at the top and row 12 in the body of the button. Three pixels
    // from the left edge keeps clear of the caption.
    EXPECT_EQ(image.pixelColor(selectedRect.left() + 3, 1), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(selectedRect.left() + 3, 12), QColor(0xe6, 0xe1, 0xf4));
    EXPECT_NE(image.pixelColor(other.left() + 3, 1), QColor(200, 0, 0));
    EXPECT_NE(image.pixelColor(other.left() + 3, 12), QColor(0xe6, 0xe1, 0xf4));

    // -1 takes the set colour away, and the button falls back to the palette's base colour.
    tabs.SetTabColor(-1);
    EXPECT_EQ(tabs.grab().toImage().pixelColor(selectedRect.left() + 3, 12),
              tabs.palette().color(QPalette::Base));
}

// With buttons at least 60 pixels wide, 200 tabs need 12000 pixels or more in a strip of 600, so
// most are always out of sight.
class ManyTabsTest : public TabsTest {
protected:
    void SetUp() override {
        TabsTest::SetUp();
        Open(200);
    }
    // A button scrolled out of sight has an empty rectangle, so that is ruled out before asking
    // whether the strip contains it.
    bool InSight(int tab) const {
        const QRect r = tabs.ButtonRect(tab);
        return !r.isEmpty() && tabs.rect().contains(r);
    }
    // Qt counts 120 units for one wheel notch. Positive notches scroll towards the first tab,
    // negative ones towards the last. sendEvent handles the event before it returns, so positions
    // can be read right after.
    void Wheel(int notches) {
        const QPointF at(100, 12);
        QWheelEvent event(at, tabs.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&tabs, &event);
    }
};

TEST_F(ManyTabsTest, SelectingAFarTabScrollsItIntoSightAndItCanBeClicked) {
    tabs.SetSelectedTab(200);
    EXPECT_TRUE(InSight(200));
    EXPECT_TRUE(tabs.ButtonRect(1).isEmpty());
    EXPECT_FALSE(tabs.CloseRect(200).isEmpty());
    // The click has to be matched against the scrolled positions; unscrolled ones would report
    // another tab or none.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.ButtonRect(200).center());
    EXPECT_EQ(selected, std::vector<int>{200});

    tabs.SetSelectedTab(1);
    EXPECT_TRUE(InSight(1));
    EXPECT_TRUE(tabs.ButtonRect(200).isEmpty());
    tabs.SetSelectedTab(100);
    EXPECT_TRUE(InSight(100));
}

TEST_F(ManyTabsTest, WheelAndArrowsScrollAndStopAtTheEnds) {
    tabs.SetSelectedTab(1);
    const int start = tabs.ButtonRect(2).left();
    Wheel(-1);
    EXPECT_LT(tabs.ButtonRect(2).left(), start);
    // Fifty notches back after one forward would overshoot by far if the strip did not stop at its
    // start.
    Wheel(+50);
    EXPECT_EQ(tabs.ButtonRect(2).left(), start);  // not past the first button

    // The arrows sit at the right end, beyond the last button in sight.
    const int right = tabs.width() - 5;
    const int left = tabs.width() - 20;
    const int before = tabs.ButtonRect(1).width();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(right, 12));
    // Scrolling right pushes the first button out over the left edge, so what is left of it gets
    // narrower. One click on the left arrow brings back the full width.
    EXPECT_LT(tabs.ButtonRect(1).width(), before);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(left, 12));
    EXPECT_EQ(tabs.ButtonRect(1).width(), before);
    // The arrows lie over the strip, and a click on them must not select a tab.
    EXPECT_TRUE(selected.empty());

    Wheel(-10000);
    EXPECT_TRUE(InSight(200));
    // However far the wheel turns, scrolling stops with the last button whole and inside the
    // strip.
    EXPECT_LE(tabs.ButtonRect(200).right(), tabs.width() - 1);
}

}  // namespace
