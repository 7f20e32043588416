#pragma once
// The measurement code's process-wide settings (function counts of the measurement and result parts, the
// types and statistics functions may take) reset for a test and put back when the scope ends, so a test
// that changes them does not reach into the tests after it in the same process.

#include <cstdint>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_result.h>

namespace measure_test {

class MeasureSettingsScope {
public:
    MeasureSettingsScope() { ResetCounts(); }
    ~MeasureSettingsScope() {
        ResetCounts();
        CMIsotherm::SetAllowedTypes(mIsoTypes);
        CMBox::SetAllowedCalcMask(mBox);
        CMCircle::SetAllowedCalcMask(mCircle);
        CMEllipse::SetAllowedCalcMask(mEllipse);
        CMLine::SetAllowedCalcMask(mLine);
        CMPolyLine::SetAllowedCalcMask(mPolyLine);
    }
    MeasureSettingsScope(const MeasureSettingsScope&) = delete;
    MeasureSettingsScope& operator=(const MeasureSettingsScope&) = delete;

private:
    static void ResetCounts() {
        CMeasureData::ResetProcessSettings();
        CMeasureResult::ResetProcessSettings();
    }

    unsigned mIsoTypes = CMIsotherm::GetAllowedTypes();
    std::uint16_t mBox = CMBox::GetAllowedCalcMask();
    std::uint16_t mCircle = CMCircle::GetAllowedCalcMask();
    std::uint16_t mEllipse = CMEllipse::GetAllowedCalcMask();
    std::uint16_t mLine = CMLine::GetAllowedCalcMask();
    std::uint16_t mPolyLine = CMPolyLine::GetAllowedCalcMask();
};

}  // namespace measure_test
