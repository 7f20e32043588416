#pragma once
// CMIsotherm: the definition of one isotherm band (function type 6): its type, attribute and colour, and its
// two levels, each held as a raw signal and as a temperature. It reads no pixels. It keeps both forms of the
// levels in line when a user sets one, when the converter is initialised again and when the image's latch
// mode changes; the colouriser draws the band and the area shapes measure the share of their pixels in it.
//
// Level bookkeeping: a set marks its form as changed (kChanged*), the next recalculation latches that form
// and derives the other (kRecalc*), and the next commit publishes the derived form and clears both marks.

#include <cstdint>
#include <memory>

#include <imagefile/color_space.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/image_colorizer_source.h>
#include <vexo/resource_value.h>

enum MFIsoType : int {
    MFISO_BELOW = 0,
    MFISO_ABOVE = 1,
    MFISO_INTERVAL = 2,
    MFISO_FIXSCALE_ABOVE = 3,
    MFISO_DUAL_ABOVE = 4,
    MFISO_DUAL_BELOW = 5,
    MFISO_INV_INTERVAL = 6,
    MFISO_DEWPOINT = 7,
    MFISO_FIXSCALE_BELOW = 8,
    MFISO_TYPE_KEEP = 9,  // no change; StrToType's answer for a refused name
};

enum MFIsoAttr : int {
    MFISO_SOLID = 0,
    MFISO_TRANSPARENT = 1,
    MFISO_UNCHANGED = 2,
    MFISO_LINKED = 3,
    MFISO_ATTR_KEEP = 4,
};

enum MFIsoCol : int {
    MFISO_PALETTE1 = 0,
    MFISO_PALETTE2 = 1,
    MFISO_RED = 2,
    MFISO_GREEN = 3,
    MFISO_BLUE = 4,
    MFISO_YELLOW = 5,
    MFISO_CYAN = 6,
    MFISO_MAGENTA = 7,
    MFISO_GRAY = 8,
    MFISO_PALETTE = 9,
    MFISO_YCBCR = 10,
    MFISO_COLOR_KEEP = 11,
};

class CMIsotherm : public CMeasureFunc {
public:
    // Changed-mode bits.
    static constexpr unsigned kChangedLowSignal = 0x0001;
    static constexpr unsigned kChangedHighSignal = 0x0002;
    static constexpr unsigned kChangedLowTemp = 0x0004;
    static constexpr unsigned kChangedHighTemp = 0x0008;
    static constexpr unsigned kFinalCalcRan = 0x0010;
    static constexpr unsigned kPublishAll = 0x0020;
    static constexpr unsigned kChangedType = 0x0040;
    static constexpr unsigned kChangedAttr = 0x0080;
    static constexpr unsigned kChangedColor = 0x0100;
    static constexpr unsigned kRecalcLowSignal = 0x1000;
    static constexpr unsigned kRecalcHighSignal = 0x2000;
    static constexpr unsigned kRecalcLowTemp = 0x4000;
    static constexpr unsigned kRecalcHighTemp = 0x8000;
    static constexpr unsigned kLevelChanges = 0x000F;

    // The setters' "no change" values for a level.
    static constexpr int kKeepSignal = 0x100000;
    static constexpr float kKeepTemp = 1048576.0f;
    static constexpr std::uint16_t kValidCalcMask = 0x14;

    CMIsotherm();
    // The defining constructor: node is the parent node (may be null), ycbcr may be null ((16, 16, 16)); a
    // non-zero allowedTypes replaces the class-wide allowed-type mask; colour 11 on isotherms 1 to 10 becomes
    // id - 1.
    CMIsotherm(VEXO::CServerResource* node, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id, MFIsoType type, MFIsoAttr attr, MFIsoCol color,
               const YCBCR_T* ycbcr, int high, int low, unsigned allowedTypes, float highT, float lowT);
    // Closes the held nodes; the nodes stay in the tree.
    ~CMIsotherm() override;
    CMIsotherm(const CMIsotherm&) = delete;
    CMIsotherm& operator=(const CMIsotherm&) = delete;

    // Name tables; the text functions answer "unknown" outside their ranges.
    static MFIsoType StrToType(const char* name, bool force);
    static MFIsoAttr StrToAttr(const char* name);
    static MFIsoCol StrToColor(const char* name);
    static const char* TypeName(int type);
    static const char* AttrName(int attr);
    static const char* ColorName(int color);
    static unsigned GetAllowedTypes();
    static void SetAllowedTypes(unsigned mask);
    // Null-ended name lists: the allowed types in type order (one class-wide list, rebuilt at each call),
    // the attributes, the colours.
    static const char* const* GetValidTypes();
    static const char* const* GetValidAttrs();
    static const char* const* GetValidColors();
    const char* GetTypeString() const { return TypeName(mType); }
    const char* GetAttrString() const { return AttrName(mAttr); }
    const char* GetColorString() const { return ColorName(mColor); }

    // Levels as signals or as temperatures (Kelvin); kKeep*, MFISO_*_KEEP and null mean no change. True when
    // anything changed (a YCbCr colour given always counts).
    bool SetIsotherm(MFIsoType type, MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr, int high, int low,
                     bool publish);
    bool SetIsothermT(MFIsoType type, MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr, float high,
                      float low, bool publish);
    void GetIsoData(unsigned* high, unsigned* low, MFIsoAttr* attr, MFIsoCol* color, YCBCR_T* ycbcr) const;
    // The levels a record keeps: a pending temperature request, else the requested or latched signals, else
    // the initial temperatures the first evaluation converts. True for signals, false for Kelvin.
    bool GetHeldLevels(double& high, double& low) const;
    // Takes levels from a record as the pending request (signals, or Kelvin), also when they equal the
    // current request, so that the next write keeps them in the same form.
    void RequestLevels(bool signals, double high, double low);
    MFIsoType GetType() const { return mType; }
    MFIsoAttr GetAttr() const { return mAttr; }
    MFIsoCol GetColor() const { return mColor; }
    const YCBCR_T& GetYCbCr() const { return mYCbCr; }
    unsigned GetChangedMode() const { return mChanged & ~kPublishAll; }
    // The definition as the colouriser takes it: limit1 the high level, limit2 the low level, both latched
    // signals (0 while unknown).
    void GetColorizerIsotherm(VEXO::ColorizerIsotherm& out) const;

    // Ids 1 and 2 the high level (calc-mask bit 0x4), 4 the low level (bit 0x10); otherwise 0 and out
    // untouched. A state of 1 gives way to the result-state override.
    virtual MFR_RES_STATE_T GetResultSignal(MFRidEnum id, int& out) const;
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;

    // Function slots.
    using CMeasureFunc::GetResult;
    using CMeasureFunc::SetActive;
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    // Type, attribute, colour and levels from the mirror of the own node, each checked as its node's setter
    // checks it; then the base's settings.
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SysimgTypeChanged() override;
    void PassResources(const CMeasureFunc* other) override;
    bool SetActive(bool active, const CBasicImageData* image) override;
    // Converts pending initial temperatures, then recalculates when a level changed or the converter or the
    // latch mode moved: answers 3 after a recalculation, 2 without one.
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override { return VEXO::RES_OK; }
    std::uint16_t GetValidCalcMask() const override { return kValidCalcMask; }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT RecalcLatchedLimits(VEXO::CMeasureConv* conv) override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

    // The nodes the isotherm holds open.
    enum HeldNode {
        kHighValid,
        kLowValid,
        kHigh,
        kLow,
        kHighT,
        kLowT,
        kTypeNode,
        kAttrNode,
        kColorNode,
        kColorY,
        kColorCb,
        kColorCr,
        kHeldNodes
    };
    static constexpr const char* kHeldNames[kHeldNodes] = {"highValid", "lowValid", "high",    "low",
                                                           "highT",     "lowT",     "type",    "attr",
                                                           "color",     "colorY",   "colorCb", "colorCr"};
    VEXO::CServerResource* GetHeldNode(HeldNode which) const { return mNodes[which]; }

private:
    void BindNodes(VEXO::CResource* node);
    void CloseNodes();
    // Tells the node's subscribers value without storing it and without telling its parent.
    void Announce(HeldNode which, const VEXO::CResourceValue& value);
    void WriteState(HeldNode which, MFR_RES_STATE_T state);
    bool SetKind(MFIsoAttr attr, MFIsoCol color, const YCBCR_T* ycbcr, bool publish);
    bool IsIntervalType() const { return mType == MFISO_INTERVAL || mType == MFISO_INV_INTERVAL; }
    void TakeInitialSignals(const VEXO::CMeasureConv& conv);
    void RecalcLevels(VEXO::CMeasureConv* conv);

    MFIsoType mType = MFISO_ABOVE;
    MFIsoAttr mAttr = MFISO_SOLID;
    MFIsoCol mColor = MFISO_PALETTE1;
    YCBCR_T mYCbCr{16, 16, 16};
    int mHigh = -1;
    int mLow = -1;
    VEXO::CTemperature mHighT{0.0};
    VEXO::CTemperature mLowT{0.0};
    MFR_RES_STATE_T mHighState = MFR_STATE_UNDEF;
    MFR_RES_STATE_T mLowState = MFR_STATE_UNDEF;
    int mReqHigh = -1;
    int mReqLow = -1;
    VEXO::CTemperature mReqHighT{0.0};
    VEXO::CTemperature mReqLowT{0.0};
    double mInitHighT = 0.0;
    double mInitLowT = 0.0;
    unsigned mChanged = 0;
    std::int32_t mConvCount = 0;
    VEXO::CServerResource* mNodes[kHeldNodes] = {};
};
