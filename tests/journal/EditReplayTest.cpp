#include "components/journal/EditReplay.h"
#include "components/text/TextBlock.h"

#include <gtest/gtest.h>

#include <random>

// Edits as a user makes them (runs of typing, backspaces, jumps to far places, cut selections) replayed
// as pieces must give the text that replaying them on the text gives.
TEST(EditReplayTest, GivesTheTextThatEditingTheTextGives) {
    struct Case {
        const char* name;
        size_t baseLength;
        uint64_t budget;  // a small one puts the pieces under pressure, not past it
    };
    const Case cases[] = {
        {"EmptyBase", 0, 1u << 22}, {"SmallBase", 40, 1u << 22}, {"LargeBase", 100000, 1u << 22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(20261215);
        std::string base;
        for (size_t i = 0; i < c.baseLength; ++i)
            base += static_cast<char>('a' + random() % 26);
        TextBlock expected;
        expected.SetText(base);
        EditReplay replay(base.size(), c.budget);
        size_t at = 0;
        for (int edit = 0; edit < 3000; ++edit) {
            const size_t length = expected.Size();
            const int kind = random() % 10;
            if (kind == 0 || at > length) at = length ? random() % (length + 1) : 0;  // a jump
            if (kind <= 6) {
                const std::string typed(1 + random() % 3, static_cast<char>('A' + random() % 26));
                expected.Insert(at, typed);
                replay.Insert(at, typed);
                at += typed.size();
            } else if (length > 0) {
                const size_t from =
                    kind == 7 && at > 0 ? at - 1 : std::min(at, length - 1);  // backspace, delete
                const size_t count = kind == 9 ? std::min<size_t>(1 + random() % 50, length - from) : 1;
                expected.Erase(from, count);
                replay.Erase(from, count);
                at = from;
            }
            ASSERT_EQ(replay.Length(), expected.Size()) << "edit " << edit;
        }
        EXPECT_FALSE(replay.OverBudget());
        EXPECT_EQ(replay.Assemble(base), expected.Text());
    }
}

TEST(EditReplayTest, EditsInTooManyPlacesRunPastTheBudget) {
    EditReplay replay(1000, 100);
    for (uint64_t position = 0; position < 1000 && !replay.OverBudget(); position += 10)
        replay.Insert(position, "x");
    EXPECT_TRUE(replay.OverBudget());
}
