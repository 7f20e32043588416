// Recognises the format of arbitrary bytes from memory and from a stream; both must agree and stay in
// bounds whatever the length.

#include <imagefile/fileformat.h>

#include <vexo/memory_streams.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly size bytes, so reading one byte too far is caught even for tiny inputs.
    const std::vector<char> bytes(data, data + size);
    VEXO::RESULT memoryError = 0;
    const auto fromMemory = VEXO::CFileFormat::GetFileFormat(bytes.data(), bytes.size(), memoryError);

    VEXO::CMemoryInputStreambuf buffer(bytes.data(), bytes.data() + bytes.size());
    std::istream in(&buffer);
    VEXO::RESULT streamError = 0;
    const auto fromStream = VEXO::CFileFormat::GetFileFormat(in, streamError);

    if (fromMemory != fromStream || memoryError != streamError ||
        (fromMemory == VEXO::CFileFormat::FILEFORMAT_NONE) == (memoryError == VEXO::RES_OK)) {
        std::abort();
    }
    return 0;
}
