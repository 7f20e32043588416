// Reads arbitrary bytes as a container from memory: image 0, the image count, the last image and the one
// after it. An image that reads is written again and must read back with the same blocks; a map it holds
// is read and evaluated.

#include <imagefile/correction_map/correction_map.h>
#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>
#include <vexo/memory_streams.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <vector>

namespace {

struct Block {
    std::uint32_t tag;
    unsigned version;
    std::vector<char> bytes;
};

// Revisions above 255 of some tags drop by 156 on every read (an old numbering), so only lower ones must
// survive a round trip unchanged.
bool SameBlocks(const std::vector<Block>& first, const std::vector<Block>& second) {
    if (first.size() != second.size()) {
        return false;
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].tag != second[i].tag || first[i].bytes != second[i].bytes ||
            (first[i].version <= 255 && first[i].version != second[i].version)) {
            return false;
        }
    }
    return true;
}

// The tagged blocks, or nothing when one of them is still compressed (its reading may differ).
std::vector<Block> BlocksOf(const VEXO::CImageBuffer& buffer, bool& comparable) {
    std::vector<Block> blocks;
    comparable = true;
    for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
        const VEXO::CImageBuffer::PART_T* part = buffer.GetPartByIndex(i);
        if (part->type != VEXO::CImageBuffer::PART_QVZ_TAG) {
            continue;
        }
        comparable = comparable && (part->subTag < QVZ_SUBTAG_PNG || part->subTag > QVZ_SUBTAG_JPEG);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        part->value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        blocks.push_back({part->mainTag, revision, std::vector<char>(bytes, bytes + (bytes ? size : 0))});
    }
    return blocks;
}

std::unique_ptr<VEXO::CImageBuffer> NewBuffer(bool checksums) {
    auto buffer = std::make_unique<VEXO::CImageBuffer>(VEXO::CImageBuffer::READ_LOAD_PARTS |
                                                       VEXO::CImageBuffer::READ_TAG_LIST);
    buffer->AllowRadiometricFormats(true);
    buffer->SetFileMode(VEXO::CFileFormat::FILEFORMAT_QVZ);
    buffer->SetUseChecksums(checksums);
    return buffer;
}

void CheckRoundTrip(const VEXO::CImageBuffer& read) {
    VEXO::CQVZfileFormat writer;
    char* written = nullptr;
    unsigned size = 0;
    if (writer.WriteFile(read, &written, size) != VEXO::RES_OK) {
        return;  // e.g. a mode that asks for a codec this build lacks
    }
    const std::unique_ptr<char[]> owned(written);
    auto again = NewBuffer(true);
    VEXO::CQVZfileFormat reader;
    if (reader.ReadFile(*again, written, size, 0) != VEXO::RES_OK) {
        __builtin_trap();  // our own output must read
    }
    bool firstComparable = false;
    bool secondComparable = false;
    const auto first = BlocksOf(read, firstComparable);
    const auto second = BlocksOf(*again, secondComparable);
    if (firstComparable && !SameBlocks(first, second)) {
        __builtin_trap();
    }
}

void EvaluateMap(const VEXO::CImageBuffer& buffer) {
    VEXO::CMap map(VEXO::CMap::MAP_TYPE_NONE);
    if (map.Read(buffer) != VEXO::RES_OK) {
        return;
    }
    unsigned short median = 0;
    unsigned short high = 0;
    unsigned short low = 0;
    unsigned short average = 0;
    double mean = 0;
    map.GetMedian(map.GetRect(), &median, &high, &low, 0.0, 0.1);
    map.GetAverage(&average);
    map.GetAverage(&mean);
    map.GetStdDev(&mean);
    map.GetCRC();
    map.Flip(VEXO::CMap::ORIGIN_BOTTOM_RIGHT);
    map.DownSample(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    auto buffer = NewBuffer(false);  // CRCs off, so mutations reach the blocks
    VEXO::CQVZfileFormat reader;
    if (reader.ReadFile(*buffer, bytes, static_cast<unsigned>(size), 0) == VEXO::RES_OK) {
        CheckRoundTrip(*buffer);
        EvaluateMap(*buffer);
    }

    VEXO::CMemoryInputStreambuf memory(bytes, bytes + size);
    std::istream in(&memory);
    auto sequence = NewBuffer(true);
    VEXO::CQVZfileFormat counter;
    const unsigned images = counter.GetNoOfImages(in, sequence.get());
    if (images > 1) {
        sequence->RemoveParts(true);
        counter.ReadFile(*sequence, in, images - 1);
        sequence->RemoveParts(true);
        counter.ReadFile(*sequence, in, VEXO::CFileFormat::kNextImage);
    }
    return 0;
}
