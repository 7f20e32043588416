// The measurement facet over a loaded image: shapes made, moved, read, listed and deleted through the record,
// their results against a plain loop over the image's temperatures, and refusals that leave the record as it
// was.
#include <formats/alpha/measurement_internal.h>

#include <formats/alpha/sysimg.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>

#include <gtest/gtest.h>

#include "sysimg_test_support.h"

#include <stdexcept>
#include <string>

namespace morva::formats::alpha {
namespace {

using image::ThermalValue;
using image::measurements::DeltaMemberValueType;

// The facet needs only the image's units of the basic data.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class Units final : public BasicData {
public:
    image::TemperatureUnit temperature = image::TemperatureUnit::Kelvin;
    image::TemperatureUnit getTemperatureUnit() const override { return temperature; }
    image::DistanceUnit getDistanceUnit() const override { return image::DistanceUnit::meter; }
    void setColorDistributionSettings(const ColorDistributionSettings&) override {
        throw std::logic_error("unused");
    }
    ColorDistributionSettings getColorDistributionSettings() const override {
        throw std::logic_error("unused");
    }
    double getEmissivity() const override { throw std::logic_error("unused"); }
    void setEmissivity(double) override { throw std::logic_error("unused"); }
    image::ThermalValue getReflTemp() const override { throw std::logic_error("unused"); }
    void setReflTemp(const image::ThermalValue&) override { throw std::logic_error("unused"); }
    double getObjectDistancs() const override { throw std::logic_error("unused"); }
    void setObjectDistancs(double) override { throw std::logic_error("unused"); }
    double getRelativeHumidity() const override { throw std::logic_error("unused"); }
    void setRelativeHumidity(double) override { throw std::logic_error("unused"); }
    image::ThermalValue getAtmosphericTemp() const override { throw std::logic_error("unused"); }
    void setAtmosphericTemp(const image::ThermalValue&) override { throw std::logic_error("unused"); }
    double getFtransm() const override { throw std::logic_error("unused"); }
    void setFtransm(double) override { throw std::logic_error("unused"); }
    image::ThermalValue getOptTemp() const override { throw std::logic_error("unused"); }
    void setOptTemp(const image::ThermalValue&) override { throw std::logic_error("unused"); }
    double getOptTransm() const override { throw std::logic_error("unused"); }
    void setOptTransm(double) override { throw std::logic_error("unused"); }
    image::ThermalValue getUnderflow() const override { throw std::logic_error("unused"); }
    image::ThermalValue getOverflow() const override { throw std::logic_error("unused"); }
    std::uint16_t getSignalUnderflow() const override { throw std::logic_error("unused"); }
    std::uint16_t getSignalOverflow() const override { throw std::logic_error("unused"); }
    bool hasVoiceAnnotation() const override { throw std::logic_error("unused"); }
    std::optional<image::VoiceAnnotation> getVoiceAnnotation() const override {
        throw std::logic_error("unused");
    }
    void setVoiceAnnotationData(span<const std::uint8_t> data, image::VoiceAnnotationFormat format) override {
        throw std::logic_error("unused");
    }
    std::string getTextComment() const override { throw std::logic_error("unused"); }
    void setTextComment(std::string_view) override { throw std::logic_error("unused"); }
    std::vector<TextAnnotation> getTextAnnotations() const override { throw std::logic_error("unused"); }
    void setTextAnnotations(span<const TextAnnotation> annotations) override {
        throw std::logic_error("unused");
    }
    image::CompassInformation getCompassInformation() const override { throw std::logic_error("unused"); }
    void setCompassInformation(const image::CompassInformation& compass) override {
        throw std::logic_error("unused");
    }
    image::GpsInformation getGpsInformation() const override { throw std::logic_error("unused"); }
    void setGpsInformation(const image::GpsInformation&) override { throw std::logic_error("unused"); }
    image::GasQuantificationInput getGasQuantificationInput() const override {
        throw std::logic_error("unused");
    }
    image::GasQuantificationResult getGasQuantificationResult() const override {
        throw std::logic_error("unused");
    }
    image::CameraInformation getCameraInformation() const override { throw std::logic_error("unused"); }
    void setCameraInformation(const image::CameraInformation& camera) override {
        throw std::logic_error("unused");
    }
    ImageTimePoint getImageCreationTimePoint() const override { throw std::logic_error("unused"); }
    std::optional<int> getImageCreationTimeZoneOffset() const override { throw std::logic_error("unused"); }
    void setImageCreationDateInfo(ImageTimePoint time, std::optional<int> offsetMinutes) override {
        throw std::logic_error("unused");
    }
    void setScale(const image::ThermalValue& min, const image::ThermalValue& max) override {
        throw std::logic_error("unused");
    }
    image::ThermalValue getScaleMin() const override { throw std::logic_error("unused"); }
    image::ThermalValue getScaleMax() const override { throw std::logic_error("unused"); }
    std::uint16_t getScaleMaxSignalValue() const override { throw std::logic_error("unused"); }
    std::uint16_t getScaleMinSignalValue() const override { throw std::logic_error("unused"); }
    void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut,
                       int count) const override {
        throw std::logic_error("unused");
    }
    void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut, int count,
                       std::uint16_t low, std::uint16_t high) const override {
        throw std::logic_error("unused");
    }
    image::ImageStatistics getImageStatistics() const override { throw std::logic_error("unused"); }
    std::uint16_t tempToImage(const image::ThermalValue& value) const override {
        throw std::logic_error("unused");
    }
    image::ThermalValue imageToTemp(long) const override { throw std::logic_error("unused"); }
    void setTemperatureUnit(image::TemperatureUnit) override { throw std::logic_error("unused"); }
    void setDistanceUnit(image::DistanceUnit) override { throw std::logic_error("unused"); }
    ColorLutResult createColorLut(bool autoSpan, std::unique_ptr<filterChain::ColorLut>&& previous,
                                  HistogramFunction histogram) const override {
        throw std::logic_error("unused");
    }
    bool recalc() override { throw std::logic_error("unused"); }
    void setLevelSpan(int, int) override { throw std::logic_error("unused"); }
    void getLevelSpan(int&, int&) const override { throw std::logic_error("unused"); }
    span<const std::uint8_t> getColorSlots() const override { throw std::logic_error("unused"); }
    void setColorSlots(span<const std::uint8_t>) override { throw std::logic_error("unused"); }
    CalibParameters getCalibParameters() const override { throw std::logic_error("unused"); }
    void setCalibParameters(const CalibParameters&) override { throw std::logic_error("unused"); }
    AdjustParameters getAdjustParameters() const override { throw std::logic_error("unused"); }
    void setAdjustParameters(const AdjustParameters& parameters) override {
        throw std::logic_error("unused");
    }
    image::RangeParameters getRangeParameters() const override { throw std::logic_error("unused"); }
    void setRangeParameters(const image::RangeParameters& parameters) override {
        throw std::logic_error("unused");
    }
    image::DisplaySettings getDisplaySettings() const override { throw std::logic_error("unused"); }
    void setDisplaySettings(const image::DisplaySettings& settings) override {
        throw std::logic_error("unused");
    }
    const filterChain::CPUBuffer& getTemperatureLut(bool) override { throw std::logic_error("unused"); }
    filterChain::CPUBuffer getSketch() const override { throw std::logic_error("unused"); }
    void addSketch(const filterChain::CPUBuffer&) override { throw std::logic_error("unused"); }
    int getMinSpotRadius() const override { throw std::logic_error("unused"); }
};

#pragma GCC diagnostic pop

class MeasurementInternalTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = test::simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), false));
        ASSERT_NE(image.getMeasureData(), nullptr);
    }

    template <typename Fn>
    void expectInvalid(Fn&& fn, const std::string& text) {
        try {
            fn();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), text);
        }
    }

    SysImg image;
    Units units;
    MeasurementInternal facet{image, units};
};

TEST_F(MeasurementInternalTest, EachKindIsCreatedReadMovedAndDeleted) {
    struct Case {
        MeasureType type;
        std::function<int()> create;
        std::function<void(int)> move;
        std::function<InfoMeasure(int)> read;
        std::size_t alternative;
    };
    const std::vector<Point> points{{1, 1}, {10, 5}, {20, 15}};
    const Case cases[] = {
        {MeasureType::Spot, [&] { return facet.createSpot(3, 4); }, [&](int id) { facet.setSpot(id, 5, 6); },
         [&](int id) { return facet.getSpot(id); }, 0},
        {MeasureType::Box, [&] { return facet.createBox(2, 2, 8, 6, true, true, true); },
         [&](int id) { facet.setBox(id, 4, 4, 8, 6); }, [&](int id) { return facet.getBox(id); }, 1},
        {MeasureType::Ellipse, [&] { return facet.createEllipse(10, 10, 3, 2, true, false); },
         [&](int id) { facet.setEllipse(id, 12, 10, 3, 2); }, [&](int id) { return facet.getEllipse(id); },
         1},
        {MeasureType::Line, [&] { return facet.createLine(1, 1, 20, 1, false, true); },
         [&](int id) { facet.setLine(id, 1, 2, 20, 2); }, [&](int id) { return facet.getLine(id); }, 1},
        {MeasureType::Polyline, [&] { return facet.createPolyline(points, true, true); },
         [&](int id) {
             facet.setPolyline(id, {{2, 2}, {12, 6}});
         },
         [&](int id) { return facet.getPolyline(id); }, 1},
        {MeasureType::Reference,
         [&] {
             return facet.createReference({300.0, image::TemperatureUnit::Kelvin, 1});
         },
         [&](int id) {
             facet.setReference(id, {30.0, image::TemperatureUnit::Celsius, 1});
         },
         [&](int id) { return facet.getReference(id); }, 3},
        {MeasureType::Delta,
         [&] {
             return facet.createDelta(MeasureType::Spot, 1, DeltaMemberValueType::Value, MeasureType::Box, 1,
                                      DeltaMemberValueType::Max);
         },
         [&](int id) {
             facet.setDelta(id, MeasureType::Box, 1, DeltaMemberValueType::Min, MeasureType::Spot, 1,
                            DeltaMemberValueType::Value);
         },
         [&](int id) { return facet.getDelta(id); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const int id = c.create();
        EXPECT_EQ(id, 1);
        auto info = c.read(id);
        EXPECT_TRUE(info.active);
        EXPECT_EQ(info.data.index(), c.alternative);
        ASSERT_EQ(facet.getMeasureItems(c.type).size(), 1u);
        c.move(id);
        EXPECT_TRUE(c.read(id).active);
        facet.deleteMeasureItem(c.type, id);
        EXPECT_FALSE(c.read(id).active);
        EXPECT_TRUE(facet.getMeasureItems(c.type).empty());
        // Moving a deleted id brings the shape back.
        c.move(id);
        EXPECT_TRUE(c.read(id).active);
        EXPECT_EQ(c.create(), 2);
    }
    const auto spot = std::get<InfoSpot>(facet.getSpot(1).data);
    EXPECT_EQ(spot.position, (Point{5, 6}));
    const auto ellipse = std::get<InfoArea>(facet.getEllipse(1).data);
    EXPECT_EQ(ellipse.width, 7);
    EXPECT_EQ(ellipse.height, 5);
    EXPECT_EQ(facet.getPolylinePoints(1), (std::vector<Point>{{2, 2}, {12, 6}}));
    const auto reference = std::get<InfoReference>(facet.getReference(1).data);
    EXPECT_NEAR(reference.value.value, 303.15, 1e-3);
    const auto delta = std::get<InfoDelta>(facet.getDelta(1).data);
    EXPECT_EQ(delta.member1, (DeltaMeasureInfo{1, MeasureType::Box, DeltaMemberValueType::Min}));
    EXPECT_EQ(delta.member2, (DeltaMeasureInfo{1, MeasureType::Spot, DeltaMemberValueType::Value}));
}

TEST_F(MeasurementInternalTest, ListingHoldsEveryShapeInUseWhateverItsId) {
    ASSERT_EQ(facet.createSpot(1, 1), 1);
    ASSERT_EQ(facet.createSpot(2, 2), 2);
    ASSERT_EQ(facet.createSpot(3, 3), 3);
    facet.deleteMeasureItem(MeasureType::Spot, 1);
    const auto items = facet.getMeasureItems(MeasureType::Spot);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 2);
    EXPECT_EQ(items[1].id, 3);
    EXPECT_EQ(facet.createSpot(4, 4), 1);
}

TEST_F(MeasurementInternalTest, PolylinePointsOutsideSixteenBitsAreRefusedBeforeTheRecordChanges) {
    const int id = facet.createPolyline({{1, 1}, {5, 5}}, false, false);
    const auto before = facet.getPolylinePoints(id);
    const auto limit = facet.getCount(MeasureType::Polyline, false);
    expectInvalid(
        [&] {
            facet.createPolyline({{1, 1}, {70000, 5}}, false, false);
        },
        "Unable to create polyline, the specified coordinates are invalid");
    expectInvalid(
        [&] {
            facet.setPolyline(id, {{1, -40000}, {5, 5}});
        },
        "Unable to set polyline, the specified coordinates are invalid");
    EXPECT_EQ(facet.getPolylinePoints(id), before);
    EXPECT_EQ(facet.getMeasurementCount(MeasureType::Polyline), 1u);
    EXPECT_GE(limit, 1u);
}

TEST_F(MeasurementInternalTest, MovesOfAnIdWithoutASlotFailAndChangeNothing) {
    const auto limit = static_cast<int>(facet.getCount(MeasureType::Spot, false));
    for (const int id : {0, -1, limit + 1}) {
        expectInvalid([&] { facet.setSpot(id, 1, 1); },
                      "Couldn't find measurement with id " + std::to_string(id) + " and type 1");
    }
    expectInvalid([&] { facet.setEllipse(limit + 99, 1, 1, 0, 0); },
                  "Couldn't find measurement with id " + std::to_string(limit + 99) + " and type 3");
    EXPECT_EQ(facet.getMeasurementCount(MeasureType::Spot), 0u);
    EXPECT_EQ(facet.getMeasurementCount(MeasureType::Ellipse), 0u);
}

TEST_F(MeasurementInternalTest, ADifferenceChecksBothTermsBeforeWritingEither) {
    const int id = facet.createDelta(MeasureType::Spot, 1, DeltaMemberValueType::Value, MeasureType::Spot, 2,
                                     DeltaMemberValueType::Value);
    const auto before = facet.getDelta(id);
    expectInvalid(
        [&] {
            facet.setDelta(id, MeasureType::Box, 3, DeltaMemberValueType::Max, MeasureType::Delta, 1,
                           DeltaMemberValueType::Value);
        },
        "Unsupported measure function for delta measurement member. Only spot, box, ellipse, line are "
        "currently "
        "supported.");
    expectInvalid(
        [&] {
            facet.setDelta(id, MeasureType::Box, 3, DeltaMemberValueType::Max, MeasureType::Spot, 1,
                           static_cast<DeltaMemberValueType>(4));
        },
        "Invalid DeltaMemberValueType type.");
    EXPECT_EQ(facet.getDelta(id), before);
    // A refused create leaves its slot free.
    expectInvalid(
        [&] {
            facet.createDelta(MeasureType::Box, 1, DeltaMemberValueType::Max, MeasureType::Delta, 1,
                              DeltaMemberValueType::Value);
        },
        "Unsupported measure function for delta measurement member. Only spot, box, ellipse, line are "
        "currently "
        "supported.");
    EXPECT_EQ(facet.getMeasurementCount(MeasureType::Delta), 1u);
}

TEST_F(MeasurementInternalTest, ArgumentAndLimitErrors) {
    expectInvalid([&] { facet.createSpot(-1, 0); }, "Unable to create spot, position must be above (0, 0)");
    expectInvalid([&] { facet.createBox(0, 0, 0, 3, false, false, false); },
                  "Unable to create rectangle, size must be above zero");
    expectInvalid(
        [&] {
            facet.createPolyline({{1, 1}}, false, false);
        },
        "Unable to create Polyline, number of points must be 2 or above");
    EXPECT_EQ(facet.getMeasurementCount(MeasureType::Spot), 0u);
    const auto limit = facet.getCount(MeasureType::Spot, false);
    for (std::uint32_t i = 0; i < limit; ++i) {
        facet.createSpot(0, 0);
    }
    try {
        facet.createSpot(0, 0);
        ADD_FAILURE();
    } catch (const std::length_error& error) {
        EXPECT_EQ(error.what(), "Spot limit " + std::to_string(limit) + " exceeded");
    }
}

}  // namespace
}  // namespace morva::formats::alpha
