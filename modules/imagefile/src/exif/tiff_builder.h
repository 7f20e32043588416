#pragma once
// Little-endian TIFF assembly for the EXIF writer: a byte buffer pre-filled with 0xFF that grows as values
// are placed, and IFDs laid out from a list of entries (ascending tags) whose long values go to the data area
// in a chosen order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/exif_data.h>

namespace VEXO::exif {

enum TIFF_TYPE_T : std::uint16_t {
    TIFF_BYTE = 1,
    TIFF_ASCII = 2,
    TIFF_SHORT = 3,
    TIFF_LONG = 4,
    TIFF_RATIONAL = 5,
    TIFF_UNDEFINED = 7,
    TIFF_SLONG = 9,
};

class TiffBuffer {
public:
    explicit TiffBuffer(std::vector<std::uint8_t>& bytes) : mBytes(bytes) {}

    void Put8(std::size_t at, std::uint8_t value);
    void Put16(std::size_t at, std::uint16_t value);
    void Put32(std::size_t at, std::uint32_t value);
    void PutBytes(std::size_t at, const void* bytes, std::size_t size);
    // Makes the buffer at least end bytes long; new bytes are 0xFF.
    void Reach(std::size_t end);
    std::size_t Size() const noexcept { return mBytes.size(); }
    std::vector<std::uint8_t>& Bytes() noexcept { return mBytes; }

private:
    std::vector<std::uint8_t>& mBytes;
};

// One IFD entry. The value is size bytes (own or external) followed by zeroTail zero bytes; values of at most
// 4 bytes stand in the entry. A maker-note entry instead holds the record whose maker note is written there.
struct IfdEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const std::uint8_t* external = nullptr;
    std::uint32_t size = 0;
    std::uint32_t zeroTail = 0;
    std::array<std::uint8_t, 24> own{};
    int dataRank = 0;  // order in the data area
    const _exif_data_t* makerNote = nullptr;

    std::uint64_t Length() const noexcept { return std::uint64_t{size} + zeroTail; }
    const std::uint8_t* Bytes() const noexcept { return external != nullptr ? external : own.data(); }
};

class IfdList {
public:
    static constexpr std::size_t kCapacity = 24;

    IfdEntry& Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, int dataRank = 0);
    void Short(std::uint16_t tag, std::uint16_t value);
    void Long(std::uint16_t tag, std::uint16_t type, std::uint32_t value);
    void Byte(std::uint16_t tag, std::uint8_t value);
    // n rationals numerator/denominator pairs (at most 3).
    void Rationals(std::uint16_t tag, const std::uint32_t* pairs, unsigned n, int dataRank = 0);
    void Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator, int dataRank = 0);
    // A text of at most maxChars characters (stopping at a zero) written with its terminating zero.
    void Text(std::uint16_t tag, const char* text, std::size_t maxChars, int dataRank = 0);
    // Exactly count bytes: the text's characters (at most count - 1) then zeros.
    void FixedText(std::uint16_t tag, const char* text, std::size_t textBytes, std::uint32_t count,
                   int dataRank = 0);
    // count raw bytes of the given type.
    void Raw(std::uint16_t tag, std::uint16_t type, const void* bytes, std::uint32_t count, int dataRank = 0);

    std::size_t Count() const noexcept { return mCount; }
    IfdEntry& operator[](std::size_t index) noexcept { return mEntries[index]; }
    const IfdEntry& operator[](std::size_t index) const noexcept { return mEntries[index]; }

private:
    std::array<IfdEntry, kCapacity> mEntries{};
    std::size_t mCount = 0;
};

struct IfdLayout {
    std::uint32_t start = 0;
    std::uint32_t end = 0;           // after the data area, even
    std::uint32_t nextFieldPos = 0;  // where the next-IFD offset stands
    std::array<std::uint32_t, IfdList::kCapacity> valueFieldPos{};
};

// Writes the IFD at start (even) with its data area right after it and the next-IFD offset 0.
IfdLayout WriteIfd(TiffBuffer& buffer, std::uint32_t start, IfdList& entries);

// Position of the value field of an entry with the tag; 0 when the list has none.
std::uint32_t ValueFieldOf(const IfdLayout& layout, const IfdList& entries, std::uint16_t tag);

inline constexpr std::uint32_t Even(std::uint64_t value) {
    return static_cast<std::uint32_t>((value + 1) & ~std::uint64_t{1});
}

}  // namespace VEXO::exif
