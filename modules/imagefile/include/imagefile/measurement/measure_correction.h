#pragma once
// The optional measurement-correction component: a plug-in that compensates the raw value measured at a pixel
// and may need pixels beyond a function's own geometry. Spots and boxes look it up by name when they are
// initialised and hold it until they are destroyed. Nothing in this system provides one, so without a
// registered component the functions measure the raw pixels and report their own rectangle.

#include <cstdint>

#include <imagefile/system_image/system_image_types.h>
#include <imagefile/vexo_rect.h>

class CSystemImageContainer;

class IMeasureCorrection {
public:
    // The name the component is registered under.
    static constexpr const char* kName = "measureCorrection";

    // Binds the component to an image; the first binding stays.
    virtual void Init(CSystemImageContainer* container, SYSIMG_TYPE_T imageType) = 0;
    // The 16-bit value measured instead of the pixel at (x, y) of pixels.
    virtual std::uint16_t PreCalcCompensateRawValue(int x, int y, const unsigned short* pixels) = 0;
    // Widens rect to the pixels the compensation reads.
    virtual void ExtendMeasureArea(VEXO::CVexoRect& rect) const = 0;
    // One holder more, one holder less.
    virtual void AddHolder() = 0;
    virtual void Release() = 0;

    virtual ~IMeasureCorrection() = default;
};

// The component registered under name with one holder added for the caller; null when there is none.
IMeasureCorrection* AcquireMeasureCorrection(const char* name);
// Registers the component answered for IMeasureCorrection::kName (null removes it). The component must
// outlive every function that acquired it.
void RegisterMeasureCorrection(IMeasureCorrection* component);
