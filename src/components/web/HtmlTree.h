#pragma once
// One parsed page: the parser's tree, the text it was parsed from (which the tree points into) and the
// memory the tree lives in. Shared by the document and by every element taken from it, so an element stays
// valid after its document has moved on to another page.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct GumboInternalNode;
struct GumboInternalOutput;

class HtmlTree {
public:
    explicit HtmlTree(std::string html);
    ~HtmlTree();
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;

    // The document node, above the html element.
    const GumboInternalNode* Top() const;

    struct Block {
        std::unique_ptr<std::byte[]> memory;
        size_t size = 0;
    };

private:
    // The parser makes many small pieces of memory for a tree that is dropped all at once: taking them
    // from a few large blocks, and letting the blocks go together, saves a good part of the parsing time.
    void* Allocate(size_t size);
    static void* AllocateFor(void* tree, size_t size);
    static void Keep(void*, void*) {}

    std::string mHtml;
    std::vector<Block> mBlocks;
    size_t mBlockUsed = 0;
    GumboInternalOutput* mOutput = nullptr;
};
