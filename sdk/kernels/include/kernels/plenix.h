#pragma once
// Multi-frame super-resolution of infrared frames.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace morva::imageProcessing {

// A 16-bit frame: a view of pixels someone else keeps, or pixels of its own.
struct Pixels {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes
    std::uint16_t* data = nullptr;
    std::unique_ptr<std::uint16_t[]> storage;  // set when the frame owns its pixels

    bool ownsPixels() const noexcept { return storage != nullptr; }
};

class Plenix {
public:
    // Upscales the frame set (the image's own frame first, then the stored sub-frames of width x height
    // with `stride` bytes per row, turned by `degrees` 0, 90 or 270 against the image) and writes the
    // registration it found. This build has no super-resolution engine: it returns no value, says so once in
    // the log, and leaves the outputs untouched.
    static std::optional<Pixels> create(std::vector<Pixels>& frames, int width, int height, int stride,
                                        int* translationX, int* translationY, float* rotation,
                                        std::uint16_t degrees);
};

}  // namespace morva::imageProcessing
