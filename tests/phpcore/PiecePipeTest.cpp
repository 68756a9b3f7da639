/*
 * Puts pieces of text into a pipe and checks what its taker callback receives. Put and the taker
 * both answer whether to go on, and Finish ends the pipe, telling whether all was taken or raising
 * what the taker threw.
 */
#include "components/php/PiecePipe.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(PiecePipe, EveryPieceArrivesInOrderWhateverTheBatches) {
    // The 5000 pieces come to 23890 bytes, so the last batch size is never filled and what is
    // waiting must still be delivered at the end.
    for (const size_t batch : {size_t(1), size_t(7), size_t(1) << 20}) {
        std::string taken;
        PiecePipe pipe([&](std::string_view piece) { return taken.append(piece), true; }, batch, 2);
        std::string sent;
        for (int n = 0; n < 5000; ++n) {
            const std::string piece = std::to_string(n) + ",";
            sent += piece;
            ASSERT_TRUE(pipe.Put(piece));
        }
        EXPECT_TRUE(pipe.Finish());
        EXPECT_EQ(taken, sent) << batch;
    }
}

TEST(PiecePipe, ATakerThatStopsOrThrowsEndsThePipe) {
    PiecePipe stopping([](std::string_view) { return false; }, 1, 1);
    bool stopped = false;
    // The refusal may show only at a later Put, so the loop tries repeatedly; the verdict that
    // counts is that of Finish.
    for (int n = 0; n < 1000 && !stopped; ++n)
        stopped = !stopping.Put("x");
    EXPECT_FALSE(stopping.Finish());

    PiecePipe throwing([](std::string_view) -> bool { throw std::runtime_error("no room"); }, 1, 1);
    throwing.Put("x");
    EXPECT_THROW(throwing.Finish(), std::runtime_error);

    // A pipe given up on, as when the transfer failed, ends without taking what is left.
    PiecePipe abandoned([](std::string_view) { return true; }, 1, 1);
    abandoned.Put("x");
}
