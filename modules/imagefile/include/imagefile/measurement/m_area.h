#pragma once
// CMArea: the base of the shapes that evaluate a set of pixels (box, circle, ellipse, line, polyline). A
// shape walks its pixels into the calling thread's frequency table and hands the walk to EvalWalk; the
// statistics record, their conversion to temperatures and the result queries are shared here.

#include <cstdint>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/measurement/m_area_stats.h>
#include <imagefile/measurement/measure_func.h>

class CMArea : public CMeasureFunc {
public:
    std::uint16_t GetValidCalcMask() const override { return VEXO::CMAreaStats::kValidCalcMask; }
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    bool GetMxMnPos(MFRidEnum id, int& x, int& y) const override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;

    // The raw values isotherm 1 of functions covers; none found: the whole range.
    static VEXO::AreaIsoBand IsoBand(const CMarkerBaseList* functions);
    // The frame the raw pixels are laid out in: the record's, else the image's whole block.
    VEXO::CVexoRect FrameRect() const;
    // The pixels a walk may read: the image's valid area within the frame.
    VEXO::CVexoRect ReadableRect(const CBasicImageData* image) const;

    bool IsInImage() const { return mInImage; }
    const VEXO::CMAreaStats& Stats() const { return mStats; }

protected:
    CMArea() = default;

    // Starts an evaluation: no statistics until EvalWalk takes a walk.
    void BeginEval(bool inImage);
    // Takes the ended walk of table (the function's local object parameters installed) and clears its
    // counts for the next walk.
    void EvalWalk(VEXO::CAreaFreqTable& table, VEXO::CMeasureConv* conv, const CMarkerBaseList* functions);
    void CopyArea(const CMArea& other);
    VEXO::AreaQueryContext QueryContext() const;

    VEXO::CMAreaStats mStats;
    bool mInImage = false;
};
