#pragma once
// Sets a flag for as long as it lives and puts back what it was on every way out, a raised failure
// included, so that a flag such as "the window is filling its controls" never stays set by mistake.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : mFlag(flag), mBefore(flag) { mFlag = true; }
    ~FlagScope() { mFlag = mBefore; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mBefore;
};
