#pragma once
// One changed tab's journal: what the tab is (its identity), its text when the journal began (the base),
// then its edits in order. Calls cost a copy of the edit on the caller's thread; the book's writer puts
// them on disk. Never a whole-text copy per keystroke: large texts are journaled by their edits.
#include "components/text/TextEncoding.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JournalBook;

// What the window needs to reopen the tab: its file (a full local path or a server address without
// password), encoding, byte-order mark, line breaks, kind, and what the file was when last read or
// written. Keys and values are the window's; the journal keeps them in order and gives them back.
using JournalIdentity = std::vector<std::pair<std::string, std::string>>;

// Where the user was in the text: first visible line, caret, anchor and horizontal offset.
struct JournalPlace {
    int32_t firstLine = 0;
    int32_t caret = 0;
    int32_t anchor = 0;
    int32_t xOffset = 0;
    bool operator==(const JournalPlace&) const = default;
};

// The text of a tab when its journal begins.
struct JournalBase {
    // A local file whose bytes are that text as the tab read it, in that encoding, with the size and
    // modification time it had then: the writer copies it, off the window's thread, and uses the copy
    // only when the file still has that size and time after copying. Otherwise the tab is asked for its
    // text (NeedsRebase). Restoring decodes the copy with this encoding, never by detecting one anew.
    std::string filePath;
    int64_t fileSize = -1;
    int64_t fileModifiedNs = 0;
    TextEncoding encoding;
    // Or the text itself, UTF-8.
    std::string text;

    static JournalBase OfFile(std::string path, int64_t size, int64_t modifiedNs, TextEncoding encoding) {
        JournalBase base;
        base.filePath = std::move(path);
        base.fileSize = size;
        base.fileModifiedNs = modifiedNs;
        base.encoding = std::move(encoding);
        return base;
    }
    static JournalBase OfText(std::string utf8) {
        JournalBase base;
        base.text = std::move(utf8);
        return base;
    }
};

class TabJournal {
public:
    TabJournal(JournalBook& book, std::filesystem::path file, uint64_t serial);
    // Leaves the journal on disk: a tab that goes without Drop (the program ends) is recovered later.
    ~TabJournal();
    TabJournal(const TabJournal&) = delete;
    TabJournal& operator=(const TabJournal&) = delete;

    // Edits, as byte offsets into the UTF-8 text, in the order they were made.
    void Insert(size_t position, std::string_view utf8);
    void Erase(size_t position, size_t length);
    // The caret moved or the view scrolled; only the last place is kept.
    void SetPlace(const JournalPlace& place);
    // The tab now names another file, or the same file as it is after a save elsewhere.
    void SetIdentity(JournalIdentity identity);

    // True when the writer could not take the base as given (the file changed before it was copied) or
    // the edits have grown past the size worth replaying: the tab should call Rebase with its text.
    bool NeedsRebase() const { return mNeedsRebase->load(); }
    // Starts over from this text: the base is replaced and the edits before are forgotten, atomically.
    void Rebase(JournalBase base);

    // The tab was saved or its changes were discarded: the journal and its base go.
    void Drop();

    const std::filesystem::path& File() const { return mFile; }
    uint64_t Serial() const { return mSerial; }

private:
    friend class JournalBook;
    JournalBook& mBook;
    std::filesystem::path mFile;
    uint64_t mSerial;
    bool mDropped = false;
    // Shared with the writer, which sets it; the journal may be gone by the time the writer runs.
    std::shared_ptr<std::atomic<bool>> mNeedsRebase = std::make_shared<std::atomic<bool>>(false);
};
