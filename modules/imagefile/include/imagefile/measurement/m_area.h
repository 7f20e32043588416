#pragma once
// CMArea: the base of the shapes that evaluate a set of pixels (box, circle, ellipse, line, polyline). A
// shape walks its pixels into the calling thread's frequency table and hands the walk to EvalWalk; the
// statistics record, their conversion to temperatures and the result queries are shared here.

#include <cstdint>
#include <span>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/measurement/m_area_stats.h>
#include <imagefile/measurement/measure_func.h>

namespace VEXO {
class CResource;
class CServerResource;
}  // namespace VEXO

class CMArea : public CMeasureFunc {
public:
    // The statistics, power and dimension nodes an area shape may hold; each shape creates only its own.
    enum AreaNode : unsigned {
        kMaxValid,
        kMaxT,
        kMaxS,
        kMaxX,
        kMaxY,
        kMaxAggregate,
        kMinValid,
        kMinT,
        kMinS,
        kMinX,
        kMinY,
        kMinAggregate,
        kAvgValid,
        kAvgT,
        kAvgS,
        kSdevValid,
        kSdevT,
        kSdevS,
        kMedianValid,
        kMedianT,
        kMedianS,
        kRawValid,
        kRawS,
        kIsoValid,
        kIsoCoverage,
        kPower,
        kPowerLoss,
        kPowerValid,
        kPowerLossValid,
        kDimArea,
        kDimHeight,
        kDimWidth,
        kDimLength,
        kDimRadius,
        kDimRadiusX,
        kDimRadiusY,
        kDimValid,
        kAreaNodeCount
    };
    static constexpr const char* kAreaNodeNames[kAreaNodeCount] = {
        "maxValid",    "maxT",     "maxS",      "maxX",       "maxY",           "maxAggregate",
        "minValid",    "minT",     "minS",      "minX",       "minY",           "minAggregate",
        "avgValid",    "avgT",     "avgS",      "sdevValid",  "sdevT",          "sdevS",
        "medianValid", "medianT",  "medianS",   "rawValid",   "rawS",           "isoValid",
        "isoCoverage", "power",    "powerLoss", "powerValid", "powerLossValid", "dimArea",
        "dimHeight",   "dimWidth", "dimLength", "dimRadius",  "dimRadiusX",     "dimRadiusY",
        "dimValid"};
    // The statistics set every area shape publishes, in creation order.
    static constexpr std::span<const AreaNode> StatisticsSet() {
        return {kStatisticsSet, std::size(kStatisticsSet)};
    }

    ~CMArea() override;

    std::uint16_t GetValidCalcMask() const override { return VEXO::CMAreaStats::kValidCalcMask; }
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    bool GetMxMnPos(MFRidEnum id, int& x, int& y) const override;
    // Publishes the results into the nodes the shape holds (a missing node is skipped); notify false stores
    // them without calling subscribers. Write failures are not reported: answers 0.
    VEXO::RESULT CommitResult(bool notify) override;
    // Marks every held state node "U" without calling its subscribers; values stay.
    VEXO::RESULT CommitInactive() override;
    // Rebinds the held nodes to the children of "<type name>.<id>" below the image's measurement part; the
    // failure to open that node is answered and the handles are kept.
    VEXO::RESULT SysimgTypeChanged() override;
    // Moves the node references in preparation of a copy: a handle that differs from other's closes its
    // node and opens other's.
    void PassResources(const CMeasureFunc* other) override;

    // Binds the function (CMeasureFunc::InitFunc) and resets every result: zeros, 0 K, state 0; the
    // reference result becomes the median.
    VEXO::RESULT InitFunc(MFUNC_TYPE_T type, VEXO::CServerResource** node, CSystemImageContainer* container,
                          SYSIMG_TYPE_T imageType, IMeasureRecord* record, unsigned id);

    // The average's state from the minimum's and the maximum's.
    static MFR_RES_STATE_T DoCombineMinMaxResstates(MFR_RES_STATE_T minState, MFR_RES_STATE_T maxState) {
        return static_cast<MFR_RES_STATE_T>(VEXO::CMAreaStats::CombineMinMaxStates(minState, maxState));
    }

    // The raw values isotherm 1 of functions covers; none found: the whole range.
    static VEXO::AreaIsoBand IsoBand(const CMarkerBaseList* functions);

    // The lens's horizontal field of view (degrees) and the pixels across it, as the calibration's
    // orientation byte says; no image or an unknown orientation leaves both untouched.
    static void GetFOVAndFOVPixels(const CBasicImageData* image, float& fov, int& pixels);

    bool IsInImage() const { return mInImage; }
    const VEXO::CMAreaStats& Stats() const { return mStats; }

    // The node held for name (null when the shape has none).
    VEXO::CServerResource* AreaNodeHandle(AreaNode name) const { return mAreaNodes[name]; }

protected:
    // How the plain result nodes ("avgS", "sdevS", "isoCoverage", the aggregates, "power", "powerLoss") are
    // made: image nodes for the box, circle and ellipse, plain tree nodes for the line and polyline.
    enum class PlainNodes { kSysimg, kTree };

    // The definition nodes of the box, the circle and the ellipse, in creation order.
    static constexpr const char* kShapeDefNodeNames[] = {
        "active", "rawActive", "emissivity",  "objectDistance", "ambTemp",       "parMask", "calcMask",
        "label",  "prioRes",   "isReference", "referenceType",  "referenceTemp", "usesGrid"};

    CMArea() = default;

    // Creates the named nodes below node in the order given, each of its node class, and holds them; a
    // node that cannot be added leaves its handle empty.
    void AddAreaNodes(VEXO::CServerResource* node, std::span<const AreaNode> names, PlainNodes plain);
    // Holds the existing children of node named like the area nodes (a shape built over an existing node).
    void BindAreaNodes(VEXO::CResource* node);
    void CloseAreaNodes();

    // Starts an evaluation: no statistics until EvalWalk takes a walk.
    void BeginEval(bool inImage);
    // Takes the ended walk of table (the function's local object parameters installed) and clears its
    // counts for the next walk.
    void EvalWalk(VEXO::CAreaFreqTable& table, VEXO::CMeasureConv* conv, const CMarkerBaseList* functions);
    // The area part of a shape's CopyContent: CopyFunc (which passes the node references), then the
    // statistics, the in-image flag and the node handles.
    void CopyArea(const CMArea& other);
    // The area shapes' defaults: calcMask, then the maximum (else the isotherm coverage) as the priority
    // result (after the mask, which the priority must be part of), every result state unknown.
    void SetAreaDefaults(std::uint16_t calcMask);
    // Every valid result but the raw value.
    std::uint16_t DefaultCalcMask() const {
        return static_cast<std::uint16_t>(GetValidCalcMask() & ~(1u << MFR_RAW));
    }
    VEXO::AreaQueryContext QueryContext() const;

    VEXO::CMAreaStats mStats;
    bool mInImage = false;
    VEXO::CServerResource* mAreaNodes[kAreaNodeCount] = {};

private:
    static constexpr AreaNode kStatisticsSet[] = {
        kMaxValid,    kMaxT,    kMaxS,         kMaxX,     kMaxY, kMaxAggregate, kMinValid,   kMinT,  kMinS,
        kMinX,        kMinY,    kMinAggregate, kAvgValid, kAvgT, kAvgS,         kSdevValid,  kSdevT, kSdevS,
        kMedianValid, kMedianT, kMedianS,      kRawValid, kRawS, kIsoValid,     kIsoCoverage};
};
