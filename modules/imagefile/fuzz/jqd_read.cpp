// Reads arbitrary bytes as a second-form container. The first byte picks the image index, the rest is the
// file. That reader takes paths only, so the file goes to a temporary file of this process. Each input is
// read with and without loading the blocks, counted, and its last image read; the buffer's own path reading
// (format detection first) reads it once more.

#include <imagefile/fileformat.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jqd/jqd_fileformat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <tkv_testing/temp_folder.h>

namespace {

void ReadWith(std::uint32_t flags, const char* path, unsigned index) {
    VEXO::CImageBuffer buffer(flags);
    VEXO::CJQDfileFormat reader;
    const VEXO::RESULT result = reader.ReadFile(buffer, path, index);
    if (result != VEXO::RES_OK && buffer.GetNumParts() != 0) {
        __builtin_trap();  // a failed read leaves nothing behind
    }
}

void ReadThroughBuffer(const char* path, unsigned index) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_JQD_PARTS | VEXO::CImageBuffer::READ_LOAD_PARTS);
    buffer.AllowFormat(VEXO::CFileFormat::FILEFORMAT_JQD, true);
    buffer.ReadFile(path, index);
    buffer.GetNoOfImages(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 20)) {
        return 0;
    }
    const unsigned index = data[0];
    const std::string file = tkv_test::WriteTempFile("input.jqd", data + 1, size - 1);
    if (file.empty()) {
        return 0;
    }
    constexpr std::uint32_t load = VEXO::CImageBuffer::READ_JQD_PARTS;
    constexpr std::uint32_t list = VEXO::CImageBuffer::READ_JQD_TAG_LIST;
    ReadWith(load | list, file.c_str(), index);
    ReadWith(list, file.c_str(), index);

    VEXO::CJQDfileFormat counter;
    const unsigned images = counter.GetNoOfImages(file.c_str());
    if (images > 1) {
        ReadWith(load, file.c_str(), images - 1);
        ReadWith(load, file.c_str(), images);  // one past the end
    }
    ReadThroughBuffer(file.c_str(), index);
    return 0;
}
