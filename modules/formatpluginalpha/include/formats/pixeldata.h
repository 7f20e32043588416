#pragma once
// The 16-bit radiometric pixels of a frame.

#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/frame_objects.h>

#include <cstdint>
#include <system_error>

namespace morva::formats {

class Pixeldata {
public:
    virtual ~Pixeldata() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    // Bytes per row.
    virtual int stride() const = 0;
    virtual std::uint8_t* getPixeldata() = 0;
    virtual const std::uint8_t* getPixeldata() const = 0;
    virtual filterChain::FrameId getFrameId() const = 0;
    virtual std::error_code setPixelData(const filterChain::CPUBufferView& pixels) = 0;

    // Views over the pixels, made by the frame adapter.
    filterChain::CPUBufferView getPixelData() const;
    filterChain::CPUBufferSpan getPixelData();
};

}  // namespace morva::formats
