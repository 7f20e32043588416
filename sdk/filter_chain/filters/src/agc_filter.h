#pragma once
// The interface of the automatic-gain-control filter, which maps 16-bit infrared signal to colours. It takes
// the signal on pin "input" and the frame object on pin "input Frame"; the colour result leaves through
// "output IR", the scale image through "output Scale" and the scale's signal limits through
// "output ScaleParams" (a parameters object with scaleMinSignal and scaleMaxSignal, 16-bit).
// Implementations register with the filter factory under "AgcFilter".
//
// The interface keeps the settings; a setter marks the filter dirty when the value changes, and the
// implementation applies the settings of its current mode when it is next prepared.

#include <cstdint>

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <morva/color.h>
#include <morva/color_distribution.h>

// X(type, Name, member): the tuning of the modes, named after the colour-distribution fields they take.
// clang-format off
#define MORVA_AGC_SETTINGS_(X) \
    X(float, Df, df) X(float, HeqLinearPercent, heqLinearPercent) \
    X(std::int32_t, HeqPlateauTruncation, heqPlateauTruncation) X(float, HeqTailPercent, heqTailPercent) \
    X(float, HistogramDf, histogramDf) X(HistogramModifier, HistogramModifierMode, histogramModifierMode) \
    X(float, MaxGain, maxGain) X(float, PercentPerBin, percentPerBin) X(float, LinearPercent, linearPercent) \
    X(float, OutlierPercent, outlierPercent) X(float, Gamma, gamma) X(float, D2br, d2br) \
    X(float, SmoothingFactor, smoothingFactor) X(float, DetailHeadroom, detailHeadroom) \
    X(std::int32_t, LceContrast, lceContrast) X(float, AlphaNoise, alphaNoise) X(float, BetaLf, betaLf) \
    X(float, BetaHf, betaHf) X(float, BetaMix, betaMix) X(float, HpBlendingAmount, hpBlendingAmount) \
    X(float, AdeLowLimit, adeLowLimit) X(float, AdeHighLimit, adeHighLimit) \
    X(float, AdeHeadRoom, adeHeadRoom) X(float, AdeFootRoom, adeFootRoom) X(float, AdeGain, adeGain) \
    X(float, AdeLinearMix, adeLinearMix) X(float, JtbSigmaR, jtbSigmaR) X(std::uint16_t, JtbAlpha, jtbAlpha)
// clang-format on

#define MORVA_AGC_ACCESSORS_(Type, Name, member) \
    Type get##Name() const noexcept {            \
        return member##_;                        \
    }                                            \
    virtual void set##Name(Type value);
#define MORVA_AGC_MEMBER_(Type, Name, member) Type member##_{};

namespace morva::filterChain {

class InputPin;
class OutputPin;

class AgcFilter : public virtual Filter {
public:
    enum class AgcMode : std::uint8_t {
        undefined = 0,
        histogramEqualization = 1,
        plateauHistogramEqualization = 2,
        dde = 3,
        entropy = 4,
        lce = 5,
        linear = 6,
        ade = 7,
        temperatureLinear = 8,
        jtb = 9,
    };

    static const char* getInterfaceName() noexcept { return "AgcFilter"; }

    static constexpr const char* inputPinName = "input";
    static constexpr const char* inputFramePinName = "input Frame";
    static constexpr const char* outputIrPinName = "output IR";
    static constexpr const char* outputScalePinName = "output Scale";
    static constexpr const char* outputScaleParamsPinName = "output ScaleParams";
    static constexpr const char* scaleMinSignalName = "scaleMinSignal";
    static constexpr const char* scaleMaxSignalName = "scaleMaxSignal";

    // The pins of those names, or null while the implementation has not added them.
    virtual InputPin* getInputPin() const;
    virtual InputPin* getInputFramePin() const;
    virtual OutputPin* getOutputIrPin() const;
    virtual OutputPin* getOutputScalePin() const;
    virtual OutputPin* getOutputScaleParamsPin() const;

    AgcMode getAgcMode() const noexcept { return mode_; }
    virtual void setAgcMode(AgcMode mode);
    ColorSpaceType getOutputColorSpace() const noexcept { return outputColorSpace_; }
    virtual void setOutputColorSpace(ColorSpaceType colorSpace);
    // Follow the signal range of each frame instead of keeping the last limits.
    bool isAutoAdjust() const noexcept { return autoAdjust_; }
    virtual void setAutoAdjust(bool autoAdjust);
    // Frames of a stream, which the damping factors smooth over; single images are taken as they are.
    bool isStreaming() const noexcept { return streaming_; }
    virtual void setIsStreaming(bool streaming);
    // Build the colour table of the signal as well.
    bool isCreateLUT() const noexcept { return createLut_; }
    virtual void setCreateLUT(bool createLut);

    MORVA_AGC_SETTINGS_(MORVA_AGC_ACCESSORS_)

private:
    AgcMode mode_ = AgcMode::undefined;
    ColorSpaceType outputColorSpace_ = ColorSpaceType::undefined;
    bool autoAdjust_ = true;
    bool streaming_ = false;
    bool createLut_ = false;
    MORVA_AGC_SETTINGS_(MORVA_AGC_MEMBER_)
};

}  // namespace morva::filterChain

#undef MORVA_AGC_ACCESSORS_
#undef MORVA_AGC_MEMBER_
