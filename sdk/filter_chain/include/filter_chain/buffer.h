#pragma once
// The image that filters exchange, reduced to what the container builders need today: its size and a
// copy of its pixels into host memory. The concrete buffers (host memory, views, OpenCL) derive from it
// later and add pixel types, strides and uploads; the names here are the ones they keep.

#include <cstdint>

#include <morva/geometry.h>
#include <morva/result.h>

namespace morva::filterChain {

class Buffer {
public:
    virtual ~Buffer();

    int getWidth() const noexcept { return width_; }
    int getHeight() const noexcept { return height_; }
    Size getSize() const noexcept { return {width_, height_}; }
    void setWidth(int width) noexcept { width_ = width; }
    void setHeight(int height) noexcept { height_ = height; }
    bool isEmpty() const noexcept { return width_ == 0 || height_ == 0; }

    // Copies the pixels into caller memory whose rows start stride bytes apart. The destination must hold
    // height rows of stride bytes; a failure leaves its content unspecified.
    virtual Result<void> download(std::uint8_t* data, int stride, int width, int height) const = 0;

protected:
    Buffer() = default;
    Buffer(int width, int height) noexcept : width_(width), height_(height) {}
    Buffer(const Buffer&) = default;
    Buffer& operator=(const Buffer&) = default;

private:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace morva::filterChain
