#include <vexo/byte_block.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace VEXO {

char* CByteBlock::Allocate(unsigned size) {
    if (size == 0 || size > kMaxSize) {
        return nullptr;
    }
    const unsigned rounded = (size + 3U) & ~3U;
    char* bytes = new (std::nothrow) char[rounded];
    if (bytes != nullptr) {
        // Only the rounding tail: every caller fills the first size bytes at once, and zeroing them first
        // costs as much as the copy itself.
        std::memset(bytes + size, 0, rounded - size);
    }
    return bytes;
}

CByteBlock::CByteBlock(const CByteBlock& other) {
    // Whatever the source held, the copy is one own fragment.
    const unsigned total = other.Size();
    if (total == 0) {
        return;
    }
    char* copy = Allocate(total);
    if (copy == nullptr) {
        throw std::bad_alloc();
    }
    other.Gather(copy);
    try {
        mFragments.push_back({copy, total, total, true});
    } catch (...) {
        delete[] copy;
        throw;
    }
}

CByteBlock::CByteBlock(CByteBlock&& other) noexcept : mFragments(std::move(other.mFragments)) {
    other.mFragments.clear();
}

CByteBlock& CByteBlock::operator=(const CByteBlock& other) {
    if (this != &other) {
        *this = CByteBlock(other);
    }
    return *this;
}

CByteBlock& CByteBlock::operator=(CByteBlock&& other) noexcept {
    if (this != &other) {
        Clear();
        mFragments = std::move(other.mFragments);
        other.mFragments.clear();
    }
    return *this;
}

CByteBlock::~CByteBlock() {
    Clear();
}

void CByteBlock::Clear() {
    for (Fragment& fragment : mFragments) {
        if (fragment.owned) {
            delete[] fragment.data;
        }
    }
    mFragments.clear();
}

bool CByteBlock::AssignCopy(const char* bytes, unsigned size) {
    char* copy = Allocate(size);
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, bytes, size);
    AssignForeign(copy, size, true);
    return true;
}

void CByteBlock::AssignForeign(char* bytes, unsigned size, bool owned) {
    Clear();
    mFragments.push_back({bytes, size, size, owned});
}

bool CByteBlock::CopyIntoExisting(const char* bytes, unsigned size) {
    unsigned capacity = 0;
    for (const Fragment& fragment : mFragments) {
        capacity += fragment.capacity;
    }
    if (capacity < size) {
        return false;
    }
    unsigned done = 0;
    for (Fragment& fragment : mFragments) {
        const unsigned part = std::min(fragment.capacity, size - done);
        std::memcpy(fragment.data, bytes + done, part);
        fragment.size = part;
        done += part;
    }
    return true;
}

bool CByteBlock::AppendCopy(const char* bytes, unsigned size) {
    char* copy = Allocate(size);
    if (copy == nullptr) {
        return false;
    }
    std::memcpy(copy, bytes, size);
    AppendForeign(copy, size, true);
    return true;
}

void CByteBlock::AppendForeign(char* bytes, unsigned size, bool owned) {
    mFragments.push_back({bytes, size, size, owned});
}

void CByteBlock::SetOwned(bool owned) {
    for (Fragment& fragment : mFragments) {
        fragment.owned = owned;
    }
}

bool CByteBlock::IsSingleOwned() const {
    return mFragments.empty() || (mFragments.size() == 1 && mFragments.front().owned);
}

unsigned CByteBlock::Size() const {
    unsigned total = 0;
    for (const Fragment& fragment : mFragments) {
        total += fragment.size;
    }
    return total;
}

void CByteBlock::Single(char*& bytes, unsigned& size) const {
    const bool single = mFragments.size() == 1;
    bytes = single ? mFragments.front().data : nullptr;
    size = single ? mFragments.front().size : 0;
}

void CByteBlock::Gather(char* target) const {
    for (const Fragment& fragment : mFragments) {
        if (fragment.size > 0) {
            std::memcpy(target, fragment.data, fragment.size);
            target += fragment.size;
        }
    }
}

int CByteBlock::Compare(const CByteBlock& other) const {
    if (mFragments.size() > 1 || other.mFragments.size() > 1) {
        return 1;
    }
    const unsigned size = Size();
    if (size != other.Size()) {
        return 1;
    }
    if (size == 0) {
        return 0;
    }
    const int order = std::memcmp(mFragments.front().data, other.mFragments.front().data, size);
    return (order > 0) - (order < 0);
}

}  // namespace VEXO
