// Passwords in memory: their pages are left out of core dumps, and their bytes are zeros once cleared,
// rather than lingering for a dump or a reader of freed memory.
#include "components/base/SecretText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags line of the mapping that holds address, from /proc/self/smaps.
std::string FlagsOfMappingHolding(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return {};
}

bool AllZero(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

TEST(SecretTextTest, APasswordIsLeftOutOfCoreDumpsAndZeroedWhenNoLongerNeeded) {
    const std::string typed = "correct horse battery staple";
    SecretText password(typed);
    const SecretText copy = password;  // a copy has pages of its own
    const char* bytes = password.c_str();
    EXPECT_EQ(password, typed);
    EXPECT_NE(copy.c_str(), bytes);
    for (const SecretText* secret : {static_cast<const SecretText*>(&password), &copy}) {
        const std::string flags = FlagsOfMappingHolding(secret->c_str());
        EXPECT_NE((flags + " ").find(" dd "), std::string::npos) << flags;
    }

    password.Clear();
    EXPECT_TRUE(password.empty());
    EXPECT_TRUE(AllZero(bytes, typed.size() + 1));
    EXPECT_EQ(copy, typed);

    std::string keychainAnswer = typed;
    const char* answerBytes = keychainAnswer.data();
    WipeString(keychainAnswer);
    EXPECT_TRUE(AllZero(answerBytes, typed.size()));
}
