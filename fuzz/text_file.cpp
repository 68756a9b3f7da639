// File bytes from anywhere, taken the way a tab takes the file it opens. Whatever the bytes are (any
// character set, a byte-order mark, mixed line breaks, bytes that are no text at all), the block must
// give them back unchanged when the file is saved again, and after an edit that was undone. Lines read
// one by one must be as many as the block counts.
#include "FuzzExpect.h"
#include "components/text/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TextBlock block;
    block.LoadFromBytes(bytes);
    Expect(block.ToBytes() == bytes, "a file read and written back is not the same bytes");

    int64_t lines = 0;
    for (block.MoveFirst(); !block.AtEnd(); block.ReadLine())
        ++lines;
    Expect(lines == block.LineCount(), "reading line by line gives another count than LineCount");

    // Typing a character and taking it back moves the gap into the middle of the text.
    const size_t middle = block.Size() / 2;
    block.Insert(middle, "x");
    block.Erase(middle, 1);
    Expect(block.ToBytes() == bytes, "an edit undone changed the bytes written");
    return 0;
}
