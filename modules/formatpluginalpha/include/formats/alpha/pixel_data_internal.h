#pragma once
// The pixel facets of an alpha frame: PixelDataInternal reads the image's IR block on every call and keeps
// no pixels; PlenixPixelData views one super-resolution part of the image buffer in place, valid only while
// that part exists.

#include <cstdint>
#include <system_error>

#include <filter_chain/cpu_buffer_view.h>
#include <formats/alpha/sysimg.h>
#include <formats/pixeldata.h>
#include <morva/span.h>

namespace morva::formats::alpha {

class PixelDataInternal final : public Pixeldata {
public:
    PixelDataInternal(SysImg& image, const filterChain::FrameId& frameId);

    // 0 (null pixels) while the image holds no IR block.
    int width() const override;
    int height() const override;
    int stride() const override;
    std::uint8_t* getPixeldata() override;
    const std::uint8_t* getPixeldata() const override;
    filterChain::FrameId getFrameId() const override;
    // Takes the view's frame id; a view of the image's size replaces the IR pixels, any other size is a
    // super-resolution result scaled by its width. Without IR pixels there is nothing to scale against:
    // invalidPixelData.
    std::error_code setPixelData(const filterChain::CPUBufferView& pixels) override;

    void setFrameId(const filterChain::FrameId& frameId);

private:
    SysImg* mImage;
    filterChain::FrameId mFrameId;
};

class PlenixPixelData final : public Pixeldata {
public:
    // An empty view with that frame id.
    explicit PlenixPixelData(const filterChain::FrameId& frameId = {});

    // A view over a super-resolution part's bytes (32-byte header, then the 16-bit pixels). A part shorter
    // than its header announces, or with pixels other than 2 bytes, gives an empty view.
    static PlenixPixelData fromPart(span<const unsigned char> part, const filterChain::FrameId& frameId);

    int width() const override;
    int height() const override;
    int stride() const override;
    // The part belongs to the image buffer, which owns a writable copy: both getters hand out its pixels.
    std::uint8_t* getPixeldata() override;
    const std::uint8_t* getPixeldata() const override;
    filterChain::FrameId getFrameId() const override;
    // Views the same memory as pixels; never fails.
    std::error_code setPixelData(const filterChain::CPUBufferView& pixels) override;

private:
    filterChain::CPUBufferView mView;
    const std::uint8_t* mData = nullptr;
};

}  // namespace morva::formats::alpha
