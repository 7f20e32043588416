// Feeds arbitrary bytes to the adapter's fast path as a container in memory (falling back to the full load
// for unknown parts), then reads what went in through the accessors and stores it again. A malformed
// buffer may throw only the fast path's own logic errors; everything else must be an error code.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <formats/alpha/sysimg.h>

namespace {

constexpr std::size_t kMaxInput = 1 << 18;

// Touches every byte a pointer claims, so the sanitizers see a block shorter than its header says.
unsigned touch(const _geometric_info_t* block) {
    if (block == nullptr) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(block);
    unsigned sum = 0;
    for (std::uint64_t i = 0; i < VEXO::PixelBlockBytes(*block); ++i) {
        sum += bytes[i];
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    morva::formats::alpha::SysImg image;
    std::error_code error;
    try {
        error = image.loadQvzFast(morva::span<const unsigned char>(data, size));
    } catch (const std::logic_error&) {
        return 0;
    }
    volatile unsigned sink = touch(image.getGeometricInfo());
    if (const auto* visual = image.getVisualpixels()) {
        sink = sink + touch(reinterpret_cast<const _geometric_info_t*>(visual) - 1);
    }
    if (const auto* basic = image.getBasicImageData()) {
        sink = sink + basic->geometricInfo.imageWidth;
    }
    if (!error && image.isImageIR()) {
        // Extraction reads every part that went in.
        std::vector<char> stored;
        (void)image.storeImage(stored, nullptr, morva::image::FileFormat::qvz);
    }
    (void)sink;
    return 0;
}
