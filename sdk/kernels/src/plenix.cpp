#include <kernels/plenix.h>

#include <morva/log.h>

#include <atomic>

namespace morva::imageProcessing {

std::optional<Pixels> Plenix::create(std::vector<Pixels>& /*frames*/, int /*width*/, int /*height*/,
                                     int /*stride*/, int* /*translationX*/, int* /*translationY*/,
                                     float* /*rotation*/, std::uint16_t /*degrees*/) {
    // Callers fall back to the image's own frame; one line tells why, not one per image.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        MORVA_LOG_WARN("Super-resolution is not available in this build");
    }
    return std::nullopt;
}

}  // namespace morva::imageProcessing
