/*
 * Turns each change to a tab into one work item, stamped with the journal's serial, and posts it
 * to the book; no file is touched here. The items of one journal reach the book in the order of
 * the calls, on which the byte offsets of later edits depend. Once Drop has run, the calls that
 * would post return at once, the destructor included, so a Drop is the last item its serial posts.
 */
#include "components/journal/TabJournal.h"

#include "components/journal/JournalWork.h"

namespace {

using Kind = JournalWorkItem::Kind;

}  // namespace

TabJournal::TabJournal(JournalBook& book, std::filesystem::path file, uint64_t serial)
    : mBook(book), mFile(std::move(file)), mSerial(serial) {}

TabJournal::~TabJournal() {
    if (mDropped) return;
    JournalBook::Work work;
    work.kind = Kind::Close;
    work.serial = mSerial;
    mBook.Post(std::move(work));
}

void TabJournal::Insert(size_t position, std::string_view utf8) {
    if (mDropped || utf8.empty()) return;
    JournalBook::Work work;
    work.kind = Kind::Insert;
    work.serial = mSerial;
    work.position = position;
    work.bytes = utf8;
    mBook.Post(std::move(work));
}

void TabJournal::Erase(size_t position, size_t length) {
    if (mDropped || length == 0) return;
    JournalBook::Work work;
    work.kind = Kind::Erase;
    work.serial = mSerial;
    work.position = position;
    work.length = length;
    mBook.Post(std::move(work));
}

void TabJournal::SetPlace(const JournalPlace& place) {
    if (mDropped) return;
    JournalBook::Work work;
    work.kind = Kind::Place;
    work.serial = mSerial;
    work.place = place;
    mBook.Post(std::move(work));
}

void TabJournal::SetIdentity(JournalIdentity identity) {
    if (mDropped) return;
    JournalBook::Work work;
    work.kind = Kind::Identity;
    work.serial = mSerial;
    work.details = std::make_shared<JournalWorkItem::Details>();
    work.details->identity = std::move(identity);
    mBook.Post(std::move(work));
}

void TabJournal::Rebase(JournalBase base) {
    if (mDropped) return;
    // Asked once: the tab need not hand its text over again while the writer is still at it.
    mNeedsRebase->store(false);
    JournalBook::Work work;
    work.kind = Kind::Rebase;
    work.serial = mSerial;
    work.details = std::make_shared<JournalWorkItem::Details>();
    work.details->base = std::move(base);
    // Posted only after the flag is cleared: the writer may ask again as soon as it has this base,
    // and clearing the flag afterwards would wipe out that request.
    mBook.Post(std::move(work));
}

void TabJournal::Drop() {
    if (mDropped) return;
    // Keeps the destructor from posting a Close after the Drop.
    mDropped = true;
    JournalBook::Work work;
    work.kind = Kind::Drop;
    work.serial = mSerial;
    mBook.Post(std::move(work));
}
