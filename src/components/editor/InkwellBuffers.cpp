/*
 * Keeps a ledger of the Scintilla documents one editor holds, keyed by document pointer, with an
 * entry for whether each has styles, arrived filled and was lexed. Create and Adopt enter a
 * buffer, and Release strikes it out before giving up its reference. Lookups use find, so asking
 * about an unknown pointer adds no entry.
 */
#include "components/editor/InkwellBuffers.h"

#include <Qsci/qsciscintilla.h>

#include <utility>

namespace {
// LexedKind returns a reference, so the answer for an unknown buffer must outlive the call.
const std::string kNoKind;
}

InkwellBuffers::InkwellBuffers(QsciScintilla& editor)
    : mLedger(std::make_shared<Ledger>(Ledger{&editor, {}})) {}

InkwellBuffers::~InkwellBuffers() {
    // The editor still lives here; a buffer it shows goes with it, the others go now.
    for (auto& [buffer, entry] : mLedger->entries)
        mLedger->editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, buffer);
    mLedger->entries.clear();
}

void* InkwellBuffers::Create(size_t bytes) {
    const bool plain = NeedsPlain(bytes);
    const long options = plain ? QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE
                               : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
    // For 800 bytes RoomFor asks for 800 + 100 + 1 = 901.
    const long made =
        mLedger->editor->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, RoomFor(bytes), options);
    void* buffer = reinterpret_cast<void*>(made);
    if (buffer) mLedger->entries[buffer] = Entry{plain, false, {}};
    return buffer;
}

void InkwellBuffers::Adopt(void* buffer, bool plain) {
    if (buffer) mLedger->entries[buffer] = Entry{plain, true, {}};
}

bool InkwellBuffers::TakeFilled(void* buffer) {
    auto it = mLedger->entries.find(buffer);
    // The exchange clears the flag as it reads it: an adopted buffer answers true once, then
    // false.
    return it != mLedger->entries.end() && std::exchange(it->second.filled, false);
}

bool InkwellBuffers::Owns(void* buffer) const {
    return buffer && mLedger->entries.contains(buffer);
}

bool InkwellBuffers::IsPlain(void* buffer) const {
    auto it = mLedger->entries.find(buffer);
    return it != mLedger->entries.end() && it->second.plain;
}

const std::string& InkwellBuffers::LexedKind(void* buffer) const {
    auto it = mLedger->entries.find(buffer);
    return it == mLedger->entries.end() ? kNoKind : it->second.lexedKind;
}

void InkwellBuffers::SetLexedKind(void* buffer, const std::string& kind) {
    auto it = mLedger->entries.find(buffer);
    if (it != mLedger->entries.end()) it->second.lexedKind = kind;
}

std::function<void(void*)> InkwellBuffers::Releaser() const {
    // Held weakly, so a view keeping this function does not keep the ledger alive.
    return [ledger = std::weak_ptr<Ledger>(mLedger)](void* buffer) {
        if (auto alive = ledger.lock()) alive->Release(buffer);
    };
}

void InkwellBuffers::Ledger::Release(void* buffer) {
    // Only buffers still on the books: one already let go (or made by another editor) is left alone.
    if (entries.erase(buffer) == 0) return;
    editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, buffer);
}
