#pragma once
// CMDiff: the difference between two results of other functions of the same record, term 0 minus term 1.
// Each term names a function by type and id and one of its results; the difference asks the function for
// it (so the function's own corrections apply) and combines the two states. A term that gives no value
// (missing, inactive, unknown, outside the image) gives no difference: 0 K and "U".

#include <cstdint>
#include <memory>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/temperature.h>

class CMDiff : public CMeasureFunc {
public:
    struct Term {
        MFUNC_TYPE_T type = MFUNC_NONE;
        unsigned id = 0;
        MFRidEnum result = MFR_NONE;
        bool operator==(const Term&) const = default;
    };

    // Setter arguments that keep their field.
    static constexpr MFUNC_TYPE_T kKeepType = static_cast<MFUNC_TYPE_T>(14);
    static constexpr unsigned kKeepId = 0xFFFF;
    static constexpr MFRidEnum kKeepResult = MFR_KEEP;
    static constexpr std::uint16_t kValidCalcMask = 0x2;

    // A difference of no image (for AllocCopy).
    CMDiff();
    // Binds to the image with the two terms (keep values take the default terms) and, when its node is new,
    // adds its nodes below it (results unless embedded).
    CMDiff(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
           IMeasureRecord* record, unsigned id, MFUNC_TYPE_T type0, unsigned id0, MFRidEnum result0,
           MFUNC_TYPE_T type1, unsigned id1, MFRidEnum result1);
    // The same with the default terms and no new child nodes (a file's measurement block).
    CMDiff(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
           IMeasureRecord* record, unsigned id);
    CMDiff(const CMDiff&) = delete;
    CMDiff& operator=(const CMDiff&) = delete;
    ~CMDiff() override;

    // Term 0 or 1: each field that differs and is not its keep value is replaced; true when one was. Any
    // other index is refused with false.
    bool SetTerm(unsigned index, MFUNC_TYPE_T type, unsigned id, MFRidEnum result);
    bool GetTerm(unsigned index, MFUNC_TYPE_T& type, unsigned& id, MFRidEnum& result) const;
    // The process-wide default pair that SetDefault copies into a difference.
    static bool SetDefaultTerm(unsigned index, MFUNC_TYPE_T type, unsigned id, MFRidEnum result);
    static bool GetDefaultTerm(unsigned index, MFUNC_TYPE_T& type, unsigned& id, MFRidEnum& result);

    // The state of term 0 minus term 1 from the terms' states s0 and s1.
    static MFR_RES_STATE_T CombineStates(MFR_RES_STATE_T s0, MFR_RES_STATE_T s1);

    // CMarkerBase and CMeasureFunc slots.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SysimgTypeChanged() override;
    void PassResources(const CMeasureFunc* other) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;
    std::uint16_t GetValidCalcMask() const override { return kValidCalcMask; }
    // Any result id gives the difference; a signal (kelvin false) is none: state 0, value untouched.
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

private:
    enum ResultNode { kValueValid, kValueT, kResultNodes };
    static constexpr const char* kResultNames[kResultNodes] = {"valueValid", "valueT"};

    static bool ApplyTerm(Term& term, MFUNC_TYPE_T type, unsigned id, MFRidEnum result);
    VEXO::RESULT AddNodes(VEXO::CServerResource* node);
    void BindNodes(VEXO::CResource* node);
    void CloseNodes();

    Term mTerms[2];
    VEXO::CTemperature mDiff{0.0};
    MFR_RES_STATE_T mState = MFR_STATE_UNDEF;
    VEXO::CServerResource* mNodes[kResultNodes] = {};
};
