// What a tab does at each look at its file on disk, over a run of looks: each change is said once, and
// what the user settled is not said again.
#include "documents/DiskWatch.h"

#include <gtest/gtest.h>

namespace {
using Stamp = FileLink::Stamp;
using Action = DiskWatch::Action;
using Shown = DiskWatch::Shown;

const Stamp kRead{10, 1000};
const Stamp kOther{12, 2000};
const Stamp kThird{14, 3000};

struct Step {
    std::optional<Stamp> now;
    bool tabChanged;
    Action action;
    Shown shown;
};

struct Looks {
    const char* what;
    std::vector<Step> steps;
};
}  // namespace

TEST(DiskWatch, EachChangeIsSaidOnceAndAFileBackAsItWasHidesTheBar) {
    const Looks runs[] = {
        {"unchanged", {{kRead, true, Action::Nothing, Shown::Nothing}}},
        {"a clean tab reloads, again at every look until it has",
         {{kOther, false, Action::Reload, Shown::Nothing}, {kOther, false, Action::Reload, Shown::Nothing}}},
        {"a changed tab is told once, and again after the file is back and changes anew",
         {{kOther, true, Action::ShowChanged, Shown::Changed},
          {kThird, true, Action::Nothing, Shown::Changed},
          {kRead, true, Action::HideBar, Shown::Nothing},
          {kOther, true, Action::ShowChanged, Shown::Changed}}},
        {"gone, then back changed",
         {{std::nullopt, false, Action::ShowGone, Shown::Gone},
          {std::nullopt, true, Action::Nothing, Shown::Gone},
          {kOther, false, Action::Reload, Shown::Gone}}},
    };
    for (const Looks& run : runs) {
        SCOPED_TRACE(run.what);
        DiskWatch watch;
        for (const Step& step : run.steps) {
            EXPECT_EQ(watch.Look(kRead, step.now, step.tabChanged), step.action);
            EXPECT_EQ(watch.Showing(), step.shown);
        }
    }
}

TEST(DiskWatch, WhatTheUserSettledIsNotSaidAgain) {
    DiskWatch watch;
    EXPECT_EQ(watch.Look(std::nullopt, kOther, true), Action::Nothing);  // never read: nothing to compare
    ASSERT_EQ(watch.Look(kRead, std::nullopt, true), Action::ShowGone);
    watch.KeepGone();
    EXPECT_EQ(watch.Look(kRead, std::nullopt, true), Action::Nothing);
    EXPECT_EQ(watch.Look(kRead, kOther, true), Action::ShowChanged);  // back, and not as it was
    watch.Settled();
    EXPECT_EQ(watch.Showing(), Shown::Nothing);
}
