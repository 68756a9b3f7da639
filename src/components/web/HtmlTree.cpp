#include "components/web/HtmlTree.h"

#include <gumbo.h>

#include <algorithm>

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kBlockSize = 256 * 1024;
constexpr size_t kMostSpareBlocks = 32;

// Blocks of trees that have gone, kept for the next trees made on this thread: memory fresh from the
// system costs more to touch than the parser takes to fill it.
thread_local std::vector<HtmlTree::Block> tSpareBlocks;

HtmlTree::Block NewBlock(size_t atLeast) {
    if (atLeast <= kBlockSize && !tSpareBlocks.empty()) {
        HtmlTree::Block block = std::move(tSpareBlocks.back());
        tSpareBlocks.pop_back();
        return block;
    }
    const size_t size = std::max(atLeast, kBlockSize);
    return {std::make_unique_for_overwrite<std::byte[]>(size), size};
}

}  // namespace

HtmlTree::HtmlTree(std::string html) : mHtml(std::move(html)) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // nobody reads the parse errors; recording them costs time on every page
    options.allocator = &HtmlTree::AllocateFor;
    options.deallocator = &HtmlTree::Keep;
    options.userdata = this;
    mOutput = gumbo_parse_with_options(&options, mHtml.data(), mHtml.size());
}

HtmlTree::~HtmlTree() {
    for (Block& block : mBlocks)
        if (block.size == kBlockSize && tSpareBlocks.size() < kMostSpareBlocks)
            tSpareBlocks.push_back(std::move(block));
}

const GumboInternalNode* HtmlTree::Top() const {
    return mOutput->document;
}

void* HtmlTree::AllocateFor(void* tree, size_t size) {
    return static_cast<HtmlTree*>(tree)->Allocate(size);
}

void* HtmlTree::Allocate(size_t size) {
    size = (std::max<size_t>(size, 1) + kAlignment - 1) / kAlignment * kAlignment;
    if (mBlocks.empty() || mBlockUsed + size > mBlocks.back().size) {
        mBlocks.push_back(NewBlock(size));
        mBlockUsed = 0;
    }
    void* piece = mBlocks.back().memory.get() + mBlockUsed;
    mBlockUsed += size;
    return piece;
}
