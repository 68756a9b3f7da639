/*
 * Adds up ASCII digits from the left and stops at the first other character, so "12a3" gives 12.
 */
#include "commands/LeadingNumber.h"

#include <limits>

int64_t LeadingNumber(const QString& answer) {
    int64_t n = 0;
    for (QChar c : answer) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined.
        if (n > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return std::numeric_limits<int64_t>::max();
        n = n * 10 + digit;
    }
    return n;
}
