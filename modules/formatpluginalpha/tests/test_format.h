#pragma once
// Smallest implementations of the format and map interfaces, told apart by a tag.

#include <formats/format.h>
#include <formats/map.h>

#include <image/palette.h>

namespace morva::formats::testing {

class TestFormat final : public Format {
public:
    explicit TestFormat(int value) : tag(value) {}

    Frame* getFrame() override { return nullptr; }
    const Frame* getFrame() const override { return nullptr; }
    std::error_code open(const std::filesystem::path&) override { return {}; }
    std::error_code open(std::istream&) override { return {}; }
    std::error_code openBuffer(span<const std::uint8_t>) override { return {}; }
    std::error_code loadQvzFast(span<const std::uint8_t>, const filterChain::FrameId&) override { return {}; }
    bool isImageLoaded() const override { return false; }
    std::error_code loadNOP(Size, std::optional<Size>) override { return {}; }
    std::error_code parseCalibrationData(span<const std::uint8_t>) override { return {}; }
    void first() override {}
    bool next() override { return false; }
    bool previous() override { return false; }
    void last() override {}
    std::size_t getSelectedIndex() const override { return 0; }
    void setSelectedIndex(std::size_t) override {}
    image::Palette getPalette() const override { return {}; }
    void setPalette(const image::Palette&) override {}
    std::size_t getCount() const override { return 1; }
    std::unique_ptr<Pixeldata> sr_first() override { return nullptr; }
    std::unique_ptr<Pixeldata> sr_next() override { return nullptr; }
    std::uint32_t sr_getCount() override { return 0; }
    std::error_code sr_setPixels(const filterChain::CPUBufferView&, int, int, double, double) override {
        return {};
    }
    bool isIR() const override { return true; }
    std::error_code cropImage(double, double, double, double) override { return {}; }
    void rotateImage(RotationAngle) override {}
    void flipImage(FlipType) override {}
    double getFrameRate() const override { return 0.0; }
    void setFrameRate(double) override {}

    int tag;
};

class TestMap final : public Map {
public:
    explicit TestMap(int type) : type_(type) {}

    int getWidth() const override { return 0; }
    int getHeight() const override { return 0; }
    int getFractionBits() const override { return 0; }
    void* getPixelData() override { return nullptr; }
    float* getFloatData() override { return nullptr; }
    bool load(const char*, std::size_t) override { return false; }
    int getType() override { return type_; }

private:
    int type_;
};

}  // namespace morva::formats::testing
