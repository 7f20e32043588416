#pragma once
// The basic-data facet over a simulated 640 x 480 camera frame. The facet's presentation, scale and
// colour-table operations come with the palette and colour-distribution work; until then the tests'
// subclass answers them by failing the test.

#include <memory>

#include <filter_chain/cpu_buffer.h>

#include <formats/alpha/basic_image_data.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {

class TestBasicImageData final : public BasicImageData {
public:
    using BasicImageData::BasicImageData;

    image::ThermalValue getUnderflow() const override { return missing<image::ThermalValue>(); }
    image::ThermalValue getOverflow() const override { return missing<image::ThermalValue>(); }
    std::uint16_t getSignalUnderflow() const override { return missing<std::uint16_t>(); }
    std::uint16_t getSignalOverflow() const override { return missing<std::uint16_t>(); }
    std::string getTextComment() const override { return missing<std::string>(); }
    void setTextComment(std::string_view) override { missing<void>(); }
    void setScale(const image::ThermalValue&, const image::ThermalValue&) override { missing<void>(); }
    image::ThermalValue getScaleMin() const override { return missing<image::ThermalValue>(); }
    image::ThermalValue getScaleMax() const override { return missing<image::ThermalValue>(); }
    std::uint16_t getScaleMaxSignalValue() const override { return missing<std::uint16_t>(); }
    std::uint16_t getScaleMinSignalValue() const override { return missing<std::uint16_t>(); }
    ColorLutResult createColorLut(bool, std::unique_ptr<filterChain::ColorLut>&&,
                                  HistogramFunction) const override {
        return missing<ColorLutResult>();
    }
    void setLevelSpan(int, int) override { missing<void>(); }
    void getLevelSpan(int&, int&) const override { missing<void>(); }
    span<const std::uint8_t> getColorSlots() const override { return missing<span<const std::uint8_t>>(); }
    void setColorSlots(span<const std::uint8_t>) override { missing<void>(); }
    filterChain::CPUBuffer getSketch() const override { return missing<filterChain::CPUBuffer>(); }
    void addSketch(const filterChain::CPUBuffer&) override { missing<void>(); }

private:
    template <typename T>
    static T missing() {
        ADD_FAILURE() << "not part of these tests";
        if constexpr (!std::is_void_v<T>) {
            return T{};
        }
    }
};

inline constexpr Size kLargeIrSize{640, 480};

inline constexpr int kRampSignals = 1024;

// The simulated camera's signals lie mostly above its calibrated range: a ramp of 0 to kRampSignals - 1
// across the range, below it and above it instead.
inline void loadRampImage(SysImg& image) {
    qvz::QVZSimulator simulator(true);
    simulator.create(kLargeIrSize, kVisualSize);
    simulator.updateNextFrame();
    const auto frame = simulator.getQVZData();
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame.data(), frame.size()), true));
    filterChain::CPUBuffer ramp(kLargeIrSize.width, kLargeIrSize.height, filterChain::PixelType::u16c1);
    for (int y = 0; y < kLargeIrSize.height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(ramp.getData(0, y));
        for (int x = 0; x < kLargeIrSize.width; ++x) {
            row[x] = static_cast<std::uint16_t>((y * kLargeIrSize.width + x) % kRampSignals);
        }
    }
    ASSERT_FALSE(image.insertIr(ramp));
}

class BasicImageDataTest : public ::testing::Test {
protected:
    void SetUp() override { loadRampImage(image); }

    // The IR pixels of the image, row after row.
    span<const std::uint16_t> pixels() const {
        const auto* header = image.getGeometricInfo();
        const auto count = static_cast<std::size_t>(header->imageWidth) * header->imageHeight;
        return {reinterpret_cast<const std::uint16_t*>(header + 1), count};
    }

    SysImg image;
    TestBasicImageData data{image};
};

}  // namespace morva::formats::alpha::test
