#include "components/editor/InkwellLoader.h"

#include "components/editor/InkwellBuffers.h"
#include "components/text/TextBlock.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstddef>

// The editor's loader interface, which QScintilla does not install among its headers: made by
// SCI_CREATELOADER, it holds a document that no view shows until ConvertToDocument hands it over. The
// name, namespace and order of the functions are the library's own (its type information calls it plain
// ILoader): the object is one of the library's documents, and a class of another name would be calling
// it through a type it does not have.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, ptrdiff_t length) = 0;  // 0, or a SC_STATUS_* failure
    virtual void* ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

namespace {
// A piece small enough that progress moves and Cancel answers at once.
constexpr size_t kPieceBytes = 4u << 20;
}  // namespace

InkwellLoader::InkwellLoader(QsciScintilla& editor, size_t bytes, bool plain)
    : mEditor(editor), mBytes(bytes), mPlain(plain) {}

InkwellLoader::~InkwellLoader() {
    if (mLoader) mLoader->Release();
}

bool InkwellLoader::Fill(const TextBlock& text, const TransferProgress& progress) {
    // Made here, on the filling thread: the editor clears the whole buffer it allocates, which for 100 MB
    // of fresh memory takes longer than anything else the window's thread does to open the file. Making a
    // loader touches nothing of the editor but the new document, so any thread may ask for one.
    const long options = mPlain ? QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE
                                : QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
    // Room to spare after the text: the editor grows a full buffer (copying all of it, on the window's
    // thread) at the first byte typed, and when Find first asks for the text in one piece.
    const size_t room = InkwellBuffers::RoomFor(std::max(mBytes, text.Size()));
    if (!mLoader)
        mLoader = reinterpret_cast<ILoader*>(mEditor.SendScintilla(
            QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(room), options));
    if (!mLoader) return false;
    bool going = true;
    uint64_t done = 0;
    text.ForEachPiece([&](const char* data, size_t size) {
        for (size_t at = 0; at < size && going; at += kPieceBytes) {
            const size_t piece = std::min(kPieceBytes, size - at);
            going = mLoader->AddData(data + at, static_cast<ptrdiff_t>(piece)) == 0;
            done += piece;
            going = going && (!progress || progress(done, text.Size()));
        }
    });
    mFilled = going;
    return going;
}

void* InkwellLoader::Take() {
    if (!mLoader) return nullptr;
    void* buffer = mLoader->ConvertToDocument();
    mLoader = nullptr;
    return buffer;
}
