#pragma once
// A password or passphrase held in memory. Its bytes live in pages of their own that a core dump leaves
// out (MADV_DONTDUMP) and that stay out of swap where the system allows it (mlock); they are overwritten
// with zeros when the text is replaced, cleared or destroyed, so a secret no longer needed is gone rather
// than left in freed memory. Copies that a library makes of its own (libcurl keeps one while a request
// runs) are beyond its reach.
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Overwrites size bytes at data with zeros, in a way the compiler may not leave out.
inline void WipeBytes(void* data, size_t size) {
#if defined(__linux__)
    ::explicit_bzero(data, size);
#else
    volatile char* bytes = static_cast<volatile char*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = 0;
#endif
}

inline void WipeString(std::string& text) {
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

class SecretText {
public:
    SecretText() = default;
    SecretText(std::string_view text) { Assign(text); }  // NOLINT: a secret is made from any text
    SecretText(const char* text) : SecretText(std::string_view(text)) {}
    SecretText(const std::string& text) : SecretText(std::string_view(text)) {}
    SecretText(const SecretText& other) : SecretText(other.View()) {}
    SecretText(SecretText&& other) noexcept { Swap(other); }
    SecretText& operator=(const SecretText& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    SecretText& operator=(SecretText&& other) noexcept {
        Swap(other);  // other wipes what was here when it goes
        return *this;
    }
    ~SecretText() { Release(); }

    const char* c_str() const { return mData ? mData : ""; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    std::string_view View() const { return {c_str(), mSize}; }
    operator std::string_view() const { return View(); }  // NOLINT: read like any text
    friend bool operator==(const SecretText& a, std::string_view b) { return a.View() == b; }

    // Zeros the bytes and keeps the pages for the next text.
    void Clear() {
        if (mData) WipeBytes(mData, mCapacity);
        mSize = 0;
    }

private:
    void Assign(std::string_view text) {
        if (text.size() + 1 > mCapacity) {
            SecretText fresh;
            fresh.Reserve(text.size() + 1);
            Swap(fresh);  // fresh now wipes and unmaps the old pages
        } else {
            Clear();
        }
        if (!mData) return;
        std::memcpy(mData, text.data(), text.size());
        mData[text.size()] = '\0';
        mSize = text.size();
    }

    void Reserve(size_t bytes) {
#if defined(__linux__)
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t length = (bytes + page - 1) / page * page;
        void* pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) throw std::bad_alloc();
        ::madvise(pages, length, MADV_DONTDUMP);
        ::mlock(pages, length);  // advice: the limit on locked memory may refuse it
        mData = static_cast<char*>(pages);
        mCapacity = length;
#else
        mData = new char[bytes]();
        mCapacity = bytes;
#endif
    }

    void Release() {
        if (!mData) return;
        WipeBytes(mData, mCapacity);
#if defined(__linux__)
        ::munlock(mData, mCapacity);
        ::munmap(mData, mCapacity);
#else
        delete[] mData;
#endif
        mData = nullptr;
        mSize = mCapacity = 0;
    }

    void Swap(SecretText& other) noexcept {
        std::swap(mData, other.mData);
        std::swap(mSize, other.mSize);
        std::swap(mCapacity, other.mCapacity);
    }

    char* mData = nullptr;
    size_t mSize = 0;
    size_t mCapacity = 0;
};
