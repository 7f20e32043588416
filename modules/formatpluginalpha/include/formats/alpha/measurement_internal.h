#pragma once
// The measurement facet over the system image's measurement record: each call finds the slot of its kind and
// id, changes or reads it, and asks the image to recalculate after every change of a shape or a value. It
// keeps no state, so two facets over one image see each other's changes.

#include <formats/basic_data.h>
#include <formats/measurement.h>
#include <imagefile/measurement/measure_func_types.h>

#include <cstdint>

class CMeasureFunc;

namespace morva::formats::alpha {

class SysImg;

class MeasurementInternal final : public Measurement {
public:
    // basic gives the image's temperature and distance units.
    MeasurementInternal(SysImg& image, const BasicData& basic);

    int createSpot(int x, int y) override;
    int createBox(int x, int y, int width, int height, bool withMin, bool withMax, bool withAvg) override;
    int createEllipse(int x, int y, int radiusX, int radiusY, bool withMin, bool withMax) override;
    int createLine(int x1, int y1, int x2, int y2, bool withMin, bool withMax) override;
    int createPolyline(const std::vector<Point>& points, bool withMin, bool withMax) override;
    int createDelta(MeasureType type1, int id1, DeltaMemberValueType valueType1, MeasureType type2, int id2,
                    DeltaMemberValueType valueType2) override;
    int createReference(const image::ThermalValue& value) override;
    void deleteMeasureItem(MeasureType type, int id) override;

    // A move of a free slot puts it back in use; an id without a slot throws std::invalid_argument
    // ("Couldn't find measurement ...") and changes nothing.
    void setSpot(int id, int x, int y) override;
    void setBox(int id, int x, int y, int width, int height) override;
    void setEllipse(int id, int x, int y, int radiusX, int radiusY) override;
    void setLine(int id, int x1, int y1, int x2, int y2) override;
    void setPolyline(int id, const std::vector<Point>& points) override;
    void setDelta(int id, MeasureType type1, int id1, DeltaMemberValueType valueType1, MeasureType type2,
                  int id2, DeltaMemberValueType valueType2) override;
    void setReference(int id, const image::ThermalValue& value) override;

    InfoMeasure getSpot(int id) const override;
    InfoMeasure getBox(int id) const override;
    InfoMeasure getEllipse(int id) const override;
    InfoMeasure getLine(int id) const override;
    InfoMeasure getPolyline(int id) const override;
    InfoMeasure getDelta(int id) const override;
    InfoMeasure getReference(int id) const override;
    std::vector<Point> getPolylinePoints(int id) const override;
    // Every slot of the kind in use, by increasing id.
    std::vector<InfoMeasure> getMeasureItems(MeasureType type) const override;

    void setMaxMarker(MeasureType type, int id, bool on) override;
    void setMinMarker(MeasureType type, int id, bool on) override;
    std::string getLabel(MeasureType type, int id) const override;
    void setLabel(MeasureType type, int id, const std::string& label) override;

    bool getAvgCalc(MeasureType type, int id) const override;
    void setAvgCalc(MeasureType type, int id, bool on) override;
    bool getMinCalc(MeasureType type, int id) const override;
    void setMinCalc(MeasureType type, int id, bool on) override;
    bool getMaxCalc(MeasureType type, int id) const override;
    void setMaxCalc(MeasureType type, int id, bool on) override;
    void setAreaCalc(MeasureType type, int id, bool on) override;
    bool getAreaCalc(MeasureType type, int id) const override;

    double getLocalEmissivity(MeasureType type, int id) const override;
    void setLocalEmissivity(MeasureType type, int id, double emissivity) override;
    bool getLocalEmissivityEnabled(MeasureType type, int id) const override;
    void setLocalEmissivityEnabled(MeasureType type, int id, bool on) override;
    double getLocalDistance(MeasureType type, int id) const override;
    void setLocalDistance(MeasureType type, int id, double distance) override;
    bool getLocalDistanceEnabled(MeasureType type, int id) const override;
    void setLocalDistanceEnabled(MeasureType type, int id, bool on) override;
    image::ThermalValue getLocalReflectedTemp(MeasureType type, int id) const override;
    void setLocalReflectedTemp(MeasureType type, int id, const image::ThermalValue& temperature) override;
    bool getLocalReflectedTempEnabled(MeasureType type, int id) const override;
    void setLocalReflectedTempEnabled(MeasureType type, int id, bool on) override;

    // Slots of the kind: all of them (the kind's limit) or those in use; 0 for an unlisted kind.
    std::uint32_t getCount(MeasureType type, bool activeOnly) const;
    std::uint32_t getMeasurementCount(MeasureType type) const { return getCount(type, true); }
    // The slot's function whatever its flag; null for an unlisted kind or an id without a slot.
    CMeasureFunc* GetMeasureFunc(MeasureType type, int id) const;
    CMeasureFunc* GetMeasureFunc(MeasureType type, int id, bool& active) const;
    // As GetMeasureFunc; null throws std::invalid_argument("Couldn't find measurement with id {} and type
    // {}").
    CMeasureFunc& RequireMeasureFunc(MeasureType type, int id) const;
    bool getLocalParamEnabled(MeasureType type, int id, MFLOPmskEnum bit) const;
    void setLocalParamEnabled(MeasureType type, int id, MFLOPmskEnum bit, bool on);

private:
    image::TemperatureUnit imageUnit() const;
    // The lowest free slot of the kind; a full kind throws std::length_error with limitText.
    int freeSlot(MeasureType type, const char* limitText) const;
    InfoMeasure readArea(MeasureType type, int id) const;
    void writeDelta(CMeasureFunc& diff, MeasureType type1, int id1, DeltaMemberValueType valueType1,
                    MeasureType type2, int id2, DeltaMemberValueType valueType2);
    void writeReference(CMeasureFunc& ref, const image::ThermalValue& value);
    bool getMaskBit(MeasureType type, int id, std::uint16_t bit) const;
    void setMaskBit(MeasureType type, int id, std::uint16_t bit, bool on);

    SysImg& mImage;
    const BasicData& mBasic;
};

}  // namespace morva::formats::alpha
