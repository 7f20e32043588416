// SysImg pixels from image buffers: a filter chain's IR or visual result becomes a pixel block and goes in
// through the part insertion. The buffer is checked here, once, against what a block can hold.

#include "sysimg_pixels.h"

#include <cstdint>
#include <limits>

#include <fmt/ostream.h>
#include <formats/errors.h>
#include <imagefile/system_image/basic_image_data.h>
#include <morva/log.h>

namespace morva::formats::alpha {

namespace {

using filterChain::PixelType;

constexpr std::uint16_t kIrPixelSize = 2;
constexpr std::uint16_t kVisualPixelSize = 3;
constexpr std::uint16_t kSubTagAsAdded = 1;
constexpr unsigned kIrVersion = 101;
constexpr int kMaxSide = std::numeric_limits<std::uint16_t>::max();

// The buffer's size fits a block header, its rows lie within its stride, and the block's pixel bytes fit
// the int its allocation takes.
std::error_code checkView(const filterChain::CPUBufferView& view, PixelType wanted, const char* what) {
    if (view.getPixelType() != wanted) {
        log::error("Cannot use {} image of pixel type {}, only {} is supported", what,
                   fmt::streamed(view.getPixelType()), fmt::streamed(wanted));
        return formats::make_error_code(errc::invalidPixelFormat);
    }
    const std::int64_t width = view.getWidth();
    const std::int64_t height = view.getHeight();
    const std::int64_t rowBytes = width * filterChain::Buffer::getBytesPerPixel(wanted);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || view.getStride() < rowBytes ||
        rowBytes * height > std::numeric_limits<int>::max() || view.getData() == nullptr) {
        log::error("Cannot use a {} image of {} x {} pixels with a row stride of {} bytes", what, width,
                   height, view.getStride());
        return std::make_error_code(std::errc::invalid_argument);
    }
    return {};
}

// A block for the view's pixels: header, then the rows without padding, uploaded from the view.
std::error_code uploadInto(_geometric_info_t& block, const filterChain::CPUBufferView& view, PixelType type) {
    const int width = view.getWidth();
    const int height = view.getHeight();
    filterChain::CPUBufferSpan span(reinterpret_cast<std::uint8_t*>(&block + 1),
                                    width * filterChain::Buffer::getBytesPerPixel(type), width, height, type);
    if (auto uploaded = span.upload(view); !uploaded) {
        return uploaded.error();
    }
    return {};
}

void setSize(_geometric_info_t& header, int width, int height, std::uint16_t pixelSize) {
    header.pixelSize = pixelSize;
    header.imageWidth = static_cast<std::uint16_t>(width);
    header.imageHeight = static_cast<std::uint16_t>(height);
    header.firstValidX = 0;
    header.firstValidY = 0;
    header.lastValidX = static_cast<std::uint16_t>(width - 1);
    header.lastValidY = static_cast<std::uint16_t>(height - 1);
}

}  // namespace

tagVEXOFILEINDEX irBlockIndex(const _geometric_info_t& block) {
    tagVEXOFILEINDEX index{};
    index.mainTag = QVZ_TAG_IR_PIXELS;
    index.subTag = kSubTagAsAdded;
    index.version = kIrVersion;
    index.dataSize = static_cast<std::uint32_t>(VEXO::PixelBlockBytes(block));
    return index;
}

std::variant<std::error_code, GeometricInfoPtr> makeIrBlock(const filterChain::CPUBufferView& view,
                                                            const _geometric_info_t& basicGeometry) {
    if (const auto error = checkView(view, PixelType::u16c1, "IR")) {
        return error;
    }
    if (basicGeometry.pixelSize != kIrPixelSize) {
        log::error("Cannot put 16-bit IR pixels into an image of {} bytes per pixel",
                   basicGeometry.pixelSize);
        return formats::make_error_code(errc::invalidPixelFormat);
    }
    auto header = basicGeometry;
    setSize(header, view.getWidth(), view.getHeight(), kIrPixelSize);
    auto block = allocateGeometricInfo(static_cast<int>(VEXO::PixelBytes(header)), header);
    if (const auto error = uploadInto(*block, view, PixelType::u16c1)) {
        return error;
    }
    return block;
}

std::error_code SysImg::insertIr(const filterChain::CPUBufferView& view) {
    if (getBasicImageData() == nullptr) {
        // Still refuse what could never go in, so a caller learns of a wrong buffer at once.
        if (const auto error = checkView(view, PixelType::u16c1, "IR")) {
            return error;
        }
        return {};
    }
    auto made = makeIrBlock(view, *basicPart()->GetGeometricInfo());
    if (const auto* error = std::get_if<std::error_code>(&made)) {
        return *error;
    }
    const auto& block = std::get<GeometricInfoPtr>(made);
    return insertIr(irBlockIndex(*block), block.get());
}

std::error_code SysImg::insertDc(const filterChain::CPUBufferView& view) {
    if (const auto error = checkView(view, PixelType::u8c3, "visual")) {
        return error;
    }
    GeometricInfoPtr block;
    {
        // Released before the insertion, which takes it again.
        MutexLock lock(mVisualMutex);
        _geometric_info_t header{};
        setSize(header, view.getWidth(), view.getHeight(), kVisualPixelSize);
        block = allocateGeometricInfo(static_cast<int>(VEXO::PixelBytes(header)), header);
        if (const auto error = uploadInto(*block, view, PixelType::u8c3)) {
            return error;
        }
    }
    return insertDc(block.get());
}

}  // namespace morva::formats::alpha
