#pragma once
// The visual image of a frame and its fusion settings.

#include <image/fusion_mode.h>

#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/frame_objects.h>
#include <morva/geometry.h>

#include <cstdint>
#include <vector>

namespace morva::formats {

class Fusiondata {
public:
    virtual ~Fusiondata() = default;

    virtual float getZoomFactor() const = 0;
    virtual void setZoomFactor(float zoom) = 0;
    virtual std::int16_t getXpanVal() const = 0;
    virtual void setXpanVal(std::int16_t pan) = 0;
    virtual std::int16_t getYpanVal() const = 0;
    virtual void setYpanVal(std::int16_t pan) = 0;
    virtual std::uint16_t getFirstFusionX() const = 0;
    virtual void setFirstFusionX(std::uint16_t x) = 0;
    virtual std::uint16_t getLastFusionX() const = 0;
    virtual void setLastFusionX(std::uint16_t x) = 0;
    virtual std::uint16_t getFirstFusionY() const = 0;
    virtual void setFirstFusionY(std::uint16_t y) = 0;
    virtual std::uint16_t getLastFusionY() const = 0;
    virtual void setLastFusionY(std::uint16_t y) = 0;
    virtual image::ColorMode getColorMode() const = 0;
    virtual void setColorMode(image::ColorMode mode) = 0;
    virtual std::uint8_t getUseBlending() const = 0;
    virtual float getRotateDeg() const = 0;
    virtual void setRotateDeg(float degrees) = 0;
    virtual double getBlend() const = 0;
    virtual void setBlend(double blend) = 0;
    virtual long getFusionLevel() const = 0;
    virtual void setFusionLevel(long level) = 0;
    virtual unsigned long getFusionSpan() const = 0;
    virtual void setFusionSpan(unsigned long span) = 0;
    virtual std::uint8_t getUseLevelSpan() const = 0;
    virtual void setUseLevelSpan(std::uint8_t use) = 0;
    virtual std::uint8_t getOriginalMode() const = 0;
    virtual std::uint32_t getValidModes() const = 0;
    virtual float getHcfAlpha() const = 0;
    virtual void setHcfAlpha(float alpha) = 0;
    virtual void getJpegCompressedVisualPixelData(std::vector<char>& out) const = 0;
    virtual std::uint8_t* getVisualPixeldata() = 0;
    virtual const std::uint8_t* getVisualPixeldata() const = 0;
    virtual int getVisualWidth() const = 0;
    virtual int getVisualHeight() const = 0;
    virtual int getVisualStride() const = 0;
    virtual void setFusionMode(image::FusionMode mode) = 0;
    virtual image::FusionMode getFusionMode() const = 0;
    virtual void setFusionPictureInPictureArea(const Rectangle& area) = 0;
    virtual Rectangle getFusionPictureInPictureArea() const = 0;
    virtual filterChain::FrameId getFrameId() const = 0;
    virtual void setVisualData(const filterChain::CPUBufferView& pixels) = 0;

    // Views over the visual pixels, made by the frame adapter.
    filterChain::CPUBufferView getVisualData() const;
    filterChain::CPUBufferSpan getVisualData();
};

}  // namespace morva::formats
