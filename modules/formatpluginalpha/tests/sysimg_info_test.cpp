// SysImg image information: values read back after a store and reload, full fixed text fields, records
// the image lacks, numbers their fields cannot hold, and statistics that leave a client's box 9 alone.

#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include <formats/alpha/units.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_data.h>
#include <qvz/qvz_builder.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using namespace std::chrono_literals;

class SysImgInfo : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    void insertGps(const GPS_DATA_T& record) {
        tagVEXOFILEINDEX index{};
        index.mainTag = 43;
        index.subTag = 1;
        index.version = 100;
        index.dataSize = sizeof(record);
        ASSERT_FALSE(image.insertGps({index, &record}));
    }

    // The image stored as a container and loaded into a fresh adapter.
    std::unique_ptr<SysImg> reloaded() const {
        std::vector<char> bytes;
        EXPECT_FALSE(image.storeImage(bytes, nullptr, image::FileFormat::qvz));
        auto copy = std::make_unique<SysImg>();
        EXPECT_FALSE(copy->loadImage(
            span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
            true));
        return copy;
    }

    SysImg image;
};

template <std::size_t N>
void fill(char (&field)[N], char c) {
    std::memset(field, c, N);
}

TEST_F(SysImgInfo, SettersReadBackAfterStoreAndReload) {
    insertGps(GPS_DATA_T{});
    image::CameraInformation camera;
    camera.modelName = "Model";
    camera.serialNumber = "1234";
    camera.lens = "Lens 25";
    camera.filter = "Filter";
    camera.countryCode = "CH";
    camera.rangeMin = {-20.0, image::TemperatureUnit::Kelvin, image::validState};
    camera.rangeMax = {400.0, image::TemperatureUnit::Kelvin, image::validState};
    camera.horizontalFoV = 24;
    camera.focalLength = 12.5f;
    image::GpsInformation gps;
    gps.isValid = true;
    gps.latitude = 47.5;
    gps.latitudeRef = "N";
    gps.longitude = 8.25;
    gps.longitudeRef = "E";
    gps.altitude = 400.0f;
    gps.altitudeRef = true;
    gps.dop = 1.5f;
    gps.mapDatum = "CH1903";
    gps.satellites = "7";
    gps.timestamp = SysImg::TimePoint(1622550645s);
    const image::DisplaySettings display{2.0f, 3, -4, FlipType::vertical};
    const image::CompassInformation compass{359, -180, 90, 360};
    const image::VoiceAnnotation voice{image::VoiceAnnotationFormat{2}, {1, 2, 3, 4, 5}};
    const SysImg::TimePoint created(1622550645123ms);

    ASSERT_FALSE(image.setCameraInformation(camera));
    ASSERT_FALSE(image.setGpsInformation(gps));
    ASSERT_FALSE(image.setCompassInformation(compass));
    ASSERT_FALSE(image.setImageCreationDateInfo(created, 120min));
    image.setDisplaySettings(display);
    image.setVoiceAnnotationData(voice.data, voice.format);
    image.setNumericImageInfo(11, 0.75);
    image.setNumericImageInfo(13, 2.5);
    image.setNumericImageInfo(18, 1.0);
    image.setNumericImageInfo(33, 30);

    const auto copy = reloaded();
    for (const SysImg* read : {&image, copy.get()}) {
        SCOPED_TRACE(read == &image ? "in place" : "reloaded");
        auto expected = camera;
        expected.rangeMin.value = -20.0;
        EXPECT_EQ(read->getCameraInformation(), expected);
        EXPECT_EQ(read->getGpsInformation(), gps);
        EXPECT_EQ(read->getCompassInformation(), compass);
        EXPECT_EQ(read->getDisplaySettings(), display);
        EXPECT_EQ(read->getVoiceAnnotation(), voice);
        const auto date = read->getImageCreationDateInfo();
        EXPECT_EQ(date.time, created);
        EXPECT_EQ(date.offset, 120min);
        EXPECT_FLOAT_EQ(read->getNumericImageInfo(11), 0.75);
        EXPECT_FLOAT_EQ(read->getNumericImageInfo(13), 2.5);
        EXPECT_FLOAT_EQ(read->getNumericImageInfo(18), 1.0);
        EXPECT_EQ(read->getNumericImageInfo(33), 30);
    }
}

TEST_F(SysImgInfo, FullFixedTextsReadWithinTheirFields) {
    auto* data = image.getBasicImageData();
    ASSERT_NE(data, nullptr);
    // Every camera text full, so none has a terminator of its own.
    auto& calib = data->calibInfo;
    fill(calib.cameraName, 'M');
    fill(calib.cameraArtn, 'A');
    fill(calib.cameraSn, 'S');
    fill(calib.lensDescr, 'L');
    fill(calib.lensSn, 'N');
    fill(calib.countryCode, 'C');
    fill(calib.arcSign, 'G');
    const auto camera = image.getCameraInformation();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->modelName, std::string(32, 'M'));
    EXPECT_EQ(camera->articleNumber, std::string(16, 'A'));
    EXPECT_EQ(camera->serialNumber, std::string(16, 'S'));
    EXPECT_EQ(camera->lens, std::string(32, 'L'));
    EXPECT_EQ(camera->lensSerialNumber, std::string(16, 'N'));
    EXPECT_EQ(camera->countryCode, std::string(8, 'C'));
    EXPECT_EQ(camera->arcSignature, std::string(8, 'G'));

    GPS_DATA_T record{};
    fill(record.latitudeRef, 'N');
    fill(record.longitudeRef, 'E');
    fill(record.satellites, '9');
    fill(record.mapDatum, 'W');
    insertGps(record);
    const auto gps = image.getGpsInformation();
    ASSERT_TRUE(gps);
    EXPECT_EQ(gps->latitudeRef, "NN");
    EXPECT_EQ(gps->longitudeRef, "EE");
    EXPECT_EQ(gps->satellites, std::string(20, '9'));
    EXPECT_EQ(gps->mapDatum, std::string(20, 'W'));

    // Written back: camera texts keep a terminator, the two-character references and the datum do not.
    image::CameraInformation longer;
    longer.modelName = std::string(40, 'x');
    ASSERT_FALSE(image.setCameraInformation(longer));
    EXPECT_EQ(image.getCameraInformation()->modelName, std::string(31, 'x'));
    image::GpsInformation position;
    position.latitudeRef = "NNN";
    position.mapDatum = std::string(25, 'D');
    ASSERT_FALSE(image.setGpsInformation(position));
    EXPECT_EQ(image.getGpsInformation()->latitudeRef, "NN");
    EXPECT_EQ(image.getGpsInformation()->mapDatum, std::string(20, 'D'));
}

TEST(SysImgInfoAbsent, ContainerWithBasicDataAndIrOnly) {
    const auto frame = qvz::allocateQvz("test", kIrSize, std::nullopt, qvz::AllocatePart::basicData, {});
    SysImg image;
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame.data(), frame.size()), true));
    ASSERT_NE(image.getBasicImageData(), nullptr);

    EXPECT_EQ(image.getGpsInformation(), std::nullopt);
    EXPECT_EQ(image.setGpsInformation(image::GpsInformation{}), make_error_code(VEXO::ERR_NOT_FOUND));
    EXPECT_EQ(image.getGpsInformation(), std::nullopt);
    EXPECT_EQ(image.getGasQuantificationInputParameters(), std::nullopt);
    EXPECT_EQ(image.getGasQuantificationResult(), std::nullopt);
    EXPECT_FALSE(image.hasVoiceAnnotation());
    EXPECT_EQ(image.getVoiceAnnotation(), std::nullopt);
    EXPECT_TRUE(image.getCameraInformation());
    EXPECT_TRUE(image.getCompassInformation());
    EXPECT_TRUE(image.getDisplaySettings());
}

TEST(SysImgInfoAbsent, NoImageLoaded) {
    SysImg image;
    EXPECT_TRUE(std::isnan(image.getNumericImageInfo(11)));
    EXPECT_THROW(image.setNumericImageInfo(11, 0.5), std::logic_error);
    EXPECT_THROW((void)image.getMinSpotRadius(), std::logic_error);
    EXPECT_EQ(image.getDisplaySettings(), std::nullopt);
    EXPECT_EQ(image.setImageCreationDateInfo(SysImg::TimePoint(1622550645s), 0min),
              make_error_code(VEXO::ERR_NOT_FOUND));
    EXPECT_EQ(image.getImageCreationDateInfo().time, SysImg::TimePoint{});
}

TEST_F(SysImgInfo, NumbersTheirFieldsCannotHoldAreRefused) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(SysImg&)> set;
        const char* field;
    };
    const auto camera = [](float focalLength) {
        return [focalLength](SysImg& image) {
            image::CameraInformation info;
            info.focalLength = focalLength;
            (void)image.setCameraInformation(info);
        };
    };
    const auto pan = [](std::int32_t x, std::int32_t y) {
        return [x, y](SysImg& image) { image.setDisplaySettings({100.0f, x, y, FlipType::none}); };
    };
    const Case cases[] = {
        {"frame rate NaN", [&](SysImg& image) { image.setNumericImageInfo(33, nan); }, "imageFreq"},
        {"frame rate negative", [](SysImg& image) { image.setNumericImageInfo(33, -1); }, "imageFreq"},
        {"frame rate 65536", [](SysImg& image) { image.setNumericImageInfo(33, 65536); }, "imageFreq"},
        {"pan x", pan(32768, 0), "xpanVal"},
        {"pan y", pan(0, -32769), "ypanVal"},
        {"focal length 6553.6", camera(6553.6f), "lensFocLenTenths"},
        {"focal length negative", camera(-0.5f), "lensFocLenTenths"},
        {"focal length NaN", camera(std::numeric_limits<float>::quiet_NaN()), "lensFocLenTenths"},
        {"transmission", [](SysImg& image) { image.setNumericImageInfo(18, 1.5); }, "Transmission"},
        {"time zone", [](SysImg& image) { (void)image.setImageCreationDateInfo({}, 40000min); },
         "timeZoneBias"},
    };
    const auto before = snapshot(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.set(image);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(image), before);
    }
    image.setNumericImageInfo(33, 65535.5);
    EXPECT_EQ(image.getNumericImageInfo(33), 65535);
}

TEST_F(SysImgInfo, ValuesTheRecordsDefine) {
    EXPECT_TRUE(std::isnan(image.getNumericImageInfo(99)));
    ASSERT_FALSE(image.setCompassInformation({360, 181, -91, -1}));
    EXPECT_EQ(image.getCompassInformation(), (image::CompassInformation{0, 0, 0, -1}));
    ASSERT_FALSE(image.setCompassInformation({-1, 0, 0, 0}));
    EXPECT_EQ(image.getCompassInformation()->degrees, -1);

    GPS_DATA_T record{};
    std::memcpy(record.datumStamp, "2021:06:01", 10);
    record.timeStamp = 123045;
    insertGps(record);
    EXPECT_EQ(image.getGpsInformation()->timestamp, SysImg::TimePoint(1622550645s));
    record.datumStamp[0] = 0;
    record.timeStamp = 1000000;
    insertGps(record);
    EXPECT_EQ(image.getGpsInformation()->timestamp, SysImg::TimePoint(1000000s));
    record.timeStamp = 0;
    insertGps(record);
    EXPECT_EQ(image.getGpsInformation()->timestamp, SysImg::TimePoint{});

    image::GpsInformation far;
    far.latitude = 200.0;
    ASSERT_FALSE(image.setGpsInformation(far));
    EXPECT_FALSE(image.getGpsInformation()->isValid);

    // Stored all the same, with a warning: the image is 32 pixels wide.
    image.setDisplaySettings({2.0f, 100, 0, FlipType::none});
    EXPECT_EQ(image.getDisplaySettings()->panX, 100);
    EXPECT_THROW(image.setDisplaySettings({0.5f, 0, 0, FlipType::none}), std::invalid_argument);
    EXPECT_THROW(image.setDisplaySettings({1.0f, 1, 0, FlipType::none}), std::invalid_argument);
}

TEST_F(SysImgInfo, StatisticsLeaveTheClientsBoxNine) {
    auto* measure = image.getMeasureData();
    ASSERT_NE(measure, nullptr);
    bool active = false;
    auto* box = measure->GetMBox(9, active);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetPos(2, 3, 5, 4), VEXO::RES_OK);
    box->SetCalcMask(1u << MFR_MAX);
    ASSERT_EQ(box->SetLabel(L"client"), VEXO::RES_OK);
    box->SetActive(true);
    image.recalcMeasure();
    const auto clientMax = getAbsoluteResult(*box, MFR_MAX, VEXO::CTemperature::TEMP_UNIT_KELVIN);
    const auto mask = box->GetCalcMask();

    const auto statistics = image.getImageStatistics(VEXO::CTemperature::TEMP_UNIT_KELVIN);

    box = measure->GetMBox(9, active);
    ASSERT_NE(box, nullptr);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    ASSERT_EQ(box->GetPos(x, y, width, height), VEXO::RES_OK);
    EXPECT_EQ((std::array{x, y, width, height}), (std::array{2, 3, 5, 4}));
    EXPECT_EQ(box->GetCalcMask(), mask);
    EXPECT_EQ(std::wstring(box->GetLabel()), L"client");
    EXPECT_TRUE(box->IsActive());
    EXPECT_EQ(getAbsoluteResult(*box, MFR_MAX, VEXO::CTemperature::TEMP_UNIT_KELVIN), clientMax);

    EXPECT_EQ(statistics.max.unit, image::TemperatureUnit::Kelvin);
    // The average is summed in another precision than the extremes.
    EXPECT_LE(statistics.min.value, statistics.average.value + 1e-3);
    EXPECT_LE(statistics.average.value, statistics.max.value + 1e-3);
    EXPECT_GE(statistics.max.value, clientMax.value);
    EXPECT_GE(statistics.standardDeviation.value, 0.0);
    EXPECT_LT(statistics.hotSpot.x, kIrSize.width);
    EXPECT_LT(statistics.coldSpot.y, kIrSize.height);
}

}  // namespace
}  // namespace morva::formats::alpha::test
