/*
 * Words the messages for a text larger than a tab holds, giving exact byte counts beside the
 * rounded gigabytes.
 */
#include "components/text/TextSizeLimit.h"

#include <cstdio>

namespace TextSizeLimit {

std::string Grouped(uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so that a comma put in does not shift the places still to come:
    // 2684354560 gets them at 7, 4 and 1. Three digits or fewer start at 0 or below and get none.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string TooLarge(const std::string& name, uint64_t size, bool decoded) {
    char gigabytes[32];
    std::snprintf(gigabytes, sizeof gigabytes, "%.1f GB", static_cast<double>(size) / (1024.0 * 1024 * 1024));
    const std::string what = decoded ? "The text of " + name + " is " : name + " is ";
    return what + gigabytes + " (" + Grouped(size) + " bytes)" + (decoded ? " once read" : "") +
           ". Penwick opens files of up to 2 GB (" + Grouped(kLargest) + " bytes).";
}

std::string SentTooMuch(const std::string& name, uint64_t limit) {
    return "Cannot open " + name + ": the server sent more than " + Grouped(limit) +
           " bytes and had not finished. Penwick opens files of up to 2 GB (" + Grouped(kLargest) +
           " bytes).";
}

}  // namespace TextSizeLimit
