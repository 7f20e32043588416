// SysImg super-resolution update: a result twice the size replaces the IR image and moves the fusion area,
// the visual alignment and the spots; missing records, bad divisors and values past their 16-bit fields are
// refused before anything changes.

#include <cmath>
#include <functional>
#include <limits>

#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/system_image.h>
#include <qvz/default_records.h>

#include "sysimg_pixels_support.h"

namespace morva::formats::alpha::test {
namespace {

using filterChain::PixelType;

struct PlenixImage {
    SysImg image;

    // With a fusion record of the whole image (zoom 1, pan 10 and 20) when fusion, the JPEG metadata record
    // (zoom 2, pan 4 and 6) when meta, a spot at (5, 4) and a super-resolution part in the buffer.
    explicit PlenixImage(bool fusion = true, bool meta = true) {
        const auto frame = simulatorFrame();
        EXPECT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
        if (fusion) {
            auto record = qvz::createDefaultFusionData(*image.getBasicImageData());
            record.firstFusionX = 0;
            record.lastFusionX = kIrSize.width - 1;
            record.firstFusionY = 0;
            record.lastFusionY = kIrSize.height - 1;
            record.zoomFactor = 1.0f;
            record.xpanVal = 10;
            record.ypanVal = 20;
            record.rotateDeg = 0.0f;
            tagVEXOFILEINDEX index{};
            index.mainTag = QVZ_TAG_FUSION;
            index.subTag = 1;
            index.version = records::kFusionDataRevision;
            index.dataSize = sizeof(record);
            EXPECT_FALSE(image.insertFusion({index, &record}));
        }
        if (meta) {
            JPEG_META_DATA_T record{};
            record.zoom = 2.0f;
            record.zoomPanX = 4;
            record.zoomPanY = 6;
            putMeta(record);
        }
        bool active = false;
        EXPECT_EQ(image.getMeasureData()->GetMSpot(1, active)->SetPos(5, 4), VEXO::RES_OK);
        const std::vector<char> extra(VEXO::PixelBlockBytes(VEXO::MakeGeometricInfo(4, 4, 2)), 0);
        EXPECT_EQ(image.getImageBuffer().AddPart(QVZ_TAG_SUPERRES_FRAME, 1, extra.data(),
                                                 static_cast<unsigned>(extra.size()), 100,
                                                 VEXO::CResourceValue::COPY_OWN),
                  VEXO::RES_OK);
    }

    void putMeta(const JPEG_META_DATA_T& record) {
        VEXO::CResourceValue value(reinterpret_cast<const char*>(&record), sizeof(record),
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE,
                                   records::kJpegMetaDataRevision);
        EXPECT_EQ(image.getSystemImage()->GetJPEGMetaData()->InsertDataBlock(
                      value, CSystemImagePart::LOCK_NOTIFY_NONE),
                  VEXO::RES_OK);
    }

    JPEG_META_DATA_T& meta() { return *image.getSystemImage()->GetJPEGMetaData()->GetJpegMetaData(); }

    std::pair<int, int> spot() const {
        bool active = false;
        int x = 0;
        int y = 0;
        image.getMeasureData()->GetMSpot(1, active)->GetPos(x, y);
        return {x, y};
    }

    bool hasSuperResolution() const {
        return !tagBytes(image.getImageBuffer(), QVZ_TAG_SUPERRES_FRAME).empty();
    }
};

Bytes fusionBytes(const SysImg& image) {
    const auto* fusion = image.getFusionData();
    if (fusion == nullptr) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(fusion);
    return {bytes, bytes + sizeof(*fusion)};
}

TEST(SysImgPlenix, DoubleSizeResultReplacesTheIrImageAndMovesEverythingAlong) {
    PlenixImage fixture;
    const PaddedPixels result(kIrSize.width * 2, kIrSize.height * 2, 2, 4);
    ASSERT_FALSE(fixture.image.updatePlenix(result.view(PixelType::u16c1), 0, 0, 0.0, 2.0));

    const auto* header = fixture.image.getGeometricInfo();
    EXPECT_EQ(header->imageWidth, 64);
    EXPECT_EQ(header->imageHeight, 48);
    EXPECT_EQ(pixelsOf(header), result.packed(2));
    EXPECT_EQ(fixture.image.getBasicImageData()->geometricInfo.imageWidth, 64);
    EXPECT_FALSE(fixture.hasSuperResolution());

    const auto& fusion = *fixture.image.getFusionData();
    EXPECT_EQ(fusion.firstFusionX, 0);
    EXPECT_EQ(fusion.lastFusionX, 63);
    EXPECT_EQ(fusion.firstFusionY, 0);
    EXPECT_EQ(fusion.lastFusionY, 47);
    // The pan grows by the metadata pan scaled by 2 and divided by the zoom 2.
    EXPECT_EQ(fusion.xpanVal, 14);
    EXPECT_EQ(fusion.ypanVal, 26);
    EXPECT_EQ(fusion.rotateDeg, 0.0f);
    EXPECT_EQ(fixture.spot(), std::make_pair(10, 8));
}

TEST(SysImgPlenix, ShiftAndTurnMoveTheFusionAreaAndTheAlignment) {
    PlenixImage fixture;
    const PaddedPixels result(kIrSize.width, kIrSize.height, 2, 0);
    const double quarter = std::acos(-1.0) / 2;
    bool active = false;
    ASSERT_EQ(fixture.image.getMeasureData()->GetMSpot(1, active)->SetPos(6, 0), VEXO::RES_OK);
    ASSERT_FALSE(fixture.image.updatePlenix(result.view(PixelType::u16c1), 2, 1, quarter, 1.0));
    const auto& fusion = *fixture.image.getFusionData();
    EXPECT_EQ(fusion.firstFusionX, 2);
    EXPECT_EQ(fusion.lastFusionX, 31);
    EXPECT_EQ(fusion.firstFusionY, 1);
    EXPECT_EQ(fusion.lastFusionY, 23);
    EXPECT_EQ(fusion.xpanVal, 10 - 0);  // trunc(2 - 4 / 2)
    EXPECT_EQ(fusion.ypanVal, 20 + 2);  // trunc(1 - 6 / 2)
    EXPECT_FLOAT_EQ(fusion.rotateDeg, -90.0f);
    // (6, 0) turned a quarter about the origin is (0, 6), then moved by (2, 1).
    EXPECT_EQ(fixture.spot(), std::make_pair(2, 7));
}

TEST(SysImgPlenix, BadRecordsAndValuesPastTheirFieldsChangeNothing) {
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto notFound = make_error_code(VEXO::ERR_NOT_FOUND);
    const auto badData = make_error_code(VEXO::ERR_BAD_DATA);
    struct Case {
        const char* name;
        bool fusion;
        bool meta;
        std::function<void(PlenixImage&)> change;
        int width;
        int offsetX;
        std::error_code expected;
    };
    const auto zoom = [](float value) { return [value](PlenixImage& f) { f.meta().zoom = value; }; };
    const auto none = [](PlenixImage&) {};
    const std::vector<Case> cases = {
        {"no fusion record", false, true, none, 64, 0, notFound},
        {"no JPEG metadata record", true, false, none, 64, 0, notFound},
        {"divisor 0", true, true, zoom(0.0f), 64, 0, badData},
        {"divisor NaN", true, true, zoom(nan), 64, 0, badData},
        {"divisor infinite", true, true, zoom(-inf), 64, 0, badData},
        {"zoom factor NaN", true, true, [&](PlenixImage& f) { f.image.getFusionData()->zoomFactor = nan; },
         64, 0, badData},
        {"pan past 16 bits", true, true, [](PlenixImage& f) { f.meta().zoomPanX = 1 << 20; }, 64, 0, badData},
        {"fusion area before the image", true, true, none, 64, -1000, badData},
        {"result wider than 65535", true, true, none, 65536, 0,
         std::make_error_code(std::errc::invalid_argument)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlenixImage fixture(c.fusion, c.meta);
        c.change(fixture);
        const auto before = stored(fixture.image);
        const auto shot = snapshot(fixture.image);
        const auto fusion = fusionBytes(fixture.image);
        const auto spot = fixture.spot();
        const PaddedPixels result(c.width, 2, 2, 0);
        EXPECT_EQ(fixture.image.updatePlenix(result.view(PixelType::u16c1), c.offsetX, 0, 0.0, 2.0),
                  c.expected);
        EXPECT_EQ(stored(fixture.image), before);
        EXPECT_EQ(snapshot(fixture.image), shot);
        EXPECT_EQ(fusionBytes(fixture.image), fusion);
        EXPECT_EQ(fixture.spot(), spot);
        EXPECT_TRUE(fixture.hasSuperResolution());
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test
