#pragma once
// Synthetic radiometric frames without a camera: one container image (QVZ, host byte order) in memory,
// re-stamped and re-painted in place for every frame. The IR image is a vertical ramp of raw signal with a
// brighter band moving down one row per frame; the visual image is a rainbow line on every row that moves
// one pixel sideways every five frames. The emulated camera's stream reads it like a file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <morva/geometry.h>
#include <morva/span.h>

namespace morva::qvz {

class QVZSimulator {
public:
    // With a visual record; the time-zone offset of the host.
    QVZSimulator();
    // visualEnabled false: containers of the basic record and the IR record only.
    explicit QVZSimulator(bool visualEnabled);

    // Minutes east of UTC; the bias of the next stamps is its negative.
    void setTimeZoneOffset(std::chrono::minutes offset) { mTimeZoneOffset = offset; }

    // Builds the container and the frame sources for these sizes and paints the first frame (ramp and
    // rainbow, no band). A side outside 1 to 65535 throws std::invalid_argument like setGeometricSize, a
    // container above INT32_MAX bytes std::invalid_argument; either leaves the previous container as it was.
    void create(Size irSize, Size visualSize);

    // The next frame in place: time stamp, ramp with the band one row further, the rainbow moved by a fifth
    // of a pixel. Throws std::logic_error before create.
    void updateNextFrame();
    // Only the time stamp and the frame rate. Throws std::logic_error before create.
    void updateTimestamp();

    Size getIrSize() const { return mIrSize; }
    Size getDcSize() const { return mVisualSize; }

    // The container; changes in place on the next update and moves when create runs again.
    Bytes getQVZData() const { return {mContainer.data(), mContainer.size()}; }

private:
    void requireContainer() const;
    void stampTime();
    void paintSources(std::int32_t level, std::int32_t span);
    void copyInfrared();
    void paintRainbow(int shift);

    std::vector<std::int16_t> mBackground;
    std::vector<std::uint8_t> mContainer;
    std::vector<std::int16_t> mBand;
    std::size_t mIrPixelOffset = 0;
    std::size_t mVisualPixelOffset = 0;
    bool mVisualEnabled = true;
    float mRainbowPosition = 0;
    Size mIrSize;
    Size mVisualSize;
    std::int32_t mFrameCounter = 0;
    std::chrono::minutes mTimeZoneOffset;
    std::size_t mBasicOffset = 0;
    std::vector<std::uint8_t> mRainbowLine;  // unrotated, made once per create
};

}  // namespace morva::qvz
