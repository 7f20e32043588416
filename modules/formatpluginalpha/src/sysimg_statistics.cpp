// SysImg whole-image statistics and the single conversions between signal and temperature.
// The statistics borrow measurement box 9 for one recalculation; the measurement part is put back as it was
// (geometry, masks, label, active flag) and recalculated, so a client's box 9 never sees the borrowing.

#include <formats/alpha/sysimg.h>

#include <stdexcept>

#include <formats/alpha/units.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/basic_image_data.h>

namespace morva::formats::alpha {

namespace {

constexpr unsigned kStatisticsBox = 9;
// Maximum, its position, minimum, its position, average and standard deviation.
constexpr std::uint16_t kStatisticsMask = 254;
constexpr int kUnstableImage = 0x40;

Point positionOf(const CMeasureFunc& box, MFRidEnum result) {
    int x = 0;
    int y = 0;
    box.GetMxMnPos(result, x, y);
    return {x, y};
}

// Puts the measurement part back to its snapshot when the statistics are done, also after a throw.
class MeasureRestore {
public:
    MeasureRestore(SysImg& image, CMeasureData& measure) : mImage(image), mMeasure(measure) {
        if (mMeasure.TakeSnapshot(mSnapshot) != VEXO::RES_OK) {
            throw std::runtime_error("The measurements could not be saved");
        }
    }
    ~MeasureRestore() {
        mMeasure.RestoreSnapshot(mSnapshot);
        mImage.recalcMeasure();
    }
    MeasureRestore(const MeasureRestore&) = delete;
    MeasureRestore& operator=(const MeasureRestore&) = delete;

private:
    SysImg& mImage;
    CMeasureData& mMeasure;
    CMeasureData::Snapshot mSnapshot;
};

}  // namespace

image::ImageStatistics SysImg::getImageStatistics(VEXO::CTemperature::TEMP_UNIT_T unit) {
    const auto morvaUnit = drzToMorvaTemperature(unit);
    auto* measure = getMeasureData();
    bool active = false;
    auto* box = measure != nullptr ? measure->GetMBox(kStatisticsBox, active) : nullptr;
    if (box == nullptr) {
        throw std::logic_error("No measurement box for statistics");
    }
    image::ImageStatistics statistics;
    {
        const MeasureRestore restore(*this, *measure);
        const auto frame = measure->GetFramebufRect();
        box->SetCalcMask(kStatisticsMask);
        box->SetActive(true);
        box->SetPos(0, 0, frame.Width(), frame.Height());
        recalcMeasure();

        statistics.min = getAbsoluteResult(*box, MFR_MIN, unit);
        statistics.max = getAbsoluteResult(*box, MFR_MAX, unit);
        statistics.average = getAbsoluteResult(*box, MFR_AVG, unit);
        const auto deviation = getAbsoluteResult(*box, MFR_SDEV, unit);
        statistics.standardDeviation = {deviation.value, morvaUnit, deviation.state};
        statistics.hotSpot = positionOf(*box, MFR_MAXPOS);
        statistics.coldSpot = positionOf(*box, MFR_MINPOS);
    }
    return statistics;
}

long SysImg::tempToImage(double kelvin) const {
    const auto* conv = basicPart()->GetMeasureConv();
    return conv != nullptr ? conv->TempToImg(kelvin) : 0;
}

namespace {

image::ThermalValue convert(const VEXO::CMeasureConv* conv, long signal) {
    if (conv == nullptr) {
        return {0.0, image::TemperatureUnit::Kelvin, image::undefinedState};
    }
    int state = 0;
    const double kelvin = conv->ImgToDblTemp(signal, &state);
    constexpr std::int32_t kStates[] = {0, 1, 2, 3, 5};
    return {kelvin, image::TemperatureUnit::Kelvin, state >= 1 && state <= 4 ? kStates[state] : 0};
}

}  // namespace

image::ThermalValue SysImg::imageToTemp(long signal) const {
    return convert(basicPart()->GetMeasureConv(), signal);
}

void SysImg::imageToTemp(long first, span<image::ThermalValue> out) const {
    const auto* conv = basicPart()->GetMeasureConv();
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = convert(conv, first + static_cast<long>(i));
    }
}

std::uint16_t SysImg::getMinSpotRadius() const {
    const auto* data = getBasicImageData();
    if (data == nullptr) {
        throw std::logic_error("No basic image data");
    }
    return data->geometricInfo.minMeasRadius;
}

bool SysImg::isImageUnstable() const {
    const auto* basic = basicPart();
    return basic != nullptr && (basic->GetDistrData()->errStatus & kUnstableImage) != 0;
}

}  // namespace morva::formats::alpha
