// Error texts joined from parts: each sentence ends with one full stop.
#include "components/base/Sentences.h"

#include <gtest/gtest.h>

TEST(Sentences, EachPartEndsWithOneFullStop) {
    // A question mark already ends a sentence and gets no full stop; a trailing line break is
    // dropped before the stop is added; an empty first part adds neither a stop nor a space. The
    // part that follows starts with a capital.
    const struct {
        const char* first;
        const char* next;
        const char* joined;
    } cases[] = {
        {"Cannot save /a.php: 553 Could not create file.", "the file on the server is unchanged",
         "Cannot save /a.php: 553 Could not create file. The file on the server is unchanged."},
        {"Cannot save /a.php: timed out", "the file on the server is unchanged.",
         "Cannot save /a.php: timed out. The file on the server is unchanged."},
        {"Is it there?", "ask again", "Is it there? Ask again."},
        {"A reply with a break.\r\n", "next", "A reply with a break. Next."},
        {"", "alone", "Alone."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sentences::Joined(c.first, c.next), c.joined) << c.first;
    EXPECT_EQ(Sentences::Ended("Cannot delete /x: permission denied"),
              "Cannot delete /x: permission denied.");
    // A second stop must not be added, and an empty text stays empty rather than becoming a lone
    // full stop.
    EXPECT_EQ(Sentences::Ended("Done."), "Done.");
    EXPECT_EQ(Sentences::Ended(""), "");
}
