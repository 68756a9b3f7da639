#pragma once
// The editor buffers (Scintilla documents) an Inkwell makes for its views. Each view owns its buffer and
// lets it go through the function Releaser() gives; the Inkwell lets go of every buffer still held when it
// is destroyed, after which a view's late release does nothing instead of calling into a dead editor.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QsciScintilla;

class InkwellBuffers {
public:
    // Above this many bytes a buffer keeps no styles: a large file opens at once and shows plain.
    static constexpr size_t kStylingLimit = 16u * 1024u * 1024u;
    static constexpr size_t kMostSpareBytes = 4u * 1024u * 1024u;

    explicit InkwellBuffers(QsciScintilla& editor);
    ~InkwellBuffers();
    InkwellBuffers(const InkwellBuffers&) = delete;
    InkwellBuffers& operator=(const InkwellBuffers&) = delete;

    // A new empty buffer with room for bytes and more (RoomFor); unstyled when bytes is above the limit.
    void* Create(size_t bytes);
    // Takes on a buffer filled elsewhere (InkwellLoader), with its view's text in it already.
    void Adopt(void* buffer, bool plain);
    // Whether the buffer was adopted filled and has not been set up since; asking forgets it.
    bool TakeFilled(void* buffer);
    bool Owns(void* buffer) const;
    // Whether the buffer was made without styles.
    bool IsPlain(void* buffer) const;
    static bool NeedsPlain(size_t bytes) { return bytes > kStylingLimit; }
    // The size to give a buffer for a text of bytes: room to spare after it. A full buffer is grown at
    // the first byte typed into it, which copies all of it on the window's thread: in a 100 MB text that
    // one keystroke took over 100 ms. An eighth of the text, up to 4 MB, is more than a day of typing;
    // a paste larger than that pays for the growth, as a paste of megabytes may.
    static size_t RoomFor(size_t bytes) { return bytes + std::min(bytes / 8, kMostSpareBytes) + 1; }
    // The kind the buffer's lexer was last set up for ("" when never).
    const std::string& LexedKind(void* buffer) const;
    void SetLexedKind(void* buffer, const std::string& kind);
    // How a view lets its buffer go; safe to call after this object is gone.
    std::function<void(void*)> Releaser() const;

private:
    struct Entry {
        bool plain = false;
        bool filled = false;
        std::string lexedKind;
    };
    struct Ledger {
        QsciScintilla* editor;
        std::unordered_map<void*, Entry> entries;
        void Release(void* buffer);
    };

    std::shared_ptr<Ledger> mLedger;
};
