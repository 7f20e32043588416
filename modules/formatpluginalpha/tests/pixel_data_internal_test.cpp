// The pixel facets: the IR facet's views over the image's IR block, its replacement through a buffer and
// its refusal without IR pixels; super-resolution parts viewed in place only when the part holds every pixel
// its header announces.

#include <cstdint>
#include <cstring>
#include <utility>

#include <formats/alpha/pixel_data_internal.h>
#include <formats/errors.h>
#include <imagefile/geometric_info.h>

#include "sysimg_pixels_support.h"

namespace morva::formats::alpha::test {
namespace {

using filterChain::FrameId;
using filterChain::PixelType;

constexpr FrameId kFrameId{1234, 7};

struct LoadedImage {
    SysImg image;
    LoadedImage() {
        const auto frame = simulatorFrame();
        EXPECT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }
};

TEST(PixelDataInternal, ViewsMatchTheIrBlock) {
    LoadedImage loaded;
    PixelDataInternal facet(loaded.image, kFrameId);
    const auto* header = loaded.image.getGeometricInfo();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(facet.width(), kIrSize.width);
    EXPECT_EQ(facet.height(), kIrSize.height);
    EXPECT_EQ(facet.stride(), 2 * kIrSize.width);
    EXPECT_EQ(facet.getPixeldata(), reinterpret_cast<const std::uint8_t*>(header + 1));

    const auto check = [&](const filterChain::Buffer& view) {
        EXPECT_EQ(view.getWidth(), kIrSize.width);
        EXPECT_EQ(view.getHeight(), kIrSize.height);
        EXPECT_EQ(view.getStride(), 2 * kIrSize.width);
        EXPECT_EQ(view.getPixelType(), PixelType::u16c1);
        EXPECT_EQ(view.getFrameId(), kFrameId);
        EXPECT_EQ(view.getData(0, 0), reinterpret_cast<const std::uint8_t*>(header + 1));
    };
    check(std::as_const(facet).getPixelData());
    const auto span = facet.getPixelData();
    check(span);
    EXPECT_EQ(span.getDataMutable(), facet.getPixeldata());

    const FrameId next{99, 8};
    facet.setFrameId(next);
    EXPECT_EQ(facet.getPixelData().getFrameId(), next);
}

TEST(PixelDataInternal, SetPixelDataOfTheImageSizeReplacesThePixelsAndTakesTheFrameId) {
    LoadedImage loaded;
    PixelDataInternal facet(loaded.image, kFrameId);
    const PaddedPixels pixels(kIrSize.width, kIrSize.height, 2, 6);
    auto view = pixels.view(PixelType::u16c1);
    const FrameId id{555, 9};
    view.setFrameId(id);
    ASSERT_FALSE(facet.setPixelData(view));
    EXPECT_EQ(facet.getFrameId(), id);
    EXPECT_EQ(facet.width(), kIrSize.width);
    EXPECT_EQ(pixelsOf(loaded.image.getGeometricInfo()), pixels.packed(2));
    const auto* data = facet.getPixeldata();
    EXPECT_EQ(Bytes(data, data + pixels.packed(2).size()), pixels.packed(2));
}

TEST(PixelDataInternal, WithoutIrPixelsEverythingIsEmptyAndSetPixelDataIsRefused) {
    SysImg empty;
    PixelDataInternal facet(empty, kFrameId);
    EXPECT_EQ(facet.width(), 0);
    EXPECT_EQ(facet.height(), 0);
    EXPECT_EQ(facet.stride(), 0);
    EXPECT_EQ(facet.getPixeldata(), nullptr);
    const auto view = std::as_const(facet).getPixelData();
    EXPECT_EQ(view.getWidth(), 0);
    EXPECT_EQ(view.getHeight(), 0);
    EXPECT_EQ(view.getData(), nullptr);

    const PaddedPixels pixels(8, 4, 2, 0);
    EXPECT_EQ(facet.setPixelData(pixels.view(PixelType::u16c1)), make_error_code(errc::invalidPixelData));
    EXPECT_EQ(empty.getGeometricInfo(), nullptr);
}

// A super-resolution part: header of width x height x pixelSize, then that many pixel bytes.
Bytes part(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    const auto header = VEXO::MakeGeometricInfo(width, height, pixelSize);
    Bytes bytes(VEXO::PixelBlockBytes(header));
    std::memcpy(bytes.data(), &header, sizeof(header));
    for (std::size_t i = sizeof(header); i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i);
    }
    return bytes;
}

TEST(PlenixPixelData, ViewsAWholePartInPlace) {
    for (const std::size_t extra : {0, 5}) {
        auto bytes = part(6, 4, 2);
        bytes.resize(bytes.size() + extra);
        const auto facet = PlenixPixelData::fromPart(span<const unsigned char>(bytes), kFrameId);
        EXPECT_EQ(facet.width(), 6);
        EXPECT_EQ(facet.height(), 4);
        EXPECT_EQ(facet.stride(), 12);
        EXPECT_EQ(facet.getPixeldata(), bytes.data() + 32);
        EXPECT_EQ(facet.getFrameId(), kFrameId);
        const auto view = facet.getPixelData();
        EXPECT_EQ(view.getData(), bytes.data() + 32);
        EXPECT_EQ(view.getPixelType(), PixelType::u16c1);
    }
}

TEST(PlenixPixelData, UnreadablePartsGiveAnEmptyView) {
    auto swapped = part(6, 4, 2);
    auto header = VEXO::MakeGeometricInfo(6, 4, 2);
    VEXO::SwapGeometricInfo(header);
    std::memcpy(swapped.data(), &header, sizeof(header));
    auto shortByOne = part(6, 4, 2);
    shortByOne.pop_back();
    auto headerOnly = part(6, 4, 2);
    headerOnly.resize(32);
    auto partialHeader = part(6, 4, 2);
    partialHeader.resize(31);
    // 65535 x 65535 pixels announced by a part that holds a handful.
    auto huge = part(1, 1, 2);
    reinterpret_cast<GEOMETRIC_INFO_T*>(huge.data())->imageWidth = 65535;
    reinterpret_cast<GEOMETRIC_INFO_T*>(huge.data())->imageHeight = 65535;
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"partial header", partialHeader},
        {"header only", headerOnly},
        {"one byte short", shortByOne},
        {"huge", huge},
        {"one byte per pixel", part(6, 4, 1)},
        {"three bytes per pixel", part(6, 4, 3)},
        {"other byte order", swapped},
    };
    for (const auto& [name, bytes] : cases) {
        const auto facet = PlenixPixelData::fromPart(span<const unsigned char>(bytes), kFrameId);
        EXPECT_EQ(facet.width(), 0) << name;
        EXPECT_EQ(facet.height(), 0) << name;
        EXPECT_EQ(facet.stride(), 0) << name;
        EXPECT_EQ(facet.getPixeldata(), nullptr) << name;
        EXPECT_EQ(facet.getFrameId(), kFrameId) << name;
    }
}

TEST(PlenixPixelData, SetPixelDataViewsTheGivenMemory) {
    const PaddedPixels pixels(5, 3, 2, 2);
    auto view = pixels.view(PixelType::u16c1);
    view.setFrameId(kFrameId);
    PlenixPixelData facet;
    EXPECT_FALSE(facet.setPixelData(view));
    EXPECT_EQ(facet.width(), 5);
    EXPECT_EQ(facet.stride(), pixels.stride);
    EXPECT_EQ(std::as_const(facet).getPixeldata(), pixels.bytes.data());
    EXPECT_EQ(facet.getPixeldata(), pixels.bytes.data());
    EXPECT_EQ(facet.getFrameId(), kFrameId);
}

}  // namespace
}  // namespace morva::formats::alpha::test
