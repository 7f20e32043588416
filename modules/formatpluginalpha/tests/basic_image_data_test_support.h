#pragma once
// The basic-data facet over a simulated 640 x 480 camera frame. The facet's colour table comes with the
// image's presentation parameters for a colour table and the isotherm facet; until then the tests' subclass
// answers it by failing the test.

#include <cstring>
#include <memory>

#include <filter_chain/cpu_buffer.h>

#include <formats/alpha/basic_image_data.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {

class TestBasicImageData final : public BasicImageData {
public:
    using BasicImageData::BasicImageData;

    ColorLutResult createColorLut(bool, std::unique_ptr<filterChain::ColorLut>&&,
                                  HistogramFunction) const override {
        return missing<ColorLutResult>();
    }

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

inline float tableAt(const filterChain::CPUBuffer& table, std::size_t signal) {
    float value = 0.0f;
    std::memcpy(&value, table.getData() + signal * sizeof(float), sizeof(value));
    return value;
}

// Writes a value the facet never computes into the table's first entry, to see whether it computes again.
inline constexpr float kSentinel = -1.0f;
inline void plant(const filterChain::CPUBuffer& table) {
    std::memcpy(const_cast<filterChain::CPUBuffer&>(table).getData(), &kSentinel, sizeof(kSentinel));
}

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
