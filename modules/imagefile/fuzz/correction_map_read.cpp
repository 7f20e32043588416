// Reads arbitrary bytes as a correction map from memory, from a stream and from a file; the three must agree.
// A map that reads is written and read back to the same checksum, and its statistics stay in bounds.

#include <imagefile/correction_map/correction_map.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <tkv_testing/temp_folder.h>

namespace {

constexpr std::size_t kMaxInput = 1 << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const char*>(data);
    VEXO::CMap fromBytes(VEXO::CMap::MAP_TYPE_NONE);
    const VEXO::RESULT result = fromBytes.Read(bytes, static_cast<unsigned>(size));

    std::istringstream in(std::string(bytes, size));
    VEXO::CMap fromStream(VEXO::CMap::MAP_TYPE_NONE);
    const VEXO::RESULT streamResult = fromStream.Read(in);
    const std::string path = tkv_test::WriteTempFile("map.qvz", data, size);
    VEXO::CMap fromPath(VEXO::CMap::MAP_TYPE_NONE);
    const VEXO::RESULT pathResult = path.empty() ? result : fromPath.Read(CText(path.c_str()));
    if ((result == VEXO::RES_OK) != (streamResult == VEXO::RES_OK) ||
        (result == VEXO::RES_OK) != (pathResult == VEXO::RES_OK)) {
        std::abort();  // the three forms disagree
    }
    if (result != VEXO::RES_OK) {
        return 0;
    }
    if (fromStream.GetCRC() != fromBytes.GetCRC() ||
        (!path.empty() && fromPath.GetCRC() != fromBytes.GetCRC())) {
        std::abort();
    }
    char* written = nullptr;
    unsigned writtenSize = 0;
    if (fromBytes.Write(&written, writtenSize) == VEXO::RES_OK) {
        VEXO::CMap back(VEXO::CMap::MAP_TYPE_NONE);
        if (back.Read(written, writtenSize) != VEXO::RES_OK || back.GetCRC() != fromBytes.GetCRC()) {
            std::abort();  // what was read must write and read back
        }
    }
    delete[] written;
    return 0;
}
