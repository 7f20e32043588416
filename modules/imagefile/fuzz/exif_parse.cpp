// Walks arbitrary bytes as the TIFF data of an EXIF block; what was read is written again and must read back
// the same. A record taken from the bytes as they stand is written too, as a caller might hand one over.

#include <imagefile/exif_reader.h>
#include <imagefile/exif_writer.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void WriteAndReadBack(const _exif_data_t& record, const std::uint8_t* thumbnail,
                      std::size_t thumbnailLength) {
    VEXO::EXIF_WRITE_INPUT_T input;
    input.software = "fuzz";
    input.imageWidth = 64;
    input.imageHeight = 48;
    input.thumbnail = thumbnail;
    input.thumbnailLength = thumbnailLength;
    std::vector<std::uint8_t> segment;
    if (VEXO::BuildExifSegment(record, input, segment) != VEXO::RES_OK) {
        return;
    }
    Check(segment.size() >= 10 && segment.size() <= 0xFFFF + 2);
    Check((std::size_t{segment[2]} << 8 | segment[3]) + 2 == segment.size());
    _exif_data_t again = VEXO::MakeEmptyExifData();
    VEXO::EXIF_THUMBNAIL_T place;
    Check(VEXO::ReadExifTiff(again, segment.data() + 10, segment.size() - 10, 0, &place) == VEXO::RES_OK);
    Check(strnlen(again.model, sizeof(again.model)) == strnlen(record.model, sizeof(record.model) - 1) &&
          std::strncmp(again.model, record.model, sizeof(record.model) - 1) == 0);
    Check(std::strncmp(again.description, record.description, sizeof(record.description) - 1) == 0);
    Check(again.orientation == record.orientation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    VEXO::EXIF_THUMBNAIL_T thumbnail;
    if (VEXO::ReadExifTiff(record, data, size, 0, &thumbnail) == VEXO::RES_OK) {
        Check(std::uint64_t{thumbnail.offset} + thumbnail.length <= size);
        WriteAndReadBack(record, data + thumbnail.offset, thumbnail.length);
    }
    if (size >= sizeof(_exif_data_t)) {
        _exif_data_t raw;
        std::memcpy(&raw, data, sizeof(raw));
        WriteAndReadBack(raw, data + sizeof(raw), size - sizeof(raw));
    }
    return 0;
}
