// Smallest implementations of the measurement and isotherm facets: they compile only while every slot is
// overridden with its exact signature.
#include <formats/isotherms.h>
#include <formats/measurement.h>

#include <gtest/gtest.h>

#include <memory>

namespace morva::formats {
namespace {

using image::ThermalValue;
using image::measurements::DeltaMemberValueType;

class TestMeasurement final : public Measurement {
public:
    int createSpot(int, int) override { return 1; }
    int createBox(int, int, int, int, bool, bool, bool) override { return 1; }
    int createEllipse(int, int, int, int, bool, bool) override { return 1; }
    int createLine(int, int, int, int, bool, bool) override { return 1; }
    int createPolyline(const std::vector<Point>&, bool, bool) override { return 1; }
    int createDelta(MeasureType, int, DeltaMemberValueType, MeasureType, int, DeltaMemberValueType) override {
        return 1;
    }
    int createReference(const ThermalValue&) override { return 1; }
    void deleteMeasureItem(MeasureType, int) override {}
    void setSpot(int, int, int) override {}
    void setBox(int, int, int, int, int) override {}
    void setEllipse(int, int, int, int, int) override {}
    void setLine(int, int, int, int, int) override {}
    void setPolyline(int, const std::vector<Point>&) override {}
    void setDelta(int, MeasureType, int, DeltaMemberValueType, MeasureType, int,
                  DeltaMemberValueType) override {}
    void setReference(int, const ThermalValue&) override {}
    InfoMeasure getSpot(int id) const override {
        InfoMeasure info;
        info.id = id;
        return info;
    }
    InfoMeasure getBox(int) const override { return {}; }
    InfoMeasure getEllipse(int) const override { return {}; }
    InfoMeasure getLine(int) const override { return {}; }
    InfoMeasure getPolyline(int) const override { return {}; }
    InfoMeasure getDelta(int) const override { return {}; }
    InfoMeasure getReference(int) const override { return {}; }
    std::vector<Point> getPolylinePoints(int) const override { return {}; }
    std::vector<InfoMeasure> getMeasureItems(MeasureType) const override { return {}; }
    void setMaxMarker(MeasureType, int, bool) override {}
    void setMinMarker(MeasureType, int, bool) override {}
    std::string getLabel(MeasureType, int) const override { return {}; }
    void setLabel(MeasureType, int, const std::string&) override {}
    bool getAvgCalc(MeasureType, int) const override { return false; }
    void setAvgCalc(MeasureType, int, bool) override {}
    bool getMinCalc(MeasureType, int) const override { return false; }
    void setMinCalc(MeasureType, int, bool) override {}
    bool getMaxCalc(MeasureType, int) const override { return false; }
    void setMaxCalc(MeasureType, int, bool) override {}
    void setAreaCalc(MeasureType, int, bool) override {}
    bool getAreaCalc(MeasureType, int) const override { return false; }
    double getLocalEmissivity(MeasureType, int) const override { return 0.0; }
    void setLocalEmissivity(MeasureType, int, double) override {}
    bool getLocalEmissivityEnabled(MeasureType, int) const override { return false; }
    void setLocalEmissivityEnabled(MeasureType, int, bool) override {}
    double getLocalDistance(MeasureType, int) const override { return 0.0; }
    void setLocalDistance(MeasureType, int, double) override {}
    bool getLocalDistanceEnabled(MeasureType, int) const override { return false; }
    void setLocalDistanceEnabled(MeasureType, int, bool) override {}
    ThermalValue getLocalReflectedTemp(MeasureType, int) const override { return {}; }
    void setLocalReflectedTemp(MeasureType, int, const ThermalValue&) override {}
    bool getLocalReflectedTempEnabled(MeasureType, int) const override { return false; }
    void setLocalReflectedTempEnabled(MeasureType, int, bool) override {}
};

class TestIsotherms final : public Isotherms {
public:
    std::size_t getCount() const override { return 0; }
    std::optional<std::size_t> getFirst() const override { return std::nullopt; }
    std::optional<std::size_t> getNext(std::size_t) const override { return std::nullopt; }
    bool getRange(std::size_t, int&, int&) const override { return false; }
    void getColors(std::size_t, std::vector<Channels<std::uint8_t, 3>>&, Channels<std::uint8_t, 3>&,
                   IsothermFillMode&) const override {}
    IsothermFillMode getFillMode(std::size_t) const override { return IsothermFillMode::none; }
    void remove(std::size_t) override {}
    std::size_t add(const IsothermData&) override { return 1; }
    void setData(std::size_t, const IsothermData&) override {}
    std::optional<IsothermData> getIsotherm(std::size_t) const override { return IsothermData{}; }
    filterChain::FrameId getFrameId() const override { return {}; }
    Ycbcr getPaletteColor1() const override { return {}; }
    Ycbcr getPaletteColor2() const override { return {}; }
};

TEST(MeasurementAndIsotherms, TrivialFacetsOverrideEverySlot) {
    const std::unique_ptr<Measurement> measurement = std::make_unique<TestMeasurement>();
    const InfoMeasure spot = measurement->getSpot(3);
    EXPECT_EQ(spot.id, 3);
    EXPECT_FALSE(spot.active);
    // A fresh record is an inactive spot at (0, 0) of 0 K, valid, without dimensions.
    ASSERT_EQ(spot.data.index(), 0u);
    EXPECT_EQ(std::get<InfoSpot>(spot.data).value, (ThermalValue{0.0, image::TemperatureUnit::Kelvin, 1}));
    EXPECT_FALSE(spot.dimensions.has_value());

    const std::unique_ptr<Isotherms> isotherms = std::make_unique<TestIsotherms>();
    const std::optional<Isotherms::IsothermData> data = isotherms->getIsotherm(1);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->fillMode, Isotherms::IsothermFillMode::none);
    EXPECT_FLOAT_EQ(data->outdoorAirTemperature, 283.15f);
}

}  // namespace
}  // namespace morva::formats
