#include <formats/alpha/measurement_internal.h>

#include <formats/alpha/sysimg.h>
#include <formats/alpha/units.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <vexo/result_codes.h>

#include <morva/log.h>
#include <morva/utf.h>

#include <fmt/format.h>

#include <limits>
#include <stdexcept>

namespace morva::formats::alpha {
namespace {

using image::TemperatureUnit;
using image::ThermalValue;
using DeltaValue = image::measurements::DeltaMemberValueType;

constexpr std::uint16_t kBasicBit = 0x02;
constexpr std::uint16_t kMaxBit = 0x04;
constexpr std::uint16_t kMaxMarkerBit = 0x08;
constexpr std::uint16_t kMinBit = 0x10;
constexpr std::uint16_t kMinMarkerBit = 0x20;
constexpr std::uint16_t kAvgBit = 0x40;
constexpr std::uint16_t kSdevBit = 0x80;
constexpr std::uint16_t kAreaBit = 0x2000;

constexpr const char* kUnsupportedMember =
    "Unsupported measure function for delta measurement member. Only spot, box, ellipse, line are currently "
    "supported.";
constexpr const char* kTooFewPoints = "Unable to create Polyline, number of points must be 2 or above";

std::uint16_t areaMask(bool withMin, bool withMax) {
    return static_cast<std::uint16_t>(kBasicBit | (withMin ? kMinBit | kMinMarkerBit : 0) |
                                      (withMax ? kMaxBit | kMaxMarkerBit : 0));
}

void verifyPosition(VEXO::RESULT code, const std::string& action) {
    if (code == VEXO::RES_OK || code == VEXO::ERR_NO_CHANGE) {
        return;
    }
    if (code == VEXO::ERR_OUT_OF_RANGE) {
        throw std::invalid_argument("Unable to " + action + ", the specified coordinates are invalid");
    }
    throw std::invalid_argument("Unable to " + action);
}

// The record keeps 16-bit points: a coordinate that does not fit is refused, never wrapped.
std::vector<MF_POLYPT_FUNC_DEF_DATA_T> makeDrzPolylineArray(const std::vector<Point>& points,
                                                            const std::string& action) {
    if (points.size() < 2) {
        throw std::invalid_argument(kTooFewPoints);
    }
    constexpr int kLow = std::numeric_limits<std::int16_t>::min();
    constexpr int kHigh = std::numeric_limits<std::int16_t>::max();
    std::vector<MF_POLYPT_FUNC_DEF_DATA_T> out;
    out.reserve(points.size());
    for (const auto& point : points) {
        if (point.x < kLow || point.x > kHigh || point.y < kLow || point.y > kHigh) {
            throw std::invalid_argument("Unable to " + action + ", the specified coordinates are invalid");
        }
        out.push_back({static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y)});
    }
    return out;
}

std::optional<MFUNC_TYPE_T> drzType(MeasureType type) {
    switch (type) {
        case MeasureType::Spot:
            return MFUNC_SPOT;
        case MeasureType::Box:
            return MFUNC_BOX;
        case MeasureType::Ellipse:
            return MFUNC_CIRCLE;
        case MeasureType::Line:
            return MFUNC_LINE;
        case MeasureType::Reference:
            return MFUNC_REFTEMP;
        case MeasureType::Delta:
            return MFUNC_DIFF;
        case MeasureType::Polyline:
            return MFUNC_POLYLINE;
    }
    return std::nullopt;
}

std::optional<MeasureType> fromDrzType(MFUNC_TYPE_T type) {
    switch (type) {
        case MFUNC_SPOT:
            return MeasureType::Spot;
        case MFUNC_BOX:
            return MeasureType::Box;
        case MFUNC_CIRCLE:
            return MeasureType::Ellipse;
        case MFUNC_LINE:
            return MeasureType::Line;
        case MFUNC_REFTEMP:
            return MeasureType::Reference;
        case MFUNC_POLYLINE:
            return MeasureType::Polyline;
        case MFUNC_UNUSED_10:
            log::warn("MeasureType polyarea not yet implemented");
            return std::nullopt;
        default:
            throw std::invalid_argument(kUnsupportedMember);
    }
}

MFRidEnum resultOf(DeltaValue value) {
    switch (value) {
        case DeltaValue::Min:
            return MFR_MIN;
        case DeltaValue::Max:
            return MFR_MAX;
        case DeltaValue::Avg:
            return MFR_AVG;
        case DeltaValue::Value:
            return MFR_VALUE;
    }
    throw std::invalid_argument("Invalid DeltaMemberValueType type.");
}

DeltaValue valueOf(MFRidEnum result) {
    switch (result) {
        case MFR_VALUE:
            return DeltaValue::Value;
        case MFR_MAX:
            return DeltaValue::Max;
        case MFR_MIN:
            return DeltaValue::Min;
        case MFR_AVG:
            return DeltaValue::Avg;
        default:
            throw std::invalid_argument(
                "Unsupported MFRidEnum type for delta measurement member. Only min, max, avg and value are "
                "currently supported.");
    }
}

struct Term {
    MFUNC_TYPE_T type;
    unsigned id;
    MFRidEnum result;
};

Term checkTerm(MeasureType type, int id, DeltaValue value) {
    if (static_cast<std::int32_t>(value) < 0 || static_cast<std::int32_t>(value) > 3) {
        throw std::invalid_argument("Invalid DeltaMemberValueType type.");
    }
    const auto drz = drzType(type);
    if (!drz || type == MeasureType::Delta) {
        throw std::invalid_argument(kUnsupportedMember);
    }
    return {*drz, static_cast<unsigned>(id), resultOf(value)};
}

std::optional<image::measurements::AreaDimensions> getDimensions(const CMeasureFunc& function) {
    double valid = 0.0;
    if ((function.GetCalcMask() & kAreaBit) == 0 ||
        function.GetResult(MFR_DIM, valid, true) != MFR_STATE_VALID) {
        return std::nullopt;
    }
    const auto number = [&function](unsigned id) {
        double value = 0.0;
        function.GetResult(static_cast<MFRidEnum>(id), value, true);
        return value;
    };
    return image::measurements::AreaDimensions{number(19), number(20), number(21), number(22),
                                               number(24), number(25), true};
}

}  // namespace

MeasurementInternal::MeasurementInternal(SysImg& image, const BasicData& basic)
    : mImage(image), mBasic(basic) {}

image::TemperatureUnit MeasurementInternal::imageUnit() const {
    return mBasic.getTemperatureUnit();
}

CMeasureFunc* MeasurementInternal::GetMeasureFunc(MeasureType type, int id, bool& active) const {
    active = false;
    const auto* data = mImage.getMeasureData();
    if (data == nullptr || id < 1) {
        return nullptr;
    }
    const auto slot = static_cast<unsigned>(id);
    switch (type) {
        case MeasureType::Spot:
            return data->GetMSpot(slot, active);
        case MeasureType::Box:
            return data->GetMBox(slot, active);
        case MeasureType::Ellipse:
            return data->GetMEllipse(slot, active);
        case MeasureType::Line:
            return data->GetMLine(slot, active);
        case MeasureType::Reference:
            return data->GetMRef(slot, active);
        case MeasureType::Delta:
            return data->GetMDiff(slot, active);
        case MeasureType::Polyline:
            return data->GetMPolyLine(slot, active);
    }
    return nullptr;
}

CMeasureFunc* MeasurementInternal::GetMeasureFunc(MeasureType type, int id) const {
    bool active = false;
    return GetMeasureFunc(type, id, active);
}

CMeasureFunc& MeasurementInternal::RequireMeasureFunc(MeasureType type, int id) const {
    auto* function = GetMeasureFunc(type, id);
    if (function == nullptr) {
        throw std::invalid_argument(fmt::format("Couldn't find measurement with id {} and type {}", id,
                                                static_cast<std::int32_t>(type)));
    }
    return *function;
}

std::uint32_t MeasurementInternal::getCount(MeasureType type, bool activeOnly) const {
    std::uint32_t count = 0;
    bool active = false;
    for (int id = 1; GetMeasureFunc(type, id, active) != nullptr; ++id) {
        count += !activeOnly || active ? 1 : 0;
    }
    return count;
}

int MeasurementInternal::freeSlot(MeasureType type, const char* limitText) const {
    const auto limit = getCount(type, false);
    bool active = false;
    for (std::uint32_t id = 1; id <= limit; ++id) {
        if (GetMeasureFunc(type, static_cast<int>(id), active) != nullptr && !active) {
            return static_cast<int>(id);
        }
    }
    throw std::length_error(fmt::format(fmt::runtime(limitText), limit));
}

// ---- Creating ----

int MeasurementInternal::createSpot(int x, int y) {
    if (x < 0 || y < 0) {
        throw std::invalid_argument("Unable to create spot, position must be above (0, 0)");
    }
    const int id = freeSlot(MeasureType::Spot, "Spot limit {} exceeded");
    auto& spot = static_cast<CMSpot&>(RequireMeasureFunc(MeasureType::Spot, id));
    verifyPosition(spot.SetPos(x, y), "create spot");
    spot.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

int MeasurementInternal::createBox(int x, int y, int width, int height, bool withMin, bool withMax,
                                   bool withAvg) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("Unable to create rectangle, size must be above zero");
    }
    const int id = freeSlot(MeasureType::Box, "Rectangle limit {} exceeded");
    auto& box = static_cast<CMBox&>(RequireMeasureFunc(MeasureType::Box, id));
    verifyPosition(box.SetPos(x, y, width, height), "create rectangle");
    box.SetCalcMask(
        static_cast<std::uint16_t>(areaMask(withMin, withMax) | (withAvg ? kAvgBit | kSdevBit : 0)));
    verifyPosition(box.SetPos(x, y, width, height), "create rectangle");
    box.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

int MeasurementInternal::createEllipse(int x, int y, int radiusX, int radiusY, bool withMin, bool withMax) {
    if (radiusX < 1 || radiusY < 1) {
        throw std::invalid_argument("Unable to create ellipse, size must be above zero");
    }
    const int id = freeSlot(MeasureType::Ellipse, "Ellipse limit {} exceeded");
    auto& ellipse = static_cast<CMEllipse&>(RequireMeasureFunc(MeasureType::Ellipse, id));
    verifyPosition(ellipse.SetPos(x, y, radiusX, radiusY), "create ellipse");
    ellipse.SetCalcMask(areaMask(withMin, withMax));
    ellipse.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

int MeasurementInternal::createLine(int x1, int y1, int x2, int y2, bool withMin, bool withMax) {
    const int id = freeSlot(MeasureType::Line, "Line limit {} exceeded");
    auto& line = static_cast<CMLine&>(RequireMeasureFunc(MeasureType::Line, id));
    verifyPosition(line.SetPos(x1, y1, x2, y2, 0), "create line");
    line.SetCalcMask(areaMask(withMin, withMax));
    line.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

int MeasurementInternal::createPolyline(const std::vector<Point>& points, bool withMin, bool withMax) {
    const auto drz = makeDrzPolylineArray(points, "create polyline");
    const int id = freeSlot(MeasureType::Polyline, "Polyline limit {} exceeded");
    auto& polyline = static_cast<CMPolyLine&>(RequireMeasureFunc(MeasureType::Polyline, id));
    verifyPosition(polyline.SetPointsData(drz.data(), static_cast<unsigned>(drz.size())), "create polyline");
    polyline.SetCalcMask(areaMask(withMin, withMax));
    polyline.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

void MeasurementInternal::writeDelta(CMeasureFunc& diff, MeasureType type1, int id1,
                                     DeltaMemberValueType valueType1, MeasureType type2, int id2,
                                     DeltaMemberValueType valueType2) {
    // Both terms are checked before either is written: a refusal changes nothing.
    const auto term0 = checkTerm(type1, id1, valueType1);
    const auto term1 = checkTerm(type2, id2, valueType2);
    auto& record = static_cast<CMDiff&>(diff);
    record.SetTerm(0, term0.type, term0.id, term0.result);
    record.SetTerm(1, term1.type, term1.id, term1.result);
}

int MeasurementInternal::createDelta(MeasureType type1, int id1, DeltaMemberValueType valueType1,
                                     MeasureType type2, int id2, DeltaMemberValueType valueType2) {
    const int id = freeSlot(MeasureType::Delta, "Delta limit {} exceeded");
    auto& diff = RequireMeasureFunc(MeasureType::Delta, id);
    writeDelta(diff, type1, id1, valueType1, type2, id2, valueType2);
    diff.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

void MeasurementInternal::writeReference(CMeasureFunc& ref, const image::ThermalValue& value) {
    VEXO::CTemperature temperature(VEXO::CTemperature::TEMP_UNIT_KELVIN, false);
    temperature.Set(value.value, morvaToDrzTemperature(value.unit));
    static_cast<CMRef&>(ref).SetRefVal(temperature);
}

int MeasurementInternal::createReference(const image::ThermalValue& value) {
    const int id = freeSlot(MeasureType::Reference, "Reference limit {} exceeded");
    auto& ref = RequireMeasureFunc(MeasureType::Reference, id);
    writeReference(ref, value);
    ref.SetActive(true);
    mImage.recalcMeasure();
    return id;
}

void MeasurementInternal::deleteMeasureItem(MeasureType type, int id) {
    if (auto* function = GetMeasureFunc(type, id)) {
        function->SetActive(false);
    }
}

// ---- Moving ----

void MeasurementInternal::setSpot(int id, int x, int y) {
    if (x < 0 || y < 0) {
        throw std::invalid_argument("Unable to move spot, position must be above (0, 0)");
    }
    auto& spot = static_cast<CMSpot&>(RequireMeasureFunc(MeasureType::Spot, id));
    spot.SetActive(true);
    verifyPosition(spot.SetPos(x, y), "move spot");
    mImage.recalcMeasure();
}

void MeasurementInternal::setBox(int id, int x, int y, int width, int height) {
    auto& box = static_cast<CMBox&>(RequireMeasureFunc(MeasureType::Box, id));
    box.SetActive(true);
    verifyPosition(box.SetPos(x, y, width, height), "move rectangle");
    mImage.recalcMeasure();
}

void MeasurementInternal::setEllipse(int id, int x, int y, int radiusX, int radiusY) {
    auto& ellipse = static_cast<CMEllipse&>(RequireMeasureFunc(MeasureType::Ellipse, id));
    ellipse.SetActive(true);
    if (radiusX <= 0 || radiusY <= 0) {
        throw std::invalid_argument("Unable to move ellipse, size must be above zero");
    }
    verifyPosition(ellipse.SetPos(x, y, radiusX, radiusY), "move ellipse");
    mImage.recalcMeasure();
}

void MeasurementInternal::setLine(int id, int x1, int y1, int x2, int y2) {
    auto& line = static_cast<CMLine&>(RequireMeasureFunc(MeasureType::Line, id));
    line.SetActive(true);
    verifyPosition(line.SetPos(x1, y1, x2, y2, 0), "move line");
    mImage.recalcMeasure();
}

void MeasurementInternal::setPolyline(int id, const std::vector<Point>& points) {
    const auto drz = makeDrzPolylineArray(points, "set polyline");
    auto& polyline = static_cast<CMPolyLine&>(RequireMeasureFunc(MeasureType::Polyline, id));
    polyline.SetActive(true);
    verifyPosition(polyline.SetPointsData(drz.data(), static_cast<unsigned>(drz.size())), "set polyline");
    mImage.recalcMeasure();
}

void MeasurementInternal::setDelta(int id, MeasureType type1, int id1, DeltaMemberValueType valueType1,
                                   MeasureType type2, int id2, DeltaMemberValueType valueType2) {
    auto& diff = RequireMeasureFunc(MeasureType::Delta, id);
    diff.SetActive(true);
    writeDelta(diff, type1, id1, valueType1, type2, id2, valueType2);
    mImage.recalcMeasure();
}

void MeasurementInternal::setReference(int id, const image::ThermalValue& value) {
    auto& ref = RequireMeasureFunc(MeasureType::Reference, id);
    ref.SetActive(true);
    writeReference(ref, value);
    mImage.recalcMeasure();
}

// ---- Reading ----

InfoMeasure MeasurementInternal::getSpot(int id) const {
    InfoMeasure info;
    info.id = id;
    const auto* spot = static_cast<const CMSpot*>(GetMeasureFunc(MeasureType::Spot, id, info.active));
    if (spot == nullptr || !info.active) {
        info.active = false;
        return info;
    }
    InfoSpot data;
    spot->GetPos(data.position.x, data.position.y);
    data.value = getAbsoluteResult(*spot, MFR_VALUE, morvaToDrzTemperature(imageUnit()));
    info.data = data;
    return info;
}

InfoMeasure MeasurementInternal::readArea(MeasureType type, int id) const {
    InfoMeasure info;
    info.id = id;
    const auto* function = GetMeasureFunc(type, id, info.active);
    if (function == nullptr || !info.active) {
        info.active = false;
        return info;
    }
    InfoArea area;
    switch (type) {
        case MeasureType::Box:
            static_cast<const CMBox*>(function)->GetPos(area.position.x, area.position.y, area.width,
                                                        area.height);
            break;
        case MeasureType::Ellipse:
            static_cast<const CMEllipse*>(function)->GetPos(area.position.x, area.position.y, area.radiusX,
                                                            area.radiusY);
            area.width = 2 * area.radiusX + 1;
            area.height = 2 * area.radiusY + 1;
            break;
        case MeasureType::Line: {
            unsigned cursor = 0;
            static_cast<const CMLine*>(function)->GetPos(area.position.x, area.position.y, area.endPosition.x,
                                                         area.endPosition.y, cursor);
            break;
        }
        default:
            break;
    }
    const auto unit = morvaToDrzTemperature(imageUnit());
    area.minValue = getAbsoluteResult(*function, MFR_MIN, unit);
    area.maxValue = getAbsoluteResult(*function, MFR_MAX, unit);
    area.avgValue = getAbsoluteResult(*function, MFR_AVG, unit);
    if (type == MeasureType::Box && (function->GetValidCalcMask() & 0x07) != 0) {
        area.sdevValue = getDeltaResult(*function, MFR_SDEV, unit);
    }
    const auto mask = function->GetCalcMask();
    area.maxMarker = (mask & kMaxMarkerBit) != 0;
    area.minMarker = (mask & kMinMarkerBit) != 0;
    function->GetMxMnPos(MFR_MAXPOS, area.maxPosition.x, area.maxPosition.y);
    function->GetMxMnPos(MFR_MINPOS, area.minPosition.x, area.minPosition.y);
    info.data = area;
    info.dimensions = getDimensions(*function);
    return info;
}

InfoMeasure MeasurementInternal::getBox(int id) const {
    return readArea(MeasureType::Box, id);
}

InfoMeasure MeasurementInternal::getEllipse(int id) const {
    return readArea(MeasureType::Ellipse, id);
}

InfoMeasure MeasurementInternal::getLine(int id) const {
    return readArea(MeasureType::Line, id);
}

InfoMeasure MeasurementInternal::getPolyline(int id) const {
    return readArea(MeasureType::Polyline, id);
}

InfoMeasure MeasurementInternal::getDelta(int id) const {
    InfoMeasure info;
    info.id = id;
    const auto* diff = static_cast<const CMDiff*>(GetMeasureFunc(MeasureType::Delta, id, info.active));
    if (diff == nullptr || !info.active) {
        info.active = false;
        return info;
    }
    InfoDelta data;
    for (unsigned index = 0; index < 2; ++index) {
        MFUNC_TYPE_T type = MFUNC_NONE;
        unsigned memberId = 0;
        MFRidEnum result = MFR_NONE;
        diff->GetTerm(index, type, memberId, result);
        const auto kind = fromDrzType(type);
        if (!kind) {
            InfoMeasure fresh;
            fresh.id = id;
            return fresh;
        }
        auto& member = index == 0 ? data.member1 : data.member2;
        member = {static_cast<std::int32_t>(memberId), *kind,
                  *kind == MeasureType::Reference ? DeltaValue::Value : valueOf(result)};
    }
    data.value = getDeltaResult(*diff, MFR_VALUE, morvaToDrzTemperature(imageUnit()));
    info.data = data;
    return info;
}

InfoMeasure MeasurementInternal::getReference(int id) const {
    InfoMeasure info;
    info.id = id;
    const auto* ref = static_cast<const CMRef*>(GetMeasureFunc(MeasureType::Reference, id, info.active));
    if (ref == nullptr || !info.active) {
        info.active = false;
        return info;
    }
    const auto unit = imageUnit();
    info.data = InfoReference{{ref->GetResult().Value(morvaToDrzTemperature(unit)), unit, image::validState}};
    return info;
}

std::vector<Point> MeasurementInternal::getPolylinePoints(int id) const {
    bool active = false;
    const auto* polyline = static_cast<const CMPolyLine*>(GetMeasureFunc(MeasureType::Polyline, id, active));
    std::vector<Point> points;
    if (polyline != nullptr && active) {
        for (const auto& point : polyline->GetPoints()) {
            points.push_back({point.x, point.y});
        }
    }
    return points;
}

std::vector<InfoMeasure> MeasurementInternal::getMeasureItems(MeasureType type) const {
    InfoMeasure (MeasurementInternal::*reader)(int) const = nullptr;
    switch (type) {
        case MeasureType::Spot:
            reader = &MeasurementInternal::getSpot;
            break;
        case MeasureType::Box:
            reader = &MeasurementInternal::getBox;
            break;
        case MeasureType::Ellipse:
            reader = &MeasurementInternal::getEllipse;
            break;
        case MeasureType::Line:
            reader = &MeasurementInternal::getLine;
            break;
        case MeasureType::Reference:
            reader = &MeasurementInternal::getReference;
            break;
        case MeasureType::Delta:
            reader = &MeasurementInternal::getDelta;
            break;
        case MeasureType::Polyline:
            reader = &MeasurementInternal::getPolyline;
            break;
        default:
            return {};
    }
    // Every slot is examined: a shape in use above the count of shapes in use must still be listed.
    std::vector<InfoMeasure> items;
    const auto limit = static_cast<int>(getCount(type, false));
    for (int id = 1; id <= limit; ++id) {
        try {
            auto item = (this->*reader)(id);
            if (item.active) {
                items.push_back(std::move(item));
            }
        } catch (const std::invalid_argument&) {
            // A shape the reader cannot describe is left out.
        }
    }
    return items;
}

}  // namespace morva::formats::alpha
