#pragma once
// The measurement shapes of a frame: spots, areas, differences and references, each addressed by its kind
// and its id (the number of its slot within the kind, from 1). Every call reads or writes the image's
// measurement record, so two facets over one image see each other's changes.

#include <image/measurement_types.h>
#include <image/thermal_value.h>

#include <morva/geometry.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace morva::formats {

// Kinds outside the list are unlisted: operations on them do nothing or give the neutral value.
enum class MeasureType : std::int32_t {
    Spot = 1,
    Box = 2,
    Ellipse = 3,
    Line = 5,
    Reference = 8,
    Delta = 9,
    Polyline = 10,
};

// One member of a difference.
struct DeltaMeasureInfo {
    std::int32_t memberId = 0;
    MeasureType memberShapeType{};
    image::measurements::DeltaMemberValueType memberValueType{};
    friend bool operator==(const DeltaMeasureInfo&, const DeltaMeasureInfo&) = default;
};

struct InfoSpot {
    Point position;
    image::ThermalValue value{0.0, image::TemperatureUnit::Kelvin, image::validState};
    friend bool operator==(const InfoSpot&, const InfoSpot&) = default;
};

// Boxes, ellipses, lines and polylines; members a kind has no use for stay zero.
struct InfoArea {
    Point position;          // box: top-left corner; ellipse: centre; line: start; polyline: (0, 0)
    Point maxPosition;       // only while the maximum marker is on
    Point minPosition;       // only while the minimum marker is on
    std::int32_t width = 0;  // ellipse: 2 * radiusX + 1
    std::int32_t height = 0;
    std::int32_t radiusX = 0;
    std::int32_t radiusY = 0;
    Point endPosition;  // line only
    image::ThermalValue minValue;
    image::ThermalValue maxValue;
    image::ThermalValue avgValue;
    image::ThermalDelta sdevValue{0.0, image::TemperatureUnit::Kelvin, image::validState};  // box only
    bool maxMarker = false;
    bool minMarker = false;
    friend bool operator==(const InfoArea&, const InfoArea&) = default;
};

struct InfoDelta {
    DeltaMeasureInfo member1;
    DeltaMeasureInfo member2;
    image::ThermalDelta value;
    friend bool operator==(const InfoDelta&, const InfoDelta&) = default;
};

struct InfoReference {
    image::ThermalValue value;
    friend bool operator==(const InfoReference&, const InfoReference&) = default;
};

// One shape. When `active` is false (no such slot, or not in use) nothing else is meaningful; a fresh record
// holds a spot at (0, 0) of 0 K.
struct InfoMeasure {
    std::int32_t id = 0;
    bool active = false;
    std::variant<InfoSpot, InfoArea, InfoDelta, InfoReference> data;
    // Only for area kinds whose dimensions the image computed.
    std::optional<image::measurements::AreaDimensions> dimensions;
    friend bool operator==(const InfoMeasure&, const InfoMeasure&) = default;
};

class Measurement {
public:
    using DeltaMemberValueType = image::measurements::DeltaMemberValueType;

    virtual ~Measurement() = default;

    // Creators take the lowest free slot of their kind and return its id.
    virtual int createSpot(int x, int y) = 0;
    virtual int createBox(int x, int y, int width, int height, bool withMin, bool withMax, bool withAvg) = 0;
    virtual int createEllipse(int x, int y, int radiusX, int radiusY, bool withMin, bool withMax) = 0;
    virtual int createLine(int x1, int y1, int x2, int y2, bool withMin, bool withMax) = 0;
    virtual int createPolyline(const std::vector<Point>& points, bool withMin, bool withMax) = 0;
    virtual int createDelta(MeasureType type1, int id1, DeltaMemberValueType valueType1, MeasureType type2,
                            int id2, DeltaMemberValueType valueType2) = 0;
    virtual int createReference(const image::ThermalValue& value) = 0;
    virtual void deleteMeasureItem(MeasureType type, int id) = 0;

    virtual void setSpot(int id, int x, int y) = 0;
    virtual void setBox(int id, int x, int y, int width, int height) = 0;
    virtual void setEllipse(int id, int x, int y, int radiusX, int radiusY) = 0;
    virtual void setLine(int id, int x1, int y1, int x2, int y2) = 0;
    virtual void setPolyline(int id, const std::vector<Point>& points) = 0;
    virtual void setDelta(int id, MeasureType type1, int id1, DeltaMemberValueType valueType1,
                          MeasureType type2, int id2, DeltaMemberValueType valueType2) = 0;
    virtual void setReference(int id, const image::ThermalValue& value) = 0;

    virtual InfoMeasure getSpot(int id) const = 0;
    virtual InfoMeasure getBox(int id) const = 0;
    virtual InfoMeasure getEllipse(int id) const = 0;
    virtual InfoMeasure getLine(int id) const = 0;
    virtual InfoMeasure getPolyline(int id) const = 0;
    virtual InfoMeasure getDelta(int id) const = 0;
    virtual InfoMeasure getReference(int id) const = 0;
    virtual std::vector<Point> getPolylinePoints(int id) const = 0;
    virtual std::vector<InfoMeasure> getMeasureItems(MeasureType type) const = 0;

    virtual void setMaxMarker(MeasureType type, int id, bool on) = 0;
    virtual void setMinMarker(MeasureType type, int id, bool on) = 0;
    virtual std::string getLabel(MeasureType type, int id) const = 0;
    // UTF-8.
    virtual void setLabel(MeasureType type, int id, const std::string& label) = 0;

    virtual bool getAvgCalc(MeasureType type, int id) const = 0;
    virtual void setAvgCalc(MeasureType type, int id, bool on) = 0;
    virtual bool getMinCalc(MeasureType type, int id) const = 0;
    virtual void setMinCalc(MeasureType type, int id, bool on) = 0;
    virtual bool getMaxCalc(MeasureType type, int id) const = 0;
    virtual void setMaxCalc(MeasureType type, int id, bool on) = 0;
    virtual void setAreaCalc(MeasureType type, int id, bool on) = 0;
    virtual bool getAreaCalc(MeasureType type, int id) const = 0;

    virtual double getLocalEmissivity(MeasureType type, int id) const = 0;
    virtual void setLocalEmissivity(MeasureType type, int id, double emissivity) = 0;
    virtual bool getLocalEmissivityEnabled(MeasureType type, int id) const = 0;
    virtual void setLocalEmissivityEnabled(MeasureType type, int id, bool on) = 0;
    virtual double getLocalDistance(MeasureType type, int id) const = 0;
    virtual void setLocalDistance(MeasureType type, int id, double distance) = 0;
    virtual bool getLocalDistanceEnabled(MeasureType type, int id) const = 0;
    virtual void setLocalDistanceEnabled(MeasureType type, int id, bool on) = 0;
    virtual image::ThermalValue getLocalReflectedTemp(MeasureType type, int id) const = 0;
    virtual void setLocalReflectedTemp(MeasureType type, int id, const image::ThermalValue& temperature) = 0;
    virtual bool getLocalReflectedTempEnabled(MeasureType type, int id) const = 0;
    virtual void setLocalReflectedTempEnabled(MeasureType type, int id, bool on) = 0;
};

}  // namespace morva::formats
