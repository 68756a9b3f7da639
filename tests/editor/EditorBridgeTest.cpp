// The editor and a tab's TextBlock hold two copies of the user's text: the view records the edits the
// editor reports and replays them on the block. One seeded run of a few hundred edits of every kind a user
// makes (typing, Enter, deleting, replacing a selection, cutting, pasting, undo, redo, switching tabs),
// in text of multi-byte characters and all three line breaks, checks after every step that the two copies
// agree byte for byte, that each tab's block holds what its editor buffer held, and that Save writes
// exactly those bytes. PENWICK_BRIDGE_SEED runs it with another seed; a failure names the seed and step.
#include "MainWindowFixture.h"

#include "components/editor/Inkwell.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <Qsci/qsciscintilla.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
using Sci = QsciScintillaBase;

constexpr uint32_t kDefaultSeed = 20261215;
constexpr int kSteps = 400;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

uint32_t Seed() {
    bool given = false;
    const uint32_t seed = qEnvironmentVariable("PENWICK_BRIDGE_SEED").toUInt(&given);
    return given ? seed : kDefaultSeed;
}

// What edits are made of: ASCII, characters of two, three and four bytes, and every kind of line break.
const std::array<const char*, 12> kPieces = {
    "a",  "Zq",   " ",  "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E",
    "\n", "\r\n", "\r", "\t",       "x\r\ny\rz\n",  "\xC3\xA9\r\xE2\x82\xAC\n"};

class EditorBridge : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Start();
        // Two files in UTF-8 with every line break, the first with a byte-order mark.
        paths[0] = WriteFile("one.txt", std::string(kBom) +
                                            "caf\xC3\xA9\r\nprix 5\xE2\x82\xAC\nclef \xF0\x9D\x84\x9E\rend");
        paths[1] = WriteFile("two.php", "<?php\n// \xE2\x82\xAC\r\necho 'x';\r\r\n");
        while (window->TabCount() < 2)
            window->Commands().Run("new-tab");
        for (int32_t n : {1, 2}) {
            GiveTabFile(n, paths[n - 1]);
            saved[n - 1] = Text(n);
            mirror[n - 1] = saved[n - 1];
        }
    }

    QsciScintilla* Editor() const { return window->Inkwell1()->Editor(); }
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const {
        return Editor()->SendScintilla(message, wParam, lParam);
    }
    std::string EditorText() const {
        const long length = Send(Sci::SCI_GETLENGTH);
        return {reinterpret_cast<const char*>(Send(Sci::SCI_GETCHARACTERPOINTER)),
                static_cast<size_t>(length)};
    }
    std::string Text(int32_t n) { return window->Tabs().Document(n).Text()->Content().Text(); }
    int32_t Current() const { return window->CurrentTab(); }

    size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random); }
    bool OneIn(size_t n) { return Below(n) == 0; }
    // A caret position at the start of a character and never between the halves of a CRLF.
    long SomePosition() {
        const long position = static_cast<long>(Below(static_cast<size_t>(Send(Sci::SCI_GETLENGTH)) + 1));
        return Send(Sci::SCI_POSITIONBEFORE, Send(Sci::SCI_POSITIONAFTER, position));
    }
    std::string SomeText() {
        std::string text;
        for (size_t pieces = 1 + Below(3); pieces > 0; --pieces)
            text += kPieces[Below(kPieces.size())];
        return text;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Editor(), key, modifiers);
    }

    // The command by its Ctrl key, as typed, or by the editor's call, as a menu or toolbar gives it.
    std::string KeyOrCall(Qt::Key key, unsigned int message, const std::string& name) {
        if (OneIn(2)) {
            Key(key, Qt::ControlModifier);
            return name + " by Ctrl+" + QKeySequence(key).toString().toStdString();
        }
        Send(message);
        return name + " by call";
    }

    // One step of the run, chosen at random; answers what it did, for the failure message.
    std::string Step() {
        const std::string text = SomeText();
        switch (Below(14)) {
        case 0: {
            // Typed: each character arrives as the key event a keyboard sends, however many bytes it is.
            for (char32_t c : QString::fromStdString(text).toUcs4()) {
                if (c == '\r' || c == '\n')
                    Key(Qt::Key_Return);
                else if (c == '\t')
                    Key(Qt::Key_Tab);
                else
                    QTest::sendKeyEvent(QTest::Click, Editor(), Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                        Qt::NoModifier);
            }
            return "type " + Escaped(text);
        }
        case 1:
            QTest::keyClicks(Editor(), QStringLiteral("ab"));
            return "type ab";
        case 2:
            Key(Qt::Key_Return);
            return "Enter";
        case 3:
            Key(OneIn(2) ? Qt::Key_Backspace : Qt::Key_Delete);
            return "Backspace or Delete";
        case 4:
            Send(Sci::SCI_GOTOPOS, SomePosition());
            return "caret moved";
        case 5:
            Send(Sci::SCI_SETSEL, SomePosition(), SomePosition());
            return "selection";
        case 6:
            Key(OneIn(2) ? Qt::Key_Right : Qt::Key_Left, Qt::ShiftModifier);
            return "selection extended";
        case 7:
            // The text a drop or another program puts in, raw: its line breaks stay as they are.
            Send(Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>(text.c_str()));
            return "selection replaced by " + Escaped(text);
        case 8:
            QApplication::clipboard()->setText(QString::fromStdString(text));
            Key(Qt::Key_V, Qt::ControlModifier);
            return "Ctrl+V of " + Escaped(text);
        case 9:
            Key(Qt::Key_X, Qt::ControlModifier);
            return "Ctrl+X";
        case 10:
            return KeyOrCall(Qt::Key_Z, Sci::SCI_UNDO, "undo");
        case 11:
            return KeyOrCall(Qt::Key_Y, Sci::SCI_REDO, "redo");
        case 12:
            return SwitchTab();
        default:
            return Save();
        }
    }

    std::string SwitchTab() {
        const int32_t left = Current();
        const bool editFirst = OneIn(2);
        if (editFirst) {
            // An edit made through the editor's own calls is announced when control returns to the event
            // loop; the switch comes before that.
            const std::string text = SomeText();
            Send(Sci::SCI_REPLACESEL, 0, reinterpret_cast<long>(text.c_str()));
        }
        mirror[left - 1] = EditorText();
        if (OneIn(2))
            ClickTab(3 - left);
        else
            Key(Qt::Key_Tab, Qt::ControlModifier);
        return std::string(editFirst ? "edit, then at once " : "") + "switch from tab " +
               std::to_string(left);
    }

    std::string Save() {
        window->Commands().Run("save");
        QCoreApplication::processEvents();
        const int32_t n = Current();
        saved[n - 1] = Text(n);
        const std::string expected = (n == 1 ? std::string(kBom) : std::string()) + EditorText();
        EXPECT_EQ(ReadFile(paths[n - 1]), expected) << "Save of tab " << n << " wrote other bytes";
        EXPECT_FALSE(window->Tabs().Document(n).IsChanged())
            << "tab " << n << " still marked changed after Save";
        return "Save of tab " + std::to_string(n);
    }

    // After every step: the shown text is the current tab's block; every tab's block is what its editor
    // buffer held when it was last shown; a tab whose text differs from its file is marked changed.
    void CheckAgreement() {
        ASSERT_EQ(window->TabCount(), 2);
        const int32_t n = Current();
        ASSERT_TRUE(n == 1 || n == 2) << "current tab " << n;
        mirror[n - 1] = EditorText();
        ASSERT_EQ(Escaped(Text(n)), Escaped(mirror[n - 1])) << "tab " << n << ": block and editor differ";
        for (int32_t t : {1, 2}) {
            // The edit-just-before-a-switch check: a tab left straight after an edit fails here when the
            // edit was announced while the switch was under way and so dropped; its block then misses
            // the edit and its changed dot stays off.
            ASSERT_EQ(Escaped(Text(t)), Escaped(mirror[t - 1]))
                << "tab " << t << ": block misses edits its editor buffer holds (edit just before a switch)";
            if (Text(t) != saved[t - 1]) {
                ASSERT_TRUE(window->Tabs().Document(t).IsChanged())
                    << "tab " << t << ": changed text not marked changed (edit just before a switch)";
            }
        }
    }

    static std::string Escaped(const std::string& bytes) {
        std::string out;
        for (char c : bytes)
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
        return out;
    }

    std::mt19937 random;
    std::array<std::string, 2> paths;
    std::array<std::string, 2> saved;   // each tab's text as last written to its file
    std::array<std::string, 2> mirror;  // each tab's editor text when it was last shown
};

TEST_F(EditorBridge, EditorAndTabBlockAgreeByteForByteThroughRandomEdits) {
    const uint32_t seed = Seed();
    random.seed(seed);
    std::string last = "start";
    for (int step = 1; step <= kSteps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (PENWICK_BRIDGE_SEED=" + std::to_string(seed) +
                     " repeats it), step " + std::to_string(step) + ", after " + last);
        const std::string done = Step();
        QCoreApplication::processEvents();
        SCOPED_TRACE("step " + std::to_string(step) + " was: " + done);
        CheckAgreement();
        if (HasFatalFailure() || HasNonfatalFailure()) return;
        last = done;
    }
    // A last save of each tab writes exactly what the editor shows.
    for (int32_t n : {1, 2}) {
        window->SwitchToTab(n);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", final save of tab " + std::to_string(n));
        Save();
    }
}

}  // namespace
