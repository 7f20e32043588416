// A super-resolution sub-frame viewed in place in the image buffer's part. The part comes from the file, so
// its header is checked against the part's bytes before the view is made.

#include <cstring>
#include <utility>

#include <formats/alpha/pixel_data_internal.h>
#include <imagefile/geometric_info.h>

namespace morva::formats::alpha {

PlenixPixelData::PlenixPixelData(const filterChain::FrameId& frameId) {
    mView.setFrameId(frameId);
}

PlenixPixelData PlenixPixelData::fromPart(span<const unsigned char> part,
                                          const filterChain::FrameId& frameId) {
    PlenixPixelData facet(frameId);
    if (part.data() == nullptr || part.size() < VEXO::kGeometricInfoSize) {
        return facet;
    }
    GEOMETRIC_INFO_T header{};
    std::memcpy(&header, part.data(), sizeof(header));
    // Only host-order 16-bit signal can be viewed as it lies; a part in the other byte order reads as a
    // pixel size of 512 and is refused here too.
    if (header.pixelSize != 2 || part.size() < VEXO::PixelBlockBytes(header)) {
        return facet;
    }
    filterChain::CPUBufferView view(part.data() + VEXO::kGeometricInfoSize,
                                    header.pixelSize * header.imageWidth, header.imageWidth,
                                    header.imageHeight, filterChain::PixelType::u16c1);
    view.setFrameId(frameId);
    facet.setPixelData(view);
    return facet;
}

int PlenixPixelData::width() const {
    return mView.getWidth();
}

int PlenixPixelData::height() const {
    return mView.getHeight();
}

int PlenixPixelData::stride() const {
    return mView.getStride();
}

std::uint8_t* PlenixPixelData::getPixeldata() {
    return const_cast<std::uint8_t*>(mData);
}

const std::uint8_t* PlenixPixelData::getPixeldata() const {
    return mData;
}

filterChain::FrameId PlenixPixelData::getFrameId() const {
    return mView.getFrameId();
}

std::error_code PlenixPixelData::setPixelData(const filterChain::CPUBufferView& pixels) {
    mView = pixels;
    // The view's writable getter answers null; its pixels are read through the const one.
    mData = std::as_const(mView).getData();
    return {};
}

}  // namespace morva::formats::alpha
