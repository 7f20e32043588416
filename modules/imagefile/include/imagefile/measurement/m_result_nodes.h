#pragma once
// The result nodes of the measurement shapes. A shape holds each of them open from construction to
// destruction and is their only writer; they notify their subscribers only when the stored value really
// changes, so an evaluation that finds the same values again stays silent.

#include <imagefile/system_image/system_image_types.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>

class CSystemImageContainer;

// Attribute word of the change-filtered result nodes, and of the plain ones (the base class's default).
inline constexpr unsigned kMFuncFilteredResultAttr = 0x404113;
inline constexpr unsigned kMFuncPlainResultAttr = 0x4113;
// Owner group of result nodes: the image's notification sweep leaves them out.
inline constexpr std::uint16_t kMFuncResultGroup = 6;

// A node that stores like any other but clears "changed" when the new value equals the stored one (same
// type, same content; binary values the same bytes).
class CFilteredRes : public VEXO::CServerResource {
public:
    using VEXO::CServerResource::CServerResource;
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;
};

// The filtered int32, double and unicode results; the same filter with the result attribute word.
class CResMFuncIntFilter : public CFilteredRes {
public:
    CResMFuncIntFilter(const VEXO::CResourcePath& path, int initial = 0);
};
class CResMFuncDoubleFilter : public CFilteredRes {
public:
    CResMFuncDoubleFilter(const VEXO::CResourcePath& path, double initial = 0.0);
};
class CResMFuncUnicodeFilter : public CFilteredRes {
public:
    CResMFuncUnicodeFilter(const VEXO::CResourcePath& path, const wchar_t* initial = L"U");
};

// A temperature in Kelvin as the image presents it: rounded to "presPrec" decimals of its Celsius value.
// The offset is the 32-bit float 273.15, as the records store it.
double RoundToDecimals(double kelvin, int decimals);

// A temperature difference in Kelvin rounded to decimals (no offset: 0.5 K stays 0.5 K).
double RoundDifferenceToDecimals(double kelvin, int decimals);

// A temperature result (Kelvin, shown as Celsius). A written value is first rounded to the decimals of its
// image (none without a container); a value equal after rounding keeps the stored one and notifies nobody.
// Differences (a standard deviation, the difference of two results) round without the Celsius offset.
class CResMFuncTempResult : public CFilteredRes {
public:
    enum class Quantity { kTemperature, kDifference };

    CResMFuncTempResult(const VEXO::CResourcePath& path, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType, Quantity quantity = Quantity::kTemperature);
    VEXO::RESULT SetImpl(VEXO::CResourceValue& value, bool& changed) override;

private:
    int Decimals() const;

    CSystemImageContainer* mContainer;
    SYSIMG_TYPE_T mImageType;
    Quantity mQuantity;
};

// Creates a result node below parent, gives it the result owner group and holds it open; null (the node
// freed) when it cannot be added.
VEXO::CServerResource* AddResultNode(VEXO::CServerResource* parent, VEXO::CServerResource* node);

// Writes a state text without calling subscribers: the subscription bit is taken off around the write.
VEXO::RESULT SetQuietly(VEXO::CServerResource* node, const VEXO::CResourceValue& value);
