// Views over a frame's 16-bit radiometric pixels, tagged with the facet's frame id.

#include <formats/pixeldata.h>

namespace morva::formats {

namespace {

template <typename Area, typename Byte>
Area pixelArea(Byte* pixels, const Pixeldata& facet) {
    Area area(pixels, facet.stride(), facet.width(), facet.height(), filterChain::PixelType::u16c1);
    area.setFrameId(facet.getFrameId());
    return area;
}

}  // namespace

filterChain::CPUBufferView Pixeldata::getPixelData() const {
    return pixelArea<filterChain::CPUBufferView>(getPixeldata(), *this);
}

filterChain::CPUBufferSpan Pixeldata::getPixelData() {
    return pixelArea<filterChain::CPUBufferSpan>(getPixeldata(), *this);
}

}  // namespace morva::formats
