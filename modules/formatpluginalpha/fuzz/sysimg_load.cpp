// Feeds arbitrary bytes to the adapter's full load from memory (a container alone or inside a JPEG), reads
// the image information (camera, GPS, compass, creation date, display settings, voice, gas), both sketch
// overlays, the fusion getters and the text annotations, stores the image to memory and loads that again:
// the annotations must come back as they were read. Written again (unless the write check refuses them) they
// must survive a second round. Getters may throw only their documented refusals (std::system_error for a
// block they cannot read, std::logic_error and so std::invalid_argument); nothing else may escape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <formats/alpha/sysimg.h>

#include "support/guarded_reads.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using morva::formats::alpha::SysImg;

constexpr std::size_t kMaxInput = 1 << 18;

std::optional<Pairs> annotations(const SysImg& image) {
    try {
        return image.getTextAnnotations();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The image stored as a container and loaded into a fresh adapter; nothing when either step fails.
std::optional<Pairs> reloadedAnnotations(const SysImg& image) {
    std::vector<char> stored;
    if (image.storeImage(stored, nullptr, morva::image::FileFormat::qvz)) {
        return std::nullopt;
    }
    SysImg reloaded;
    if (reloaded.loadImage(morva::span<const unsigned char>(
                               reinterpret_cast<const unsigned char*>(stored.data()), stored.size()),
                           true)) {
        return std::nullopt;
    }
    auto pairs = annotations(reloaded);
    if (!pairs) {
        std::abort();  // a block this adapter stored must read back
    }
    return pairs;
}

// Every getter of the image information, the sketches and the fusion record; the sum keeps the reads.
unsigned readInformation(SysImg& image) {
    morva::formats::alpha::fuzz::GuardedReads guarded;
    guarded([&] { return image.getCameraInformation() ? 1U : 0U; });
    guarded([&] { return image.getGpsInformation() ? 1U : 0U; });
    guarded([&] { return image.getCompassInformation() ? 1U : 0U; });
    guarded([&] {
        const auto date = image.getImageCreationDateInfo();
        return static_cast<unsigned>(date.time.time_since_epoch().count()) + (date.offset ? 1U : 0U);
    });
    guarded([&] { return image.getDisplaySettings() ? 1U : 0U; });
    guarded([&] {
        const auto voice = image.getVoiceAnnotation();
        return unsigned{image.hasVoiceAnnotation()} +
               (voice ? static_cast<unsigned>(voice->data.size()) : 0U);
    });
    guarded([&] { return image.getGasQuantificationInputParameters() ? 1U : 0U; });
    guarded([&] { return image.getGasQuantificationResult() ? 1U : 0U; });
    for (const bool visual : {false, true}) {
        guarded([&] {
            return unsigned{image.isSketchInImage(visual)} + unsigned{image.isSketchVisible(visual)};
        });
        guarded([&] {
            const auto sketch = image.getSketchOverlay(visual);
            return sketch ? static_cast<unsigned>(sketch->getWidth()) : 0U;
        });
    }
    guarded([&] { return static_cast<unsigned>(image.getFusionMode()); });
    guarded([&] { return image.getFusionWyrAlpha() > 0.5f ? 1U : 0U; });
    guarded([&] { return image.getFusionBlend() > 0.5f ? 1U : 0U; });
    guarded([&] { return static_cast<unsigned>(image.getFusionPIP().width); });
    guarded([&] { return unsigned{image.getVisualWidth()} + image.getVisualHeight(); });
    return guarded.sum();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    SysImg image;
    if (image.loadImage(morva::span<const unsigned char>(data, size), true)) {
        return 0;
    }
    volatile unsigned sink = readInformation(image);
    (void)sink;
    const auto read = annotations(image);
    if (!read || !image.isImageIR()) {
        return 0;
    }
    if (const auto back = reloadedAnnotations(image); back && *back != *read) {
        std::abort();
    }
    try {
        image.setTextAnnotations(*read);
    } catch (const std::invalid_argument&) {
        return 0;  // refused as a whole: nothing was written
    }
    if (annotations(image) != read) {
        std::abort();
    }
    if (const auto back = reloadedAnnotations(image); back && *back != *read) {
        std::abort();
    }
    return 0;
}
