#include "tiff_builder.h"

#include <morva/endian.h>

#include <imagefile/exif_writer.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace VEXO::exif {

void TiffBuffer::Reach(std::size_t end) {
    if (end > mBytes.size()) {
        mBytes.resize(end, 0xFF);
    }
}

void TiffBuffer::Put8(std::size_t at, std::uint8_t value) {
    Reach(at + 1);
    mBytes[at] = value;
}

void TiffBuffer::Put16(std::size_t at, std::uint16_t value) {
    Reach(at + 2);
    morva::filesystem::storeLittleEndian(value, &mBytes[at]);
}

void TiffBuffer::Put32(std::size_t at, std::uint32_t value) {
    Reach(at + 4);
    morva::filesystem::storeLittleEndian(value, &mBytes[at]);
}

void TiffBuffer::PutBytes(std::size_t at, const void* bytes, std::size_t size) {
    if (size == 0) {
        return;
    }
    Reach(at + size);
    std::memcpy(mBytes.data() + at, bytes, size);
}

IfdEntry& IfdList::Add(std::uint16_t tag, std::uint16_t type, std::uint32_t count, int dataRank) {
    // The lists are built by this writer in ascending tag order; running out of room is a programming error.
    IfdEntry& entry = mEntries.at(mCount++);
    entry = IfdEntry{};
    entry.tag = tag;
    entry.type = type;
    entry.count = count;
    entry.dataRank = dataRank;
    return entry;
}

void IfdList::Short(std::uint16_t tag, std::uint16_t value) {
    IfdEntry& entry = Add(tag, TIFF_SHORT, 1);
    morva::filesystem::storeLittleEndian(value, entry.own.data());
    entry.size = 2;
}

void IfdList::Long(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    IfdEntry& entry = Add(tag, type, 1);
    morva::filesystem::storeLittleEndian(value, entry.own.data());
    entry.size = 4;
}

void IfdList::Byte(std::uint16_t tag, std::uint8_t value) {
    IfdEntry& entry = Add(tag, TIFF_BYTE, 1);
    entry.own[0] = value;
    entry.size = 1;
}

void IfdList::Rationals(std::uint16_t tag, const std::uint32_t* pairs, unsigned n, int dataRank) {
    IfdEntry& entry = Add(tag, TIFF_RATIONAL, n, dataRank);
    for (std::size_t word = 0; word < 2u * n; ++word) {
        for (std::size_t i = 0; i < 4; ++i) {
            entry.own[word * 4 + i] = static_cast<std::uint8_t>(pairs[word] >> (8 * i));
        }
    }
    entry.size = 8 * n;
}

void IfdList::Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator, int dataRank) {
    const std::uint32_t pair[2] = {numerator, denominator};
    Rationals(tag, pair, 1, dataRank);
}

void IfdList::Text(std::uint16_t tag, const char* text, std::size_t maxChars, int dataRank) {
    const std::size_t length = text == nullptr ? 0 : strnlen(text, maxChars);
    IfdEntry& entry = Add(tag, TIFF_ASCII, static_cast<std::uint32_t>(length + 1), dataRank);
    entry.external = reinterpret_cast<const std::uint8_t*>(text);
    entry.size = static_cast<std::uint32_t>(length);
    entry.zeroTail = 1;
}

void IfdList::FixedText(std::uint16_t tag, const char* text, std::size_t textBytes, std::uint32_t count,
                        int dataRank) {
    const std::size_t length = strnlen(text, std::min<std::size_t>(textBytes, count - 1));
    IfdEntry& entry = Add(tag, TIFF_ASCII, count, dataRank);
    entry.external = reinterpret_cast<const std::uint8_t*>(text);
    entry.size = static_cast<std::uint32_t>(length);
    entry.zeroTail = count - static_cast<std::uint32_t>(length);
}

void IfdList::Raw(std::uint16_t tag, std::uint16_t type, const void* bytes, std::uint32_t count,
                  int dataRank) {
    IfdEntry& entry = Add(tag, type, count, dataRank);
    entry.external = static_cast<const std::uint8_t*>(bytes);
    entry.size = count;
}

namespace {

void PutValue(TiffBuffer& buffer, std::size_t at, const IfdEntry& entry) {
    buffer.PutBytes(at, entry.Bytes(), entry.size);
    for (std::uint32_t i = 0; i < entry.zeroTail; ++i) {
        buffer.Put8(at + entry.size + i, 0);
    }
}

}  // namespace

IfdLayout WriteIfd(TiffBuffer& buffer, std::uint32_t start, IfdList& entries) {
    const std::size_t n = entries.Count();
    IfdLayout layout;
    layout.start = start;
    layout.nextFieldPos = static_cast<std::uint32_t>(start + 2 + 12 * n);
    std::uint32_t data = layout.nextFieldPos + 4;

    std::array<std::size_t, IfdList::kCapacity> order{};
    std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), std::size_t{0});
    std::stable_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
        [&entries](std::size_t a, std::size_t b) { return entries[a].dataRank < entries[b].dataRank; });

    std::array<std::uint32_t, IfdList::kCapacity> valueOffset{};
    for (std::size_t k = 0; k < n; ++k) {
        IfdEntry& entry = entries[order[k]];
        if (entry.makerNote == nullptr && entry.Length() <= 4) {
            continue;
        }
        valueOffset[order[k]] = data;
        std::uint64_t length = entry.Length();
        if (entry.makerNote != nullptr) {
            length = EmitMakerNote(buffer.Bytes(), *entry.makerNote, data);
            entry.count = static_cast<std::uint32_t>(length);
        } else {
            PutValue(buffer, data, entry);
        }
        data = Even(data + length);
    }

    buffer.Put16(start, static_cast<std::uint16_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const IfdEntry& entry = entries[i];
        const std::size_t at = start + 2 + 12 * i;
        buffer.Put16(at, entry.tag);
        buffer.Put16(at + 2, entry.type);
        buffer.Put32(at + 4, entry.count);
        layout.valueFieldPos[i] = static_cast<std::uint32_t>(at + 8);
        if (entry.makerNote == nullptr && entry.Length() <= 4) {
            PutValue(buffer, at + 8, entry);
        } else {
            buffer.Put32(at + 8, valueOffset[i]);
        }
    }
    buffer.Put32(layout.nextFieldPos, 0);
    layout.end = data;
    buffer.Reach(layout.end);
    return layout;
}

std::uint32_t ValueFieldOf(const IfdLayout& layout, const IfdList& entries, std::uint16_t tag) {
    for (std::size_t i = 0; i < entries.Count(); ++i) {
        if (entries[i].tag == tag) {
            return layout.valueFieldPos[i];
        }
    }
    return 0;
}

}  // namespace VEXO::exif
