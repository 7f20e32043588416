#include <filter_chain/color_lut.h>

#include <cstring>
#include <system_error>

#include <filter_chain/conversion_filter.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>
#include <morva/format.h>
#include <morva/log.h>

namespace morva::filterChain {

ColorLut::~ColorLut() = default;

void ColorLut::getSpanColors(CPUBuffer& out, int count, std::uint16_t low, std::uint16_t high) const {
    const float step = (static_cast<float>(high) - static_cast<float>(low)) / static_cast<float>(count);
    const ColorSpaceType colorSpace = getColorSpace();
    const PixelType pixelType = ConversionFilter::getPixelType(colorSpace);
    const span<const Entry> lut = getConstLut();
    const unsigned shift = static_cast<unsigned>(getLutShift()) & 31u;
    const auto indexOf = [&](int row) -> std::size_t {
        const float signal = static_cast<float>(high) - static_cast<float>(row) * step;
        return static_cast<std::uint16_t>(static_cast<int>(signal)) >> shift;
    };

    // Every index is checked before anything is written, so a short table leaves out as it was.
    if (count > 0 && pixelType != PixelType::undefined) {
        if (Buffer::getBytesPerPixel(pixelType) < static_cast<int>(sizeof(Entry))) {
            MORVA_LOG_ERROR("Color table entries do not fit the pixels of {}", toOstreamString(colorSpace));
            throw std::system_error(make_error_code(errc::unsupportedColorSpaceType));
        }
        for (int row = 0; row < count; ++row) {
            if (indexOf(row) >= lut.size()) {
                MORVA_LOG_ERROR("Color table of {} entries has no entry {}", lut.size(), indexOf(row));
                throw std::system_error(make_error_code(errc::invalidInput));
            }
        }
    }
    if (Result<void> created = out.create(1, count, pixelType, Buffer::Flag::noPadding); !created) {
        throw std::system_error(created.error(), "Could not allocate color span buffer");
    }
    out.setColorSpace(colorSpace);
    for (int row = 0; row < count; ++row) {
        std::memcpy(out.getData(0, row, true), &lut[indexOf(row)], sizeof(Entry));
    }
}

}  // namespace morva::filterChain
