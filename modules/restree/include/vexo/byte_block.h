#pragma once
// CByteBlock: the bytes of a transparent value, held as one or several fragments. Each fragment is either
// owned (an array made with new[], released with delete[]) or borrowed from the caller. A copy gathers every
// fragment into one own fragment and throws std::bad_alloc when that array cannot be had; a move hands the
// fragments over.

#include <vector>

namespace VEXO {

class CByteBlock {
public:
    // The largest block: sizes are 32-bit and own arrays are rounded up to 4 bytes.
    static constexpr unsigned kMaxSize = 0xFFFFFFFCU;

    // A new[] array for size bytes rounded up to 4, or null for 0, a size past kMaxSize or no memory. The
    // bytes past size are zero; the first size bytes are the caller's to fill.
    static char* Allocate(unsigned size);

    CByteBlock() = default;
    CByteBlock(const CByteBlock& other);
    CByteBlock(CByteBlock&& other) noexcept;
    CByteBlock& operator=(const CByteBlock& other);
    CByteBlock& operator=(CByteBlock&& other) noexcept;
    ~CByteBlock();

    // Drops every fragment, releasing the owned ones.
    void Clear();
    // Replaces the content by an own copy of size bytes; false (content kept) when the copy cannot be made.
    bool AssignCopy(const char* bytes, unsigned size);
    // Replaces the content by the caller's bytes, released by the block only when owned.
    void AssignForeign(char* bytes, unsigned size, bool owned);
    // Copies size bytes across the existing fragments in order, each filled up to its capacity; false
    // (nothing written) when they hold less than size together.
    bool CopyIntoExisting(const char* bytes, unsigned size);
    // Appends an own copy of size bytes as a new fragment; false when the copy cannot be made.
    bool AppendCopy(const char* bytes, unsigned size);
    void AppendForeign(char* bytes, unsigned size, bool owned);
    // Changes only the ownership mark of every fragment.
    void SetOwned(bool owned);
    // True when the block is empty or one own fragment: what a copy would make, so a move may stand for one.
    bool IsSingleOwned() const;

    unsigned Size() const;
    unsigned FragmentCount() const { return static_cast<unsigned>(mFragments.size()); }
    // The single fragment's bytes and size; null and 0 when the block is empty or fragmented.
    void Single(char*& bytes, unsigned& size) const;
    // Copies every fragment in order to target, which holds Size() bytes.
    void Gather(char* target) const;
    // 0 when both are one fragment (or empty) of the same bytes, else the sign of the byte comparison;
    // 1 when the sizes differ or either is fragmented.
    int Compare(const CByteBlock& other) const;

    // Calls visit(bytes, size) for each fragment in order.
    template <typename Visit>
    void ForEachFragment(Visit&& visit) const {
        for (const Fragment& fragment : mFragments) {
            visit(static_cast<const char*>(fragment.data), fragment.size);
        }
    }

private:
    struct Fragment {
        char* data = nullptr;
        unsigned size = 0;
        unsigned capacity = 0;
        bool owned = false;
    };

    std::vector<Fragment> mFragments;
};

}  // namespace VEXO
