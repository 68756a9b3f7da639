// Style-file bytes from anywhere, taken the way start-up takes AppStyles.css: into a TextBlock, whose
// encoding is detected, then parsed. The parser is also given the raw bytes, so that text the decoder
// would have mended reaches it too. It must never fail: a rule it cannot read is noted and skipped.
#include "components/model/StyleParser.h"
#include "components/text/TextBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TextBlock text;
    text.LoadFromBytes(bytes);
    StyleParser parser;
    parser.Parse(text);
    std::vector<std::string> problems;
    StyleParser::ParseText(bytes, &problems);
    return 0;
}
