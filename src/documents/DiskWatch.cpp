#include "documents/DiskWatch.h"

DiskWatch::Action DiskWatch::Look(const std::optional<FileLink::Stamp>& known,
                                  const std::optional<FileLink::Stamp>& now, bool tabChanged) {
    if (!known) return Action::Nothing;
    if (now == known) {
        // Put back as it was (a checkout undone): there is nothing left to settle.
        mGoneKept = false;
        if (mShown == Shown::Nothing) return Action::Nothing;
        mShown = Shown::Nothing;
        return Action::HideBar;
    }
    if (!now) {
        if (mGoneKept || mShown == Shown::Gone) return Action::Nothing;
        mShown = Shown::Gone;
        return Action::ShowGone;
    }
    mGoneKept = false;
    if (!tabChanged) return Action::Reload;  // nothing of the user's to lose
    if (mShown == Shown::Changed) return Action::Nothing;
    mShown = Shown::Changed;
    return Action::ShowChanged;
}

void DiskWatch::Settled() {
    mShown = Shown::Nothing;
    mGoneKept = false;
}

void DiskWatch::KeepGone() {
    mShown = Shown::Nothing;
    mGoneKept = true;
}
