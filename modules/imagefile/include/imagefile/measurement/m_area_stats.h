#pragma once
// The statistics record of an area shape and the steps that need no tree: taking a walk's table into the
// record, converting it to temperatures, and answering result queries. The area shapes keep one record each.

#include <cstdint>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/radiometry/temperature.h>

namespace VEXO {

// Result ids the area answers (bit n of a calculation mask is id n).
enum AreaResultId : int {
    AREA_RES_VALUE = 1,
    AREA_RES_MAX = 2,
    AREA_RES_MAXPOS = 3,
    AREA_RES_MIN = 4,
    AREA_RES_MINPOS = 5,
    AREA_RES_AVG = 6,
    AREA_RES_SDEV = 7,
    AREA_RES_MEDIAN = 8,
    AREA_RES_RAW = 9,
    AREA_RES_ISO = 10,
    AREA_RES_POWER = 11,
    AREA_RES_POWER_LOSS = 12,
    AREA_RES_DIM_STATE = 13,
    AREA_RES_DIM_AREA = 19,
    AREA_RES_DIM_HEIGHT = 20,
    AREA_RES_DIM_WIDTH = 21,
    AREA_RES_DIM_LENGTH = 22,
    AREA_RES_DIM_RADIUS = 23,
    AREA_RES_DIM_RADIUS_X = 24,
    AREA_RES_DIM_RADIUS_Y = 25,
};

// What a query needs of the function that owns the record.
struct AreaQueryContext {
    std::uint16_t calcMask = 0;
    bool inImage = true;
    int stateOverride = 0;
    bool isReference = false;
    double referenceDelta = 0.0;  // Kelvin difference
};

struct MAreaResults {
    std::int32_t valueSignal = 0;
    CTemperature valueTemp{0.0};
    int valueState = 0;
    std::int32_t maxSignal = 0;
    CTemperature maxTemp{0.0};
    int maxState = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
    std::int32_t minSignal = 0;
    CTemperature minTemp{0.0};
    int minState = 0;
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    double avgSignal = 0.0;
    CTemperature avgTemp{0.0};
    int avgState = 0;
    double sdevSignal = 0.0;
    CTemperature sdevTemp{0.0};
    int sdevState = 0;
    std::int32_t medianSignal = 0;
    CTemperature medianTemp{0.0};
    int medianState = 0;
    std::uint16_t isoCoverage = 0;
    int isoState = 0;
    std::uint16_t rawValue = 0;
    bool rawPresent = false;
    double power = 0.0;
    double powerLoss = 0.0;
    std::uint8_t powerValid = 0;
    std::uint8_t powerLossValid = 0;
    double dimArea = 0.0;
    double dimHeight = 0.0;
    double dimWidth = 0.0;
    double dimLength = 0.0;
    double dimRadius = 0.0;
    double dimRadiusX = 0.0;
    double dimRadiusY = 0.0;
    std::uint16_t dimFlags = 0;  // bit 0 computed, bit 1 object distance confirmed
    std::int32_t compMaxRaw = 0;
    std::int32_t compMinRaw = 0;
    std::int32_t powerTableCount = 0;
};

class CMAreaStats {
public:
    // Area calculation-mask bits: 2 to 13 and 15.
    static constexpr std::uint16_t kValidCalcMask = 0xBFFC;

    // Converter clip code to result state: 1, 2, 3 as they are, 4 to 5, others 0.
    static int ClipState(int clip);
    // The average's state from the minimum's (a) and maximum's (b).
    static int CombineMinMaxStates(int a, int b);

    // Takes an ended walk of table into the record: extremes with positions, the reduction against conv
    // and band. Without a counted pixel the statistics stay absent.
    void TakeWalk(const CAreaFreqTable& table, const CMeasureConv& conv, const AreaIsoBand& band);
    // Converts the statistics to temperatures and states (see FinalCalc of the area); without statistics
    // clears them.
    void FinalCalc(const CMeasureConv& conv);

    // Result queries: the state, with out written when the result is available.
    int GetResult(int id, double& out, bool temperature, const AreaQueryContext& ctx) const;
    int GetResult(int id, CTemperature& out, const AreaQueryContext& ctx) const;
    bool GetMxMnPos(int id, int& x, int& y, std::uint16_t calcMask) const;

    void ClearStatistics() { mPresent = false; }
    bool Present() const { return mPresent; }
    const AreaSums& Sums() const { return mSums; }
    MAreaResults& Results() { return mRes; }
    const MAreaResults& Results() const { return mRes; }

private:
    int Query(int id, double* number, CTemperature* temp, const AreaQueryContext& ctx, bool& written) const;

    AreaSums mSums;
    bool mPresent = false;
    MAreaResults mRes;
};

}  // namespace VEXO
