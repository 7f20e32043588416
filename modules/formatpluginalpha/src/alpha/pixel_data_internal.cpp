// The IR pixel facet: every call reads the image's IR block, whose header the image checked against the
// block's size when it was inserted.

#include <formats/alpha/pixel_data_internal.h>

#include <formats/errors.h>

namespace morva::formats::alpha {

namespace {

std::uint8_t* pixelsOf(const _geometric_info_t* header) {
    // The block belongs to the image's IR part, which the facet may write through.
    return header != nullptr ? reinterpret_cast<std::uint8_t*>(const_cast<_geometric_info_t*>(header + 1))
                             : nullptr;
}

}  // namespace

PixelDataInternal::PixelDataInternal(SysImg& image, const filterChain::FrameId& frameId)
    : mImage(&image), mFrameId(frameId) {}

int PixelDataInternal::width() const {
    const auto* header = mImage->getGeometricInfo();
    return header != nullptr ? header->imageWidth : 0;
}

int PixelDataInternal::height() const {
    const auto* header = mImage->getGeometricInfo();
    return header != nullptr ? header->imageHeight : 0;
}

int PixelDataInternal::stride() const {
    const auto* header = mImage->getGeometricInfo();
    return header != nullptr ? header->pixelSize * header->imageWidth : 0;
}

std::uint8_t* PixelDataInternal::getPixeldata() {
    return pixelsOf(mImage->getGeometricInfo());
}

const std::uint8_t* PixelDataInternal::getPixeldata() const {
    return pixelsOf(mImage->getGeometricInfo());
}

filterChain::FrameId PixelDataInternal::getFrameId() const {
    return mFrameId;
}

std::error_code PixelDataInternal::setPixelData(const filterChain::CPUBufferView& pixels) {
    mFrameId = pixels.getFrameId();
    const int ownWidth = width();
    if (ownWidth == 0) {
        return make_error_code(errc::invalidPixelData);
    }
    if (pixels.getWidth() == ownWidth && pixels.getHeight() == height()) {
        return mImage->insertIr(pixels);
    }
    const double scale = static_cast<double>(pixels.getWidth()) / ownWidth;
    return mImage->updatePlenix(pixels, 0, 0, 0.0, scale);
}

void PixelDataInternal::setFrameId(const filterChain::FrameId& frameId) {
    mFrameId = frameId;
}

}  // namespace morva::formats::alpha
