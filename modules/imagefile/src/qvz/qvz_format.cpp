#include <imagefile/qvz/qvz_format.h>

#include <cstring>

#include <morva/endian.h>

#include <vexo/platform/crc32.h>

const int endHead[] = {-2, 16, -2, -2, -2, -2, -1, -1, -1, -1, -1, -1, -1, -1, -2, -2, -2, 0};
const int endIndex[] = {-1, -1, -2, -2, -2, -2, -2, -2, -2, 0};
const int geomEndian[] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1, -1, 0};
const int* const ppHeadEndian[] = {endHead, nullptr};
const int* const ppIndexEndian[] = {endIndex, nullptr};
const int* const ppGeomEndian[] = {geomEndian, nullptr};

std::uint32_t DoEndian(const int* const* lists, void* record, std::uint32_t length) {
    if (lists == nullptr || record == nullptr || length == 0 || lists[0] == nullptr) {
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(record);
    std::uint64_t position = 0;
    for (const int* const* list = lists; *list != nullptr; ++list) {
        for (const int* step = *list; *step != 0; ++step) {
            if (*step > 0) {
                position += static_cast<std::uint64_t>(*step);
                if (position > length) {
                    return VEXO::DO_ENDIAN_OVERRUN;
                }
                continue;
            }
            const std::uint64_t width = *step == -1 ? 2 : *step == -2 ? 4 : 0;
            if (width == 0 || position + width > length) {
                return VEXO::DO_ENDIAN_OVERRUN;
            }
            morva::filesystem::swapEndianInPlace(bytes + position, width);
            position += width;
        }
    }
    return static_cast<std::uint32_t>(position);
}

void endianSwapWords(void* words, int count) {
    if (count > 0) {
        morva::filesystem::swapEndianInPlace(words, 2, static_cast<std::size_t>(count));
    }
}

void endianSwapDWords(void* words, int count) {
    if (count > 0) {
        morva::filesystem::swapEndianInPlace(words, 4, static_cast<std::size_t>(count));
    }
}

namespace VEXO {

std::uint32_t FixQvzRevision(int mainTag, std::uint32_t version) {
    const bool adjusted = mainTag == QVZ_TAG_IR_PIXELS || mainTag == QVZ_TAG_VISUAL_PIXELS ||
                          mainTag == QVZ_TAG_BASIC_IMAGE_DATA || mainTag == QVZ_TAG_FUSION ||
                          mainTag == QVZ_TAG_GPS;
    return adjusted && version > 255 ? version - 156 : version;
}

void HeaderToHost(const unsigned char* stored, tagVEXOFILEHEAD& header, bool swapped) {
    std::memcpy(&header, stored, sizeof header);
    if (swapped) {
        DoEndian(ppHeadEndian, &header, sizeof header);
    }
}

void HeaderToStored(const tagVEXOFILEHEAD& header, unsigned char* stored, bool swapped) {
    std::memcpy(stored, &header, sizeof header);
    if (swapped) {
        DoEndian(ppHeadEndian, stored, sizeof header);
    }
}

void EntryToHost(const unsigned char* stored, tagVEXOFILEINDEX& entry, bool swapped) {
    std::memcpy(&entry, stored, sizeof entry);
    if (swapped) {
        DoEndian(ppIndexEndian, &entry, sizeof entry);
    }
}

void EntryToStored(const tagVEXOFILEINDEX& entry, unsigned char* stored, bool swapped) {
    std::memcpy(stored, &entry, sizeof entry);
    if (swapped) {
        DoEndian(ppIndexEndian, stored, sizeof entry);
    }
}

bool HasMagic(const unsigned char* stored, const char (&magic)[4]) {
    return std::memcmp(stored, magic, sizeof magic) == 0;
}

std::uint32_t ComputeHeaderCrc(const tagVEXOFILEHEAD& header, const tagVEXOFILEINDEX* entries,
                               std::uint32_t entryCount) {
    tagVEXOFILEHEAD copy;
    std::memcpy(&copy, &header, sizeof copy);
    copy.headerCrc = 0;
    CCrc32 crc(CCrc32::kStandardPolynomial, false);
    crc.Calc(&copy, sizeof copy);
    if (entries != nullptr && entryCount != 0) {
        crc.Calc(entries, static_cast<std::size_t>(entryCount) * sizeof(tagVEXOFILEINDEX));
    }
    return crc.Value();
}

std::uint32_t ComputeDataCrc(const void* bytes, std::uint32_t size) {
    CCrc32 crc(CCrc32::kStandardPolynomial, false);
    return crc.Calc(bytes, size);
}

}  // namespace VEXO
