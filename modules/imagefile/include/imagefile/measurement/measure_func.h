#pragma once
// CMeasureFunc: the base of every measurement function placed on a thermal image (the shapes derive from
// it). It holds what all functions share: which results to compute and which comes first, local object
// parameters that replace the image's for this function (current values and a stored copy), the reference
// and latch settings, and the binding to its image (container, image type, record) and to its own tree node,
// on which it holds one open reference. Its static operations are the name tables of function types, result
// ids and result states, each one table read in both directions.
//
// No lock of its own: callers hold the image's lock.

#include <cstdint>
#include <memory>
#include <span>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/radiometry/temperature.h>
#include <imagefile/system_image/system_image_types.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CMeasureConv;
class CResource;
class CResourcePath;
class CServerResource;
}  // namespace VEXO

class CBasicImageData;
class CSystemImageContainer;

class CMeasureFunc : public CMarkerBase {
public:
    // The local parameters: mask and values, current and stored alike.
    struct LocalParams {
        std::uint16_t mask = 0;
        float emissivity = 0.0f;
        float distance = 0.0f;
        float ambTemp = 0.0f;
        bool operator==(const LocalParams&) const = default;
    };

    // Attribute word of result nodes.
    static constexpr unsigned kDefaultResultResAttr = 0x4113;
    // Wide characters of the id label, with its terminator.
    static constexpr unsigned kIdLabelChars = 10;

    CMeasureFunc() = default;
    // Closes the function's node.
    ~CMeasureFunc() override;

    // CMarkerBase slots. SetActive(false) publishes the inactive state.
    bool SetActive(bool active) override;
    // Loads the settings from prefix + the absolute path of the function's node (a mirror subtree):
    // "calcMask", "active", "isReference" (true makes it the reference), "referenceType" (at most 15),
    // "referenceTemp", "usesGrid", "label" (not empty) and the local parameters. Missing nodes are skipped;
    // answers 0.
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;

    // Slots added, in order.
    // Prepares CopyContent: closes this function's node and opens other's (unless they are the same); the
    // node pointer itself is copied by CopyFunc. A shape also moves the result nodes it holds.
    virtual void PassResources(const CMeasureFunc* other);
    // As SetActive(bool); the image is not used.
    virtual bool SetActive(bool active, const CBasicImageData* image);
    // Gathers the function's statistics over the raw pixels (laid out GetFramebufRect wide).
    virtual int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                        const CMarkerBaseList* functions) = 0;
    // The base step, which a shape calls at the end of its own: when this is the record's reference function
    // and its result of the reference type is valid, the record's reference delta becomes that result minus
    // the reference temperature.
    virtual VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions);
    virtual VEXO::RESULT CommitResult(bool notify) = 0;
    virtual VEXO::RESULT CommitInactive() = 0;
    // Stores mask AND GetValidCalcMask(); true when the stored mask changed.
    virtual bool SetCalcMask(std::uint16_t mask);
    virtual std::uint16_t GetValidCalcMask() const = 0;
    // The base answers the result-state override and writes nothing.
    virtual MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const;
    virtual MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const;
    // The base has no position: false, nothing written.
    virtual bool GetMxMnPos(MFRidEnum id, int& x, int& y) const;
    virtual VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const = 0;
    // ERR_UNSUPPORTED in the base.
    virtual VEXO::RESULT RecalcLatchedLimits(VEXO::CMeasureConv* conv);
    // Owner (0, 1), local mask 0x40, local values from the image's object parameters (0 without an image),
    // stored block equal to the current one.
    virtual VEXO::RESULT SetDefault(const CBasicImageData* image);

    // Binds the function: stores container, image type, record, type and id, labels it with the id and takes
    // its node, the child named by the id under *node. An existing child is taken and *node becomes null; a
    // missing one is made (kind 6, attributes 0x80044000) and *node becomes it, telling the shape to add its
    // leaves. Clears the list link. Answers the failure of adding a new node (the function then has none).
    VEXO::RESULT InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node, CSystemImageContainer* container,
                          SYSIMG_TYPE_T imageType, IMeasureRecord* record, unsigned id);
    bool IsEmbedded() const { return mRecord != nullptr; }
    CSystemImageContainer* GetContainer() const { return mContainer; }
    SYSIMG_TYPE_T GetImageType() const { return mImageType; }
    IMeasureRecord* GetMeasureRecord() const { return mRecord; }
    VEXO::CServerResource* GetNode() const { return mNode; }
    MFUNC_TYPE_T GetFuncType() const { return static_cast<MFUNC_TYPE_T>(FuncType()); }

    std::uint16_t GetCalcMask() const { return mCalcMask; }
    // Refused (false, nothing changes) above 15 or when its bit is off in the calc mask.
    bool SetPrioFunc(MFRidEnum id);
    MFRidEnum GetPrioFunc() const { return mPrioFunc; }
    bool SetMFROverride(MFR_RES_STATE_T state);
    MFR_RES_STATE_T GetMFROverride() const { return mResOverride; }

    // Local parameters. The Set forms change current and stored values (a value equal to the current one
    // leaves the stored one as it is); the Temporary forms only the current one. Emissivity outside 0..1 and
    // masks with bits of 0xFC00 are refused with false.
    bool SetLocalParamMask(std::uint16_t mask);
    std::uint16_t GetLocalParamMask() const { return mLocal.mask; }
    bool SetLocalEmissivity(float emissivity);
    bool SetLocalDistance(float distance);
    bool SetLocalTAmb(float ambTemp);
    bool SetTemporaryLocalEmissivity(float emissivity);
    bool SetTemporaryLocalDistance(float distance);
    bool SetTemporaryLocalTAmb(float ambTemp);
    void ResetToStoredLocalParams() { mLocal = mStored; }
    float GetLocalEmissivity() const { return mLocal.emissivity; }
    float GetLocalDistance() const { return mLocal.distance; }
    float GetLocalTAmb() const { return mLocal.ambTemp; }
    const LocalParams& GetLocalParams() const { return mLocal; }
    const LocalParams& GetStoredLocalParams() const { return mStored; }
    // Also sets or clears MFLOP_GRID of the current mask; answers 0.
    VEXO::RESULT SetUsesGrid(bool uses);
    bool UsesGrid() const { return mUsesGrid; }
    // Loads "parMask", "emissivity", "objectDistance" and "ambTemp" from the children of node that exist;
    // ERR_BAD_DATA without a node.
    VEXO::RESULT SyncLocalPars(VEXO::CResource* node);

    // Reference. SetReference makes this the record's reference function whatever the flag (the record's
    // answer; ERR_BAD_POINTER without a record).
    VEXO::RESULT SetReference(bool reference);
    bool IsReference() const;
    // ERR_BAD_DATA above 16 (value kept).
    VEXO::RESULT SetReferenceType(MFRidEnum id);
    MFRidEnum GetReferenceType() const { return mRefType; }
    VEXO::RESULT SetReferenceTemp(const VEXO::CTemperature& temp);
    VEXO::RESULT GetReferenceTemp(VEXO::CTemperature& temp) const;

    // Latch.
    VEXO::RESULT SetLatchMode(std::uint16_t mode);
    std::uint16_t GetLatchMode() const { return mLatchMode; }
    // Keeps signal, power and temperature consistent with the one the latch mode names (0 signal, 1 power,
    // 2 temperature), clipping the power to the conversion's range; answers the state of the clip as
    // ConvMCVvalState maps it. Any other mode changes nothing and answers 0. trace logs the steps.
    MFR_RES_STATE_T CalcLatchedValues(VEXO::CMeasureConv* conv, int& signal, double& power,
                                      VEXO::CTemperature& temp, bool trace) const;

    // Offset of column x, row y in the raw pixels: x + y * the record's frame width (0 without a record).
    std::uint32_t GetPixelOffset(std::uint16_t x, std::uint16_t y) const;
    static std::uint32_t GetPixelOffset(std::uint16_t x, std::uint16_t y, std::uint32_t width) {
        return static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y) * width;
    }
    bool IsGeometryValid() const { return mGeometryValid; }

    // The frame the raw pixels are laid out in: the record's, else the image's whole block.
    VEXO::CVexoRect FrameRect() const;
    // The image's valid pixel area (inclusive); the default rectangle without an image.
    static VEXO::CVexoRect ValidArea(const CBasicImageData* image);
    // The record's grid map when the function uses the grid and the map covers frame; empty otherwise, so a
    // walk never reads past a short map.
    std::span<const std::uint8_t> UsableGrid(const VEXO::CVexoRect& frame) const;
    // The pixels a walk may read: the image's valid area within the frame; empty without an image.
    VEXO::CVexoRect ReadableRect(const CBasicImageData* image) const;

    static unsigned GetDefaultResultResAttr() { return kDefaultResultResAttr; }

    // Name tables. Text to value compares the whole text case-sensitively and answers 0 (MFUNC_NONE,
    // MFR_NONE) for any text it does not accept.
    // "spot", "mbox", ... ; "none" (0, 13, above 13), " " (5, 10), "script" (11), null (12) are given but
    // not accepted back.
    static MFUNC_TYPE_T ResNameToMFType(const char* name);
    static const char* MFTypeToResName(MFUNC_TYPE_T type);
    // Temperature-result leaf names ("valueT", "maxT", ...); null for ids without one.
    static MFRidEnum ResNameToMFRid(const char* name);
    static const char* MFRidToResName(MFRidEnum id);
    // Priority names ("value", "max", ..., "-" for 9); "-" for ids outside 1 to 10.
    static MFRidEnum ResNameToPrioRes(const char* name);
    static const char* PrioResToResName(MFRidEnum id);
    // Marks of states 0 to 8 ("?" outside them); state 7 is "d" narrow and U+0394 wide.
    static const char* GetStatusChar(MFR_RES_STATE_T state);
    static const wchar_t* GetStatusWChar(MFR_RES_STATE_T state);
    // Clip state of the conversion to a result state: 1, 2, 3 stay, 4 gives 5, anything else 0.
    static MFR_RES_STATE_T ConvMCVvalState(int clipState);

protected:
    // The base part of a shape's CopyContent: PassResources(&other), then every base field of other,
    // node included, except the list link.
    void CopyFunc(const CMeasureFunc& other);
    void SetGeometryValid(bool valid) { mGeometryValid = valid; }
    // The record asked for reference and frame: the function's own, else the measurement part of its
    // container's image when that implements IMeasureRecord; null when neither.
    IMeasureRecord* FindRecord() const;

private:
    bool SetCurrent(float LocalParams::*field, float value, bool alsoStored);

    std::uint16_t mCalcMask = 0;
    MFRidEnum mPrioFunc = MFR_NONE;
    LocalParams mLocal;
    LocalParams mStored;
    std::uint16_t mLatchMode = MF_LATCH_NONE;
    MFR_RES_STATE_T mResOverride = MFR_STATE_UNDEF;
    CSystemImageContainer* mContainer = nullptr;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_FIRST;
    IMeasureRecord* mRecord = nullptr;
    VEXO::CServerResource* mNode = nullptr;
    MFRidEnum mRefType = MFR_VALUE;
    VEXO::CTemperature mRefTemp{0.0};
    bool mUsesGrid = false;
    bool mGeometryValid = true;
};
