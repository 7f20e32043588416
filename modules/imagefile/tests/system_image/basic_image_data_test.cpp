#include <imagefile/system_image/basic_image_data.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <imagefile/exif_data.h>
#include <morva/endian.h>

using VEXO::CResourceValue;

namespace {

constexpr std::int16_t kErrStatusBadRevision = 0x80;

// A packed record field by value (gtest binds its arguments by reference).
template <typename T>
T V(T value) {
    return value;
}

std::unique_ptr<CBasicImageData> MakePart() {
    auto part = std::make_unique<CBasicImageData>();
    SYSIMG_FRAMEBUF_T frame;
    frame.primaryRect = VEXO::CVexoRect(320, 240);
    frame.bitsPerPixel = 16;
    frame.minMeasRadius = 3;
    EXPECT_EQ(V(part->Init(SYSIMG_BASIC_IMAGE_DATA, nullptr, 0, frame, nullptr, nullptr, SYSIMG_TYPE_FIRST)),
              VEXO::RES_OK);
    return part;
}

VEXO::RESULT Insert(CBasicImageData& part, const void* bytes, std::size_t size, unsigned revision) {
    CResourceValue value(static_cast<const char*>(bytes), static_cast<unsigned>(size),
                         CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, revision);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

// A record whose fields that the revision steps touch are all set, and whose reserved tails are marked.
BASIC_IMAGE_DATA_T FullRecord() {
    BASIC_IMAGE_DATA_T r = *MakePart()->GetBasicImageData();
    r.geometricInfo.pixelSize = 2;
    r.geometricInfo.stripeFields = 4;
    r.objectParams.convCoeff = 7.5f;
    r.calibParams.typeOfConversion = 3;
    r.calibParams.reservedTail[0] = 0xAB;
    r.calibInfo.lensPhysImageHSize = 1.25f;
    r.calibInfo.filtPhysImageHSize = 2.5f;
    r.calibInfo.addPhysImageHSize = 3.75f;
    r.calibInfo.lensHFoVOrientation = 1;
    r.calibInfo.filtHFoVOrientation = 2;
    r.calibInfo.addHFoVOrientation = 3;
    r.calibInfo.lensHFoV = 24.0f;
    r.displayParams.reservedTail[3] = 0xCD;
    r.imageInfo.imageTime = 1700000000;
    r.imageInfo.timeZoneBias = -60;
    r.imageInfo.compassDeg = 120;
    r.imageInfo.pitchDeg = 5;
    r.imageInfo.rollDeg = -7;
    r.imageInfo.tiltDeg = 90;
    r.distrData.imageMilliFreq = 33;
    r.extendedPresentParams.ddeMethod = 2;
    r.extendedPresentParams.useDiff = 1;
    r.extendedPresentParams.diffImageDelta = 9;
    r.extendedPresentParams.gasDetectDynRange = 40;
    r.extendedPresentParams.imageRot = 180;
    r.wbRBFParams.reservedTail[0] = 0xEF;
    return r;
}

TEST(BasicImageDataInsert, ExtractedBlockRoundTripsInBothByteOrders) {
    const BASIC_IMAGE_DATA_T source = FullRecord();
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        auto from = MakePart();
        *from->GetBasicImageData() = source;
        CResourceValue block;
        ASSERT_EQ(from->ExtractDataBlock(block, 0, 0), VEXO::RES_OK);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        ASSERT_EQ(block.GetTransparent(&bytes, size, revision, CResourceValue::COPY_OWN), VEXO::RES_OK);
        std::unique_ptr<char[]> owned(bytes);
        EXPECT_EQ(size, sizeof(BASIC_IMAGE_DATA_T));
        EXPECT_EQ(revision, 116u);
        BASIC_IMAGE_DATA_T wire;
        std::memcpy(&wire, bytes, sizeof wire);
        if (bigEndian) {
            records::SwapBasicImageData(wire);
            ASSERT_EQ(reinterpret_cast<unsigned char*>(&wire)[0], 0);
        }
        auto to = MakePart();
        ASSERT_EQ(Insert(*to, &wire, sizeof wire, revision), VEXO::RES_OK);
        EXPECT_EQ(std::memcmp(to->GetBasicImageData(), &source, sizeof source), 0);
    }
}

// An image without pixels has pixelSize 0, whose bytes read the same in either order: it is taken as host
// order, so reading back what was written does not swap it again.
TEST(BasicImageDataInsert, RecordWithoutPixelSizeIsNotSwappedOnEveryRead) {
    BASIC_IMAGE_DATA_T source = FullRecord();
    source.geometricInfo.pixelSize = 0;
    auto part = MakePart();
    ASSERT_EQ(Insert(*part, &source, sizeof source, 116), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(part->GetBasicImageData(), &source, sizeof source), 0);
}

TEST(BasicImageDataInsert, InsertClearsVisualImageAndErrStatusOne) {
    BASIC_IMAGE_DATA_T record = FullRecord();
    record.distrData.visualImage = 1;
    record.distrData.errStatus = 1;
    auto part = MakePart();
    ASSERT_EQ(Insert(*part, &record, sizeof record, 116), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetDistrData()->visualImage), 0);
    EXPECT_EQ(V(part->GetDistrData()->errStatus), 0);
}

// Each revision step resets the fields it introduced; a field keeps the block's value when the block's
// revision already had it.
struct StepField {
    const char* name;
    std::uint32_t introducedAfter;  // revisions up to this one get the reset value
    bool (*isReset)(const BASIC_IMAGE_DATA_T&);
};

const StepField kStepFields[] = {
    {"timeZoneBias", 104, [](const BASIC_IMAGE_DATA_T& r) { return r.imageInfo.timeZoneBias == 0; }},
    {"imageMilliFreq", 105, [](const BASIC_IMAGE_DATA_T& r) { return r.distrData.imageMilliFreq == 0; }},
    {"ddeMethod", 106, [](const BASIC_IMAGE_DATA_T& r) { return r.extendedPresentParams.ddeMethod == 0; }},
    {"convCoeff", 107, [](const BASIC_IMAGE_DATA_T& r) { return r.objectParams.convCoeff == 0.0f; }},
    {"stripeFields", 108, [](const BASIC_IMAGE_DATA_T& r) { return r.geometricInfo.stripeFields == 0; }},
    {"physImageHSize", 109,
     [](const BASIC_IMAGE_DATA_T& r) {
         return r.calibInfo.lensPhysImageHSize == 0.0f && r.calibInfo.filtPhysImageHSize == 0.0f &&
                r.calibInfo.addPhysImageHSize == 0.0f;
     }},
    {"useDiff", 110,
     [](const BASIC_IMAGE_DATA_T& r) {
         return r.extendedPresentParams.useDiff == 0 && r.extendedPresentParams.diffImageDelta == 0 &&
                r.extendedPresentParams.gasDetectDynRange == 0;
     }},
    {"typeOfConversion", 111,
     [](const BASIC_IMAGE_DATA_T& r) { return r.calibParams.typeOfConversion == 0; }},
    {"compassDeg", 112,
     [](const BASIC_IMAGE_DATA_T& r) {
         return r.imageInfo.compassDeg == -1 && r.imageInfo.pitchDeg == 0 && r.imageInfo.rollDeg == 0;
     }},
    {"tiltDeg", 113, [](const BASIC_IMAGE_DATA_T& r) { return r.imageInfo.tiltDeg == 0; }},
    {"imageRot", 114, [](const BASIC_IMAGE_DATA_T& r) { return r.extendedPresentParams.imageRot == 0; }},
    {"HFoVOrientation", 115,
     [](const BASIC_IMAGE_DATA_T& r) {
         return r.calibInfo.lensHFoVOrientation == 0 && r.calibInfo.filtHFoVOrientation == 0 &&
                r.calibInfo.addHFoVOrientation == 0;
     }},
};

TEST(BasicImageDataInsert, EveryLaterRevisionConvertsInBothByteOrders) {
    const BASIC_IMAGE_DATA_T source = FullRecord();
    for (std::uint32_t revision = 104; revision <= 116; ++revision) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << (bigEndian ? " big-endian" : ""));
            BASIC_IMAGE_DATA_T wire = source;
            if (bigEndian) {
                records::SwapBasicImageData(wire);
            }
            const std::size_t size = records::BasicImageDataSizeOfRevision(revision);
            auto part = MakePart();
            ASSERT_EQ(Insert(*part, &wire, size, revision), VEXO::RES_OK);
            const BASIC_IMAGE_DATA_T& got = *part->GetBasicImageData();
            for (const auto& field : kStepFields) {
                EXPECT_EQ(field.isReset(got), revision <= field.introducedAfter) << field.name;
            }
            EXPECT_EQ(V(got.imageInfo.imageTime), source.imageInfo.imageTime);
            EXPECT_FLOAT_EQ(V(got.calibInfo.lensHFoV), 24.0f);
            EXPECT_EQ(V(got.geometricInfo.imageWidth), 320);
        }
    }
}

TEST(BasicImageDataInsert, Revision102FillsTheLegacySensorAndDetectorEntries) {
    BASIC_IMAGE_DATA_T source = FullRecord();
    for (int n = 0; n < 7; ++n) {
        source.imageInfo.tsTemp[n] = 300.0f + static_cast<float>(n);
    }
    for (int n = 0; n < 4; ++n) {
        source.imageInfo.tsTempExt[n] = 280.0f + static_cast<float>(n);
    }
    for (int n = 0; n < 20; ++n) {
        source.imageInfo.detectorPars[n] = n * 10 - 50;
    }
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        BASIC_IMAGE_DATA_T wire = source;
        if (bigEndian) {
            records::SwapBasicImageData(wire);
        }
        auto part = MakePart();
        ASSERT_EQ(Insert(*part, &wire, 1148, 102), VEXO::RES_OK);
        const EXTENDED_IMAGEINFO_T& ext = *part->GetExtendedImageInfo();
        for (int n = 0; n < 7; ++n) {
            EXPECT_STREQ(ext.ts[n].Name, "legacy (int)");
            EXPECT_FLOAT_EQ(V(ext.ts[n].Temp), 300.0f + static_cast<float>(n));
            EXPECT_EQ(V(ext.ts[n].Time), 0u);
        }
        for (int n = 0; n < 4; ++n) {
            EXPECT_STREQ(ext.ts[7 + n].Name, "legacy (ext)");
            EXPECT_FLOAT_EQ(V(ext.ts[7 + n].Temp), 280.0f + static_cast<float>(n));
        }
        EXPECT_STREQ(ext.ts[11].Name, "");
        for (int n = 0; n < 20; ++n) {
            EXPECT_STREQ(ext.dp[n].Name, "legacy");
            EXPECT_FLOAT_EQ(V(ext.dp[n].Data), static_cast<float>(n * 10 - 50));
        }
        EXPECT_EQ(V(part->GetImageInfo()->compassDeg), -1);
        EXPECT_EQ(V(part->GetImageInfo()->timeZoneBias), 0);
        EXPECT_EQ(V(part->GetImageInfo()->imageTime), source.imageInfo.imageTime);
    }
}

// Writes numbers into a revision-103 block in either byte order.
class Block103 {
public:
    explicit Block103(bool bigEndian) : mBigEndian(bigEndian), mBytes(1988) {}
    template <typename T>
    void Put(std::size_t offset, T value) {
        std::memcpy(mBytes.data() + offset, &value, sizeof value);
        if (mBigEndian && sizeof value > 1) {
            morva::filesystem::swapEndianInPlace(mBytes.data() + offset, sizeof value);
        }
    }
    void PutText(std::size_t offset, const char* text) {
        std::memcpy(mBytes.data() + offset, text, std::strlen(text));
    }
    std::vector<unsigned char>& Bytes() { return mBytes; }

private:
    bool mBigEndian;
    std::vector<unsigned char> mBytes;
};

TEST(BasicImageDataInsert, Revision103MovesItsImageInformationInBothByteOrders) {
    const BASIC_IMAGE_DATA_T prefix = FullRecord();
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        Block103 block(bigEndian);
        BASIC_IMAGE_DATA_T head = prefix;
        if (bigEndian) {
            records::SwapBasicImageData(head);
        }
        std::memcpy(block.Bytes().data(), &head, 900);
        block.Put<std::uint32_t>(900, 1600000000u);
        block.Put<std::uint32_t>(904, 250u);
        block.Put<std::int32_t>(912, -1234);
        for (int n = 0; n < 20; ++n) {
            const std::size_t entry = 916 + 28 * static_cast<std::size_t>(n);
            block.Put<float>(entry, 300.5f + static_cast<float>(n));
            block.PutText(entry + 4, "sensor");
            block.Put<std::uint32_t>(entry + 20, 1000u + static_cast<unsigned>(n));
            block.Put<std::uint32_t>(entry + 24, 7u);
        }
        block.Put<std::uint16_t>(1476, 3);       // trigInfoType
        block.Put<std::uint32_t>(1484, 99u);     // trigCount
        block.Put<std::int16_t>(1498, -5);       // mainpFactor4
        block.Put<std::int32_t>(1500, 42);       // first detector value
        block.Put<std::int32_t>(1500 + 76, -8);  // twentieth
        block.PutText(1924, "IR_0042");
        block.Put<std::int32_t>(1924 + 20, -23000);  // curGlobalOffset
        block.Put<std::int16_t>(1924 + 46, 0x04);    // errStatus
        block.Put<std::uint16_t>(1924 + 48, 5);      // imageMilliFreq

        auto part = MakePart();
        ASSERT_EQ(Insert(*part, block.Bytes().data(), block.Bytes().size(), 103), VEXO::RES_OK);
        const BASIC_IMAGE_DATA_T& got = *part->GetBasicImageData();
        EXPECT_EQ(V(got.geometricInfo.imageWidth), 320);
        EXPECT_EQ(V(got.presentParams.level), prefix.presentParams.level);
        EXPECT_FLOAT_EQ(V(got.objectParams.emissivity), prefix.objectParams.emissivity);
        EXPECT_EQ(V(got.displayParams.reservedTail[3]), 0xCD);
        EXPECT_EQ(V(got.imageInfo.imageTime), 1600000000u);
        EXPECT_EQ(V(got.imageInfo.imageMilliTime), 250u);
        EXPECT_EQ(V(got.imageInfo.focusPos), -1234);
        EXPECT_EQ(V(got.imageInfo.trigInfoType), 3);
        EXPECT_EQ(V(got.imageInfo.trigCount), 99u);
        EXPECT_EQ(V(got.imageInfo.mainpFactor[4]), -5);
        EXPECT_EQ(V(got.imageInfo.detectorPars[0]), 42);
        EXPECT_EQ(V(got.imageInfo.detectorPars[19]), -8);
        EXPECT_EQ(V(got.imageInfo.compassDeg), -1);
        EXPECT_FLOAT_EQ(V(got.extendedImageInfo.ts[19].Temp), 319.5f);
        EXPECT_STREQ(got.extendedImageInfo.ts[19].Name, "sensor");
        EXPECT_EQ(V(got.extendedImageInfo.ts[19].Time), 1019u);
        EXPECT_EQ(V(got.extendedImageInfo.ts[0].MilliTime), 7u);
        EXPECT_STREQ(got.distrData.imgName, "IR_0042");
        EXPECT_EQ(V(got.distrData.curGlobalOffset), -23000);
        EXPECT_EQ(V(got.distrData.errStatus), 0x04);
        EXPECT_EQ(V(got.distrData.imageMilliFreq), 0);
    }
}

TEST(BasicImageDataInsert, UnknownInRangeRevisionIsTakenRawAndOutOfRangeIsRefused) {
    const BASIC_IMAGE_DATA_T source = FullRecord();
    auto part = MakePart();
    ASSERT_EQ(Insert(*part, &source, sizeof source, 150), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(part->GetBasicImageData(), &source, sizeof source), 0);

    for (const unsigned revision : {99u, 200u}) {
        auto refusing = MakePart();
        const BASIC_IMAGE_DATA_T before = *refusing->GetBasicImageData();
        EXPECT_EQ(Insert(*refusing, &source, sizeof source, revision), VEXO::ERR_BAD_DATA);
        EXPECT_EQ(V(refusing->GetDistrData()->errStatus), kErrStatusBadRevision);
        BASIC_IMAGE_DATA_T expected = before;
        expected.distrData.errStatus = kErrStatusBadRevision;
        EXPECT_EQ(std::memcmp(refusing->GetBasicImageData(), &expected, sizeof expected), 0);
    }
}

TEST(BasicImageDataInsert, ShortBlocksAreNeverReadPast) {
    const BASIC_IMAGE_DATA_T source = FullRecord();
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        BASIC_IMAGE_DATA_T wire = source;
        if (bigEndian) {
            records::SwapBasicImageData(wire);
        }
        // A heap copy of exactly the block's size, so that reading past it shows under the sanitizer.
        const std::size_t size = 36;  // through emissivity
        auto bytes = std::make_unique<unsigned char[]>(size);
        std::memcpy(bytes.get(), &wire, size);
        auto part = MakePart();
        ASSERT_EQ(Insert(*part, bytes.get(), size, 116), VEXO::RES_OK);
        const BASIC_IMAGE_DATA_T& got = *part->GetBasicImageData();
        EXPECT_EQ(V(std::memcmp(&got.geometricInfo, &source.geometricInfo, sizeof got.geometricInfo)), 0);
        EXPECT_FLOAT_EQ(V(got.objectParams.emissivity), source.objectParams.emissivity);
        EXPECT_EQ(V(got.objectParams.objectDistance), 0.0f);
        EXPECT_EQ(V(got.calibParams.R), 0.0f);
    }
    auto part = MakePart();
    const unsigned char oneByte = 0;
    EXPECT_EQ(Insert(*part, &oneByte, 1, 116), VEXO::ERR_BAD_DATA);
}

TEST(BasicImageDataGeometry, RotateTwiceGivesBackTheSizeWithThePanNegated) {
    auto part = MakePart();
    part->GetDisplayParameters()->xpanVal = 10;
    part->GetDisplayParameters()->ypanVal = -4;
    part->GetImageInfo()->tiltDeg = 90;
    ASSERT_EQ(part->SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageWidth), 240);
    EXPECT_EQ(V(part->GetGeometricInfo()->lastValidX), 239);
    EXPECT_EQ(V(part->GetImageInfo()->tiltDeg), 180);
    ASSERT_EQ(part->SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageWidth), 320);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageHeight), 240);
    EXPECT_EQ(V(part->GetGeometricInfo()->lastValidY), 239);
    EXPECT_EQ(V(part->GetDisplayParameters()->xpanVal), -10);
    EXPECT_EQ(V(part->GetDisplayParameters()->ypanVal), 4);
    EXPECT_EQ(V(part->GetImageInfo()->tiltDeg), 270);

    auto flat = MakePart();
    flat->SetRotate(90);
    flat->SetRotate(-90);
    EXPECT_EQ(V(flat->GetImageInfo()->tiltDeg), 0);
    EXPECT_EQ(V(flat->SetRotate(180)), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(V(flat->GetGeometricInfo()->imageWidth), 320);
}

TEST(BasicImageDataGeometry, RescaleActsOnThePixelPartOnly) {
    auto part = MakePart();
    EXPECT_EQ(V(part->SetRescaleFactor(SYSIMG_VISUAL_PIXEL_DATA, 2.0, 0, 0)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageWidth), 320);
    part->SetRescaleFactor(SYSIMG_PIXEL_DATA, 2.0, 0, 0);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageWidth), 640);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageHeight), 480);
    EXPECT_EQ(V(part->GetGeometricInfo()->lastValidX), 639);
    EXPECT_EQ(V(part->GetGeometricInfo()->minMeasRadius), 6);
    part->SetRescaleFactor(SYSIMG_PIXEL_DATA, 0.5, 0, 0);
    EXPECT_EQ(V(part->GetGeometricInfo()->imageWidth), 320);
    EXPECT_EQ(V(part->GetGeometricInfo()->lastValidY), 239);
    EXPECT_EQ(V(part->GetGeometricInfo()->minMeasRadius), 6);
}

TEST(BasicImageDataExif, RadiometricValuesAreRoundedAndVisualOnesLeftOut) {
    auto part = MakePart();
    part->GetImageInfo()->tiltDeg = 270;
    part->GetCalibInfo()->lensHFoV = 24.04f;
    std::strcpy(part->GetCalibInfo()->cameraName, "Model T");
    part->GetExtraInfo()->imgHighT = 310.6;
    auto exif = std::make_unique<_exif_data_t>();
    ASSERT_EQ(part->GenerateEXIF(*exif, EXTRACT_EXIF_RADIOMETRIC, 0), VEXO::RES_OK);
    EXPECT_EQ(V(exif->orientation), 6);
    EXPECT_STREQ(exif->model, "Model T");
    EXPECT_EQ(V(exif->emissivity), 95);
    EXPECT_EQ(V(exif->subjectDistance), 100);
    EXPECT_EQ(V(exif->hFoVTenths), 240);
    EXPECT_EQ(V(exif->imgHighT), 311);
    EXPECT_EQ(V(exif->tMax), 393);
    EXPECT_EQ(V(exif->digitalZoom), 10);
    EXPECT_EQ(V(exif->radiometricKind), 1u);
    EXPECT_EQ(V(std::strlen(exif->dateTime)), 19u);

    auto visual = std::make_unique<_exif_data_t>();
    part->GetImageInfo()->tiltDeg = 45;
    ASSERT_EQ(part->GenerateEXIF(*visual, EXTRACT_EXIF_VISUAL, 0), VEXO::RES_OK);
    EXPECT_EQ(V(visual->orientation), 1);
    EXPECT_EQ(V(visual->radiometricKind), 2u);
    EXPECT_EQ(V(visual->emissivity), 0);
}

}  // namespace
