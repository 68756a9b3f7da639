/*
 * Checks the buffer against plain strings: random edits are applied to both and compared, then
 * single cases cover taking over storage, inserting a view of the buffer's own bytes and positions
 * past the end.
 */
#include "components/text/GapBuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Joins the pieces as the buffer hands them out, which must be the text before the gap and the
// text after it, so at most two.
std::string Pieces(const GapBuffer& buffer) {
    std::string joined;
    int count = 0;
    buffer.ForEachPiece([&](const char* data, size_t size) {
        joined.append(data, size);
        ++count;
    });
    EXPECT_LE(count, 2);
    return joined;
}

}  // namespace

// Edits hop around, so the gap moves both ways, grows, and is read while in the middle.
TEST(GapBufferTest, RandomEditsMatchAPlainString) {
    std::mt19937 random(20240110);
    std::string expected = "<?php\necho 'start';\n";
    GapBuffer buffer(expected);
    for (int step = 0; step < 4000; ++step) {
        // The + 1 lets an edit fall at the very end, where an insert appends and an erase does
        // nothing.
        size_t position = random() % (expected.size() + 1);
        if (random() % 3 == 0) {
            size_t length = random() % 12;
            buffer.Erase(position, length);
            expected.erase(position, length);
        } else {
            std::string bytes(random() % 40, static_cast<char>('a' + random() % 26));
            if (random() % 10 == 0) bytes += '\0';
            buffer.Insert(position, bytes);
            expected.insert(position, bytes);
        }
        ASSERT_EQ(buffer.Size(), expected.size()) << "step " << step;
        if (step % 97 == 0) {
            ASSERT_EQ(Pieces(buffer), expected) << "step " << step;
            size_t at = random() % (expected.size() + 1);
            ASSERT_EQ(buffer.Copy(at, 50), expected.substr(at, 50)) << "step " << step;
            if (at < expected.size()) {
                ASSERT_EQ(buffer.At(at), expected[at]);
            }
        }
    }
    EXPECT_EQ(buffer.View(), expected);
    EXPECT_EQ(buffer.Copy(), expected);
}

TEST(GapBufferTest, TakesTheStringWithoutCopying) {
    std::string bytes(1 << 20, 'x');
    const char* storage = bytes.data();
    GapBuffer buffer(std::move(bytes));
    EXPECT_EQ(buffer.View().data(), storage);
}

// The editor may insert a piece of the text it has just viewed.
TEST(GapBufferTest, InsertsItsOwnText) {
    GapBuffer buffer(std::string("abcdef"));
    // Bytes 3 and 4, "de", go in before "c". The view points into storage that the insert itself
    // may move, so they must survive that.
    buffer.Insert(2, buffer.View().substr(3, 2));
    EXPECT_EQ(buffer.Copy(), "abdecdef");
}

TEST(GapBufferTest, OutOfRangeEditsStopAtTheEnd) {
    GapBuffer buffer(std::string("abc"));
    // At 99 the insert appends, giving "abc!"; erasing from 2 then takes "c!" and leaves "ab".
    buffer.Insert(99, "!");
    buffer.Erase(2, 99);
    buffer.Erase(99, 1);
    EXPECT_EQ(buffer.Copy(), "ab");
    EXPECT_EQ(buffer.Copy(1, 99), "b");
}
