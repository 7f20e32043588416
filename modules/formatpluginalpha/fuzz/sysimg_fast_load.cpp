// Feeds arbitrary bytes to the adapter's fast path as a container in memory (falling back to the full load
// for unknown parts), then reads what went in through every accessor the facets use and stores it again. A
// malformed buffer may throw only the fast path's own logic errors, an accessor only its documented refusals
// (std::logic_error, which holds std::invalid_argument, and std::system_error); everything else must be an
// error code.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <formats/alpha/sysimg.h>

#include "support/guarded_reads.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 18;

unsigned sumBytes(const void* data, std::uint64_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        sum += bytes[i];
    }
    return sum;
}

// Touches every byte a pointer claims, so the sanitizers see a block shorter than its header says.
unsigned touch(const _geometric_info_t* block) {
    return block == nullptr ? 0 : sumBytes(block, VEXO::PixelBlockBytes(*block));
}

// Folds a value into a sum so that reading it cannot be left out.
template <typename T>
unsigned fold(const T& value) {
    return sumBytes(&value, sizeof(value));
}

// The records of the basic data, the visual size, the fusion getters, the camera, GPS and compass records
// and the whole-image statistics, as the facets read them.
unsigned readFacets(morva::formats::alpha::SysImg& image) {
    morva::formats::alpha::fuzz::GuardedReads guarded;
    guarded([&] { return image.getCalibParameters() != nullptr ? fold(*image.getCalibParameters()) : 0U; });
    guarded([&] { return image.getAdjustParameters() != nullptr ? fold(*image.getAdjustParameters()) : 0U; });
    guarded(
        [&] { return image.getPresentParameters() != nullptr ? fold(*image.getPresentParameters()) : 0U; });
    guarded([&] { return unsigned{image.getMinSpotRadius()}; });
    guarded([&] { return touch(image.getVisualGeometricInfo()); });
    guarded([&] { return unsigned{image.getVisualWidth()} + image.getVisualHeight(); });
    guarded([&] { return static_cast<unsigned>(image.getFusionMode()); });
    guarded([&] { return fold(image.getFusionWyrAlpha()); });
    guarded([&] { return fold(image.getFusionBlend()); });
    guarded([&] {
        const auto area = image.getFusionPIP();
        return static_cast<unsigned>(area.x) + static_cast<unsigned>(area.y) +
               static_cast<unsigned>(area.width) + static_cast<unsigned>(area.height);
    });
    guarded([&] { return image.getGpsInformation() ? 1U : 0U; });
    guarded([&] { return image.getCompassInformation() ? 1U : 0U; });
    guarded([&] { return image.getCameraInformation() ? 1U : 0U; });
    guarded([&] { return unsigned{image.isImageFusion()} + unsigned{image.isImageUnstable()}; });
    guarded([&] {
        const auto statistics = image.getImageStatistics(VEXO::CTemperature::TEMP_UNIT_CELSIUS);
        return static_cast<unsigned>(statistics.hotSpot.x) + static_cast<unsigned>(statistics.coldSpot.y);
    });
    return guarded.sum();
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
    sink = sink + readFacets(image);
    if (!error && image.isImageIR()) {
        // Extraction reads every part that went in.
        std::vector<char> stored;
        (void)image.storeImage(stored, nullptr, morva::image::FileFormat::qvz);
    }
    (void)sink;
    return 0;
}
