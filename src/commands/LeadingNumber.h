#pragma once
#include <QString>
#include <cstdint>

// The number that the digits at the start of an answer make; 0 when it starts with none. Digits past
// what 64 bits hold saturate rather than wrap.
int64_t LeadingNumber(const QString& answer);
