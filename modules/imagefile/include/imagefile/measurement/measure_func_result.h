#pragma once
// The latest results of one measurement function, kept apart from the function by the image's results part
// and published below its node (".measureResult.spot.1.valueT"). CMeasureFuncResult holds what both kinds
// share: calc mask, priority result, the result-state override, the binding to the image and the node named
// by the id, and the leaves, which one table per kind drives (made, bound, passed on copy, closed).
// CMSpotResult holds the one value of a spot, CMAreaResult the statistics of an area.
//
// Every write goes to the slot its result id names in a fixed table; ids the kind does not hold, values no
// slot can hold (not finite, outside the slot's integer range) and unknown states are refused with a code
// and change nothing. The leaves are read-only views (m_result_views.h) that look the result up in the
// image's results part at each read, so a write never touches them; subscribers hear of new results through
// the image's refresh once the results part has been updated.
//
// No lock of its own: callers hold the image's lock.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include <imagefile/measurement/marker_base.h>
#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/radiometry/temperature.h>
#include <imagefile/system_image/system_image_types.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

namespace VEXO {
class CResource;
class CServerResource;
}  // namespace VEXO

class CBasicImageData;
class CSystemImageContainer;

class CMeasureFuncResult : public CMarkerBase {
public:
    // Which view a leaf is, reading its result id.
    enum class LeafKind : std::uint8_t {
        kState,   // the state mark (wide)
        kTemp,    // the value in Kelvin
        kInt,     // the raw value, truncated toward zero
        kDouble,  // the raw value
        kCoordX,  // x of the maximum's or minimum's position
        kCoordY,  // y of it
    };
    struct Leaf {
        const char* name;
        LeafKind kind;
        MFRidEnum id;
        bool resetWhenInactive;  // CommitInactive resets it
    };
    static constexpr unsigned kMaxLeaves = 23;
    static constexpr std::uint16_t kDefaultCalcMask = 0xFFFF;
    // Highest result id a calc mask has a bit for.
    static constexpr unsigned kMaxResultId = 15;

    ~CMeasureFuncResult() override;

    // CMarkerBase slots. SetActive(false) runs CommitInactive.
    bool SetActive(bool active) override;
    // Rebinds the leaves to "<folder>.<id>" below the results part of the container's image: the tree's
    // failure (bindings kept) when that node is missing.
    VEXO::RESULT SysimgTypeChanged() override;

    // Slots added, in order.
    // Prepares CopyContent: this result's own node and leaves are closed and other's opened where they
    // differ (only the own node when other is of another kind); the pointers are copied afterwards.
    virtual void PassResources(const CMeasureFuncResult* other);
    // As SetActive(bool); the image is not used.
    virtual bool SetActive(bool active, const CBasicImageData* image);
    // Stores the mask as given; true when it changed.
    virtual bool SetCalcMask(std::uint16_t mask);
    // Writes the mark of state 0 into each bound validity leaf with the subscription bit taken off around
    // the write (a read-only view refuses the value; the bit is set afterwards either way). Answers 0.
    virtual VEXO::RESULT CommitInactive();
    // The slot's value (Kelvin or signal units) and its state after the override; 0 and nothing written for
    // a result the calc mask or the kind does not hold. The base holds none and answers the override.
    virtual MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const;
    virtual MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const;
    // The position of the maximum (3) or minimum (5) of an area; false and nothing written otherwise.
    virtual bool GetMxMnPos(MFRidEnum id, int& x, int& y) const;
    // Owner (0, 1) and override 0.
    virtual VEXO::RESULT SetDefault(const CBasicImageData* image);
    // Stores x (Kelvin with kelvin, else signal units) and state into the slot of id: 0 when that changed
    // something, ERR_NO_CHANGE when it held that already. Refused, nothing changed: ERR_OUT_OF_RANGE for an
    // id the kind has no slot for or an x outside the slot's integer range, ERR_WRONG_STATE when the calc
    // mask lacks the id's bit, ERR_BAD_PARAMETER for a state above MFR_STATE_ERROR, an x that is not finite,
    // or a form the slot does not take.
    virtual VEXO::RESULT SetResult(MFRidEnum id, double x, bool kelvin, MFR_RES_STATE_T state) = 0;

    // Stores container, image type, type and id, labels the result with its id and takes the node named by
    // the id below *node: an existing one (*node becomes null), else a new one (*node becomes it, for the
    // leaves). Clears the list link; answers the failure of adding a new node.
    VEXO::RESULT InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node, CSystemImageContainer* container,
                          SYSIMG_TYPE_T imageType, unsigned id);

    std::uint16_t GetCalcMask() const { return mCalcMask; }
    // No checks; true when it changed.
    bool SetPrioFunc(MFRidEnum id);
    MFRidEnum GetPrioFunc() const { return mPrioFunc; }
    // True when it changed.
    bool SetMFROverride(MFR_RES_STATE_T state);
    MFR_RES_STATE_T GetMFROverride() const { return mResOverride; }
    CSystemImageContainer* GetContainer() const { return mContainer; }
    SYSIMG_TYPE_T GetImageType() const { return mImageType; }
    MFUNC_TYPE_T GetFuncType() const { return static_cast<MFUNC_TYPE_T>(FuncType()); }
    VEXO::CServerResource* GetNode() const { return mNode; }
    // The leaf of that name, or null (not bound, or not a leaf of this kind).
    VEXO::CServerResource* LeafNode(const char* name) const;

    static constexpr unsigned GetDefaultResultResAttr() { return 0x111; }

protected:
    // One value with its state; raw holds signal units.
    struct Slot {
        double raw = 0.0;
        VEXO::CTemperature value{0.0};
        MFR_RES_STATE_T state = MFR_STATE_UNDEF;
        bool operator==(const Slot& other) const {
            return raw == other.raw && static_cast<double>(value) == static_cast<double>(other.value) &&
                   value.GetIsDiff() == other.value.GetIsDiff() && state == other.state;
        }
    };
    // The 16-bit raw sample of result id 9.
    struct RawSample {
        std::uint16_t value = 0;
        bool valid = false;
        bool operator==(const RawSample&) const = default;
    };
    // How a slot keeps its raw value.
    enum class RawForm { kInteger, kDouble };

    explicit CMeasureFuncResult(std::span<const Leaf> leaves);

    // True when the calc mask holds id (ids above kMaxResultId never).
    bool Holds(MFRidEnum id) const;
    // S after the override rule.
    MFR_RES_STATE_T Overridden(MFR_RES_STATE_T state) const;
    // The checks of SetResult on x for a slot that takes it in that form: 0 when it may be stored.
    static VEXO::RESULT CheckValue(double x, bool kelvin, RawForm form);
    // x as a 16-bit count; ERR_BAD_PARAMETER or ERR_OUT_OF_RANGE (nothing written) when it is none.
    static VEXO::RESULT To16(double x, std::uint16_t& out);
    // Writes x into slot as SetResult describes (already checked); true when the slot changed.
    static bool StoreSlot(Slot& slot, double x, bool kelvin, MFR_RES_STATE_T state, RawForm form);
    // The raw sample from x (signal units; kept with kelvin) and its validity: SetResult's answer.
    VEXO::RESULT StoreRawSample(RawSample& sample, double x, bool kelvin, bool valid);
    MFR_RES_STATE_T ReadSlot(const Slot& slot, double& value, bool kelvin) const;
    MFR_RES_STATE_T ReadSlot(const Slot& slot, VEXO::CTemperature& value) const;
    MFR_RES_STATE_T ReadRawSample(const RawSample& sample, double& value, bool kelvin) const;
    // 0 when changed, else ERR_NO_CHANGE.
    static VEXO::RESULT Changed(bool changed);

    // What the binding constructors do: InitFunc, SetDefault, then the leaves below the result's new node
    // (views made for the result's type and id, added and opened in table order) or its existing node
    // (opened by name).
    void Bind(MFUNC_TYPE_T type, VEXO::CServerResource* parent, CSystemImageContainer* container,
              SYSIMG_TYPE_T imageType, unsigned id);
    // The base part of CopyContent: PassResources(&other), then every base field except the list link.
    void CopyResult(const CMeasureFuncResult& other);
    // The folder below the results part that holds results of this kind.
    virtual const char* FolderName() const = 0;

private:
    void BindLeaves(VEXO::CResource* node);
    void CloseLeaves();

    std::span<const Leaf> mLeafTable;
    std::array<VEXO::CServerResource*, kMaxLeaves> mLeaves{};
    std::uint16_t mCalcMask = kDefaultCalcMask;
    MFRidEnum mPrioFunc = MFR_NONE;
    MFR_RES_STATE_T mResOverride = MFR_STATE_UNDEF;
    CSystemImageContainer* mContainer = nullptr;
    SYSIMG_TYPE_T mImageType = SYSIMG_TYPE_FIRST;
    VEXO::CServerResource* mNode = nullptr;
};

class CMSpotResult : public CMeasureFuncResult {
public:
    static constexpr Leaf kLeaves[] = {
        {"valueValid", LeafKind::kState, MFR_VALUE, true}, {"valueT", LeafKind::kTemp, MFR_VALUE, false},
        {"valueS", LeafKind::kInt, MFR_VALUE, false},      {"rawValid", LeafKind::kState, MFR_RAW, false},
        {"rawS", LeafKind::kInt, MFR_RAW, false},
    };

    // Type 1, id 0, no node (for AllocCopy).
    CMSpotResult();
    // Binds to the results part's "spot" node (parent) and adds or binds the leaves.
    CMSpotResult(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                 unsigned id);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;
    // 1 (calc-mask bit 1): value and state. 9 (signal units only, no calc-mask check): the raw sample, valid
    // exactly when state is 1.
    VEXO::RESULT SetResult(MFRidEnum id, double x, bool kelvin, MFR_RES_STATE_T state) override;

protected:
    const char* FolderName() const override { return "spot"; }

private:
    Slot mValue;
    RawSample mRaw;
};

class CMAreaResult : public CMeasureFuncResult {
public:
    static constexpr Leaf kLeaves[] = {
        {"maxValid", LeafKind::kState, MFR_MAX, true},
        {"maxT", LeafKind::kTemp, MFR_MAX, false},
        {"maxS", LeafKind::kInt, MFR_MAX, false},
        {"maxX", LeafKind::kCoordX, MFR_MAXPOS, false},
        {"maxY", LeafKind::kCoordY, MFR_MAXPOS, false},
        {"minValid", LeafKind::kState, MFR_MIN, true},
        {"minT", LeafKind::kTemp, MFR_MIN, false},
        {"minS", LeafKind::kInt, MFR_MIN, false},
        {"minX", LeafKind::kCoordX, MFR_MINPOS, false},
        {"minY", LeafKind::kCoordY, MFR_MINPOS, false},
        {"avgValid", LeafKind::kState, MFR_AVG, true},
        {"avgT", LeafKind::kTemp, MFR_AVG, false},
        {"avgS", LeafKind::kDouble, MFR_AVG, false},
        {"sdevValid", LeafKind::kState, MFR_SDEV, true},
        // Both deviation leaves read signal units.
        {"sdevT", LeafKind::kDouble, MFR_SDEV, false},
        {"sdevS", LeafKind::kDouble, MFR_SDEV, false},
        {"medianValid", LeafKind::kState, MFR_MEDIAN, true},
        {"medianT", LeafKind::kTemp, MFR_MEDIAN, false},
        {"medianS", LeafKind::kInt, MFR_MEDIAN, false},
        {"rawValid", LeafKind::kState, MFR_RAW, true},
        {"rawS", LeafKind::kInt, MFR_RAW, false},
        {"isoValid", LeafKind::kState, MFR_ISO, true},
        {"isoCoverage", LeafKind::kDouble, MFR_ISO, false},
    };
    static_assert(std::size(kLeaves) == kMaxLeaves);

    // Type 0, id 0, no node (for AllocCopy).
    CMAreaResult();
    // Binds to the results part's folder of its kind (parent) and adds or binds the leaves.
    CMAreaResult(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                 MFUNC_TYPE_T type, unsigned id);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    // With the calc-mask bit: writes the position and answers whether the maximum's or minimum's state is
    // not 0.
    bool GetMxMnPos(MFRidEnum id, int& x, int& y) const override;
    // Owner (0, 1), priority 2, override 0, the states of maximum, minimum, average, deviation, median and
    // coverage 0, the raw sample not valid; values and the value's state stay.
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;
    // With the calc-mask bit of id: 1 the value (Kelvin whatever kelvin says); 2, 4, 8 a temperature or an
    // integer raw value; 6, 7 a temperature or a raw value; 9 the raw sample (signal units; valid exactly
    // when state is not 0, also with kelvin); 10 the coverage (signal units; its state also with kelvin).
    VEXO::RESULT SetResult(MFRidEnum id, double x, bool kelvin, MFR_RES_STATE_T state) override;
    // The position of the maximum (3) or minimum (5), with the calc-mask bit: 0 when stored, ERR_NO_CHANGE
    // when it was there, ERR_WRONG_STATE when the bit is clear, ERR_OUT_OF_RANGE for another id. The
    // answer to "is it valid" is GetMxMnPos's.
    VEXO::RESULT SetMxMnPos(MFRidEnum id, int x, int y);

protected:
    const char* FolderName() const override;

private:
    // Slots of result ids 1, 2, 4, 6, 7, 8 in that order.
    enum SlotIndex { kValue, kMax, kMin, kAvg, kSdev, kMedian, kSlots };
    static constexpr int kSlotOfId[kMaxResultId + 1] = {-1,      kValue, kMax, -1, kMin, -1, kAvg, kSdev,
                                                        kMedian, -1,     -1,   -1, -1,   -1, -1,   -1};
    // The slot of id, or null for an id with none (bounded by the table).
    Slot* SlotOf(MFRidEnum id);
    const Slot* SlotOf(MFRidEnum id) const;

    std::array<Slot, kSlots> mSlots{};
    VEXO::CVexoPoint mMaxPos;
    VEXO::CVexoPoint mMinPos;
    std::uint16_t mCoverage = 0;
    MFR_RES_STATE_T mCoverageState = MFR_STATE_UNDEF;
    RawSample mRaw;
};
