#pragma once
// FusiondataInternal: the fusion facet of an alpha frame, over the image's fusion record (read and written
// in place) and SysImg for the visual picture, the fusion mode and the picture-in-picture area. Made only
// for images that hold IR, basic data, visual pixels and a fusion record.

#include <optional>

#include <formats/alpha/sysimg.h>
#include <formats/fusiondata.h>

namespace morva::formats::alpha {

class FusiondataInternal final : public Fusiondata {
public:
    // An adapter when the image is a fusion image with a fusion record; otherwise none.
    static std::optional<FusiondataInternal> create(SysImg& image, const filterChain::FrameId& frameId);

    FusiondataInternal(SysImg& image, FUSION_DATA_T& record, const filterChain::FrameId& frameId);

    float getZoomFactor() const override;
    void setZoomFactor(float zoom) override;
    std::int16_t getXpanVal() const override;
    void setXpanVal(std::int16_t pan) override;
    std::int16_t getYpanVal() const override;
    void setYpanVal(std::int16_t pan) override;
    std::uint16_t getFirstFusionX() const override;
    void setFirstFusionX(std::uint16_t x) override;
    std::uint16_t getLastFusionX() const override;
    void setLastFusionX(std::uint16_t x) override;
    std::uint16_t getFirstFusionY() const override;
    void setFirstFusionY(std::uint16_t y) override;
    std::uint16_t getLastFusionY() const override;
    void setLastFusionY(std::uint16_t y) override;
    // A stored mode other than 0 or 1 throws std::logic_error; setting one throws std::invalid_argument.
    image::ColorMode getColorMode() const override;
    void setColorMode(image::ColorMode mode) override;
    std::uint8_t getUseBlending() const override;
    float getRotateDeg() const override;
    void setRotateDeg(float degrees) override;
    double getBlend() const override;
    // Outside [0.0, 1.0] throws std::invalid_argument.
    void setBlend(double blend) override;
    long getFusionLevel() const override;
    // Level and span are 32-bit fields: a value they cannot hold throws std::invalid_argument naming the
    // field and stores nothing.
    void setFusionLevel(long level) override;
    unsigned long getFusionSpan() const override;
    void setFusionSpan(unsigned long span) override;
    std::uint8_t getUseLevelSpan() const override;
    void setUseLevelSpan(std::uint8_t use) override;
    std::uint8_t getOriginalMode() const override;
    std::uint32_t getValidModes() const override;
    float getHcfAlpha() const override;
    void setHcfAlpha(float alpha) override;
    void getJpegCompressedVisualPixelData(std::vector<char>& out) const override;
    std::uint8_t* getVisualPixeldata() override;
    const std::uint8_t* getVisualPixeldata() const override;
    int getVisualWidth() const override;
    int getVisualHeight() const override;
    // Three bytes per pixel, rows without padding.
    int getVisualStride() const override;
    void setFusionMode(image::FusionMode mode) override;
    image::FusionMode getFusionMode() const override;
    void setFusionPictureInPictureArea(const Rectangle& area) override;
    Rectangle getFusionPictureInPictureArea() const override;
    filterChain::FrameId getFrameId() const override;
    // Takes the picture's frame id, then replaces the visual part; a refused picture throws
    // std::system_error with the image's code.
    void setVisualData(const filterChain::CPUBufferView& pixels) override;

    void setFrameId(const filterChain::FrameId& frameId);

private:
    SysImg* mImage;
    FUSION_DATA_T* mRecord;
    filterChain::FrameId mFrameId;
};

}  // namespace morva::formats::alpha
