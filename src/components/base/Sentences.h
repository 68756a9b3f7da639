#pragma once
// Error texts are made of parts: Penwick's own words and a cause that a server or the system wrote, which
// may end with its own full stop ("553 Could not create file.") or not. Joined here, each sentence ends
// with one full stop, and what follows starts a sentence of its own.
#include <string>
#include <string_view>

namespace Sentences {

inline bool EndsSentence(std::string_view text) {
    return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// text with one full stop at its end, unless it ends a sentence already.
inline std::string Ended(std::string text) {
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (!text.empty() && !EndsSentence(text)) text.push_back('.');
    return text;
}

// first, ended, then next as a sentence of its own: its first letter a capital, one full stop at its end.
inline std::string Joined(std::string first, std::string_view next) {
    std::string sentence = Ended(std::string(next));
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = char(sentence[0] - 'a' + 'A');
    if (first.empty()) return sentence;
    return Ended(std::move(first)) + " " + sentence;
}

}  // namespace Sentences
