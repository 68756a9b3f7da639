// The record of the last session's tabs is read at every start from a file anything may have damaged or
// cut. Reading it must never fail, what it keeps must come back the same when written and read again,
// and a caret's line and column must lead back to the byte it was taken at, whatever the text.
#include "FuzzExpect.h"
#include "components/session/SessionRecord.h"
#include "components/session/TextPlace.h"
#include "components/text/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SessionRecord record = SessionRecord::FromText(bytes);
    Expect(SessionRecord::FromText(record.ToText()).tabs == record.tabs,
           "a record written and read again is not the record that was written");
    Expect(record.Current() <= record.tabs.size(), "the current tab is not one of the tabs");

    // The same bytes as a text: a caret at the start of a character (not inside a CRLF) comes back.
    if (size == 0) return 0;
    TextBlock text;
    text.SetText(bytes.substr(1));
    const std::string shown = text.Text();
    const size_t position = shown.size() * data[0] / 255;
    const bool whole = position == shown.size() ||
                       (StartsCharacter(shown[position]) &&
                        !(position > 0 && shown[position - 1] == '\r' && shown[position] == '\n'));
    if (whole) {
        const std::optional<size_t> back = PositionOf(text, PlaceOf(text, position));
        Expect(back && *back == position, "a caret's line and column lead to another byte");
    }
    return 0;
}
