#pragma once
// Where the editor's completion takes its words from: for a PHP tab, the functions of the PHP manual,
// each with its declaration. The editor asks as the user types, so answers must come at once.
#include <string>
#include <string_view>
#include <vector>

struct CompletionWord {
    std::string word;   // what choosing it puts in the text
    std::string shown;  // what the list shows for it; starts with the word
};

class CompletionSource {
public:
    virtual ~CompletionSource() = default;
    // The words that start with prefix, letter case aside, in order. None while the words are still being
    // read: the source tells the editor when they are in (InkwellCompletion::WordsArrived).
    virtual std::vector<CompletionWord> WordsStarting(std::string_view prefix) = 0;
    // What a call tip shows for word, line by line; empty for a word it does not know.
    virtual std::string TipFor(std::string_view word) = 0;
};
