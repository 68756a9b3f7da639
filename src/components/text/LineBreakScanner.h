#pragma once
// Finds the line breaks (LF, CRLF, CR) of a text that comes in pieces: a buffer's two halves, or a file
// read a few megabytes at a time. A CR that ends a piece may be the first half of a CRLF whose LF opens
// the next one, so its break is told only once the next byte (or the end of the text) is seen.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

class LineBreakScanner {
public:
    enum class Kind { LF, CRLF, CR };

    // Calls onBreak(lineEnd, next, kind) for each break told in this piece, in order: the line's text
    // ends at lineEnd and the next line starts at next, both offsets into the piece. A break whose CR
    // ended the piece before is told here with lineEnd 0, its line's text having ended in that piece.
    // Answers where the text of the line still open ends in this piece: its size, or one less when it
    // ends with a CR whose break is still to be told.
    template <class F> size_t Scan(std::string_view piece, F&& onBreak) {
        const char* data = piece.data();
        const char* end = data + piece.size();
        const char* p = data;
        if (mPendingCr && p < end) {
            mPendingCr = false;
            const bool lf = *p == '\n';
            p += lf;
            onBreak(size_t{0}, static_cast<size_t>(p - data), lf ? Kind::CRLF : Kind::CR);
        }
        // Two memchr cursors, each kept until passed: a text without CRs is searched for one CR, not
        // once a line.
        const char* lf = Find(p, end, '\n');
        const char* cr = Find(p, end, '\r');
        while (p < end) {
            if (lf < p) lf = Find(p, end, '\n');
            if (cr < p) cr = Find(p, end, '\r');
            const char* at = std::min(lf, cr);
            if (at == end) break;
            p = at + 1;
            if (*at == '\n') {
                onBreak(Offset(data, at), Offset(data, p), Kind::LF);
            } else if (p == end) {
                mPendingCr = true;
                return Offset(data, at);
            } else {
                const bool crlf = *p == '\n';
                p += crlf;
                onBreak(Offset(data, at), Offset(data, p), crlf ? Kind::CRLF : Kind::CR);
            }
        }
        return piece.size();
    }

    // The text has ended: a CR still waiting is a break of its own, told with lineEnd and next 0.
    template <class F> void Finish(F&& onBreak) {
        if (!mPendingCr) return;
        mPendingCr = false;
        onBreak(size_t{0}, size_t{0}, Kind::CR);
    }

    void Reset() { mPendingCr = false; }

private:
    static const char* Find(const char* from, const char* end, char c) {
        if (from == end) return end;
        auto found = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
        return found ? found : end;
    }
    static size_t Offset(const char* data, const char* at) { return static_cast<size_t>(at - data); }

    bool mPendingCr = false;
};
