// The fusion part in a standalone image: its record in every revision and both byte orders, refusals, the
// fusion scale following the basic image data's latch type, message routing and the geometry operations.

#include <imagefile/system_image/fusion_data.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>

namespace {

using Bytes = std::vector<char>;
constexpr auto kNone = CSystemImagePart::LOCK_NOTIFY_NONE;
constexpr auto kDerive = CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE;

template <typename T>
T V(T value) {
    return value;
}

FUSION_DATA_T Sample() {
    FUSION_DATA_T r{};
    r.zoomFactor = 1.5f;
    r.xpanVal = -7;
    r.ypanVal = 9;
    r.lastFusionX = 319;
    r.lastFusionY = 239;
    r.swapPattern = 53;
    r.fusionLevel = 30000;
    r.fusionSpan = 2000;
    r.fusionMode = 2;
    r.validModes = 5;
    r.hcfAlpha = 3.5f;
    r.contourWidth = 12;
    r.contourHeight = 8;
    return r;
}

// The first size bytes of the record, big-endian when asked.
Bytes Block(FUSION_DATA_T record, std::size_t size, bool bigEndian) {
    if (bigEndian) {
        records::SwapFusionData(record);
    }
    const auto* bytes = reinterpret_cast<const char*>(&record);
    return Bytes(bytes, bytes + size);
}

class FusionDataPart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        part = dynamic_cast<CFusionData*>(image->GetPart(SYSIMG_FUSION_DATA));
        extra = dynamic_cast<CFusionExtraInfo*>(image->GetPart(SYSIMG_FUSION_EXTRA_INFO));
        basic = image->GetBasicImageData();
        ASSERT_NE(part, nullptr);
        ASSERT_NE(extra, nullptr);
        ASSERT_TRUE(part->IsInitialized());
        GEOMETRIC_INFO_T& g = *basic->GetGeometricInfo();
        g.imageWidth = 320;
        g.imageHeight = 240;
        g.lastValidX = 319;
        g.lastValidY = 239;
    }

    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision) {
        VEXO::CResourceValue value(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
        return part->InsertDataBlock(value, kNone);
    }
    const FUSION_DATA_T& Record() const { return *part->GetFusionData(); }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    CFusionData* part = nullptr;
    CFusionExtraInfo* extra = nullptr;
    CBasicImageData* basic = nullptr;
};

class FusionRevisions : public FusionDataPart, public ::testing::WithParamInterface<bool> {};

TEST_P(FusionRevisions, EachRevisionReadsInEitherByteOrder) {
    const bool bigEndian = GetParam();
    const FUSION_DATA_T sample = Sample();
    // Revision 100 holds the fields before validModes only: the rest are defaults, never swapped garbage.
    ASSERT_EQ(Insert(Block(sample, 64, bigEndian), 100), VEXO::RES_OK);
    EXPECT_EQ(V(Record().fusionLevel), 30000);
    EXPECT_EQ(V(Record().swapPattern), 53);
    EXPECT_EQ(Record().originalMode, 2);
    EXPECT_EQ(V(Record().contourWidth), -1);
    EXPECT_EQ(V(Record().contourHeight), -1);
    EXPECT_EQ(V(Record().hcfAlpha), 2.0f);
    EXPECT_EQ(V(Record().validModes), 0u);

    ASSERT_EQ(Insert(Block(sample, 96, bigEndian), 101), VEXO::RES_OK);
    EXPECT_EQ(Record().originalMode, 0);
    EXPECT_EQ(V(Record().contourWidth), -1);
    EXPECT_EQ(V(Record().hcfAlpha), 3.5f);
    EXPECT_EQ(V(Record().validModes), 5u);

    for (unsigned revision : {102u, 103u}) {
        ASSERT_EQ(Insert(Block(sample, 96, bigEndian), revision), VEXO::RES_OK);
        EXPECT_EQ(std::memcmp(&Record(), &sample, sizeof sample), 0) << revision;
    }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, FusionRevisions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "HostOrder"; });

TEST_F(FusionDataPart, ShortBlocksAndUnknownRevisionsAreRefusedUnchanged) {
    ASSERT_EQ(Insert(Block(Sample(), 96, false), 103), VEXO::RES_OK);
    const FUSION_DATA_T before = Record();
    FUSION_DATA_T other = Sample();
    other.fusionLevel = 1;
    struct Case {
        std::size_t size;
        unsigned revision;
    };
    for (const Case& c : {Case{63, 100}, Case{95, 101}, Case{95, 103}, Case{17, 100}, Case{96, 104},
                          Case{96, 99}, Case{96, 200}}) {
        for (bool bigEndian : {false, true}) {
            EXPECT_EQ(Insert(Block(other, c.size, bigEndian), c.revision), VEXO::ERR_BAD_DATA)
                << c.size << " " << c.revision;
            EXPECT_EQ(std::memcmp(&Record(), &before, sizeof before), 0) << c.size << " " << c.revision;
        }
    }
    EXPECT_EQ(Insert(Bytes{}, 103), VEXO::ERR_BAD_DATA);
}

TEST_F(FusionDataPart, WritesRevision103WithAModeAndNothingWithout) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::ERR_NOT_FOUND);

    ASSERT_EQ(Insert(Block(Sample(), 64, true), 100), VEXO::RES_OK);
    part->GetFusionData()->originalMode = 0;
    ASSERT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(value.GetRevision(), 103u);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE),
              VEXO::RES_OK);
    ASSERT_EQ(size, 96u);
    FUSION_DATA_T written{};
    std::memcpy(&written, bytes, sizeof written);
    EXPECT_EQ(V(written.validModes), 31u);
    EXPECT_EQ(written.originalMode, 2);
    EXPECT_EQ(Record().originalMode, 0);  // only the written block carries the mode

    ASSERT_EQ(part->SetInvalid(), VEXO::RES_OK);
    EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::ERR_NOT_FOUND);
}

TEST_F(FusionDataPart, PopRestoresThePushedRecord) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(Insert(Block(Sample(), 96, false), 103), VEXO::RES_OK);
    image->SetDistrState(2);  // a push counts within a distribution period
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    part->GetFusionData()->fusionLevel = 5;
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(V(Record().fusionLevel), 30000);
}

// The fusion scale after the basic image data's emissivity changed, per latch type.
TEST_F(FusionDataPart, TheScaleFollowsTheBasicLatchType) {
    ASSERT_EQ(Insert(Block(Sample(), 96, false), 103), VEXO::RES_OK);
    basic->GetAdjustParameters()->typeOfLatchMode = 0;
    ASSERT_EQ(part->RecalcLatchMode(3, kDerive, kNone), VEXO::RES_OK);
    const FUSION_EXTRA_INFO_T temps = *extra->GetExtraInfo();
    ASSERT_GT(temps.fusionHighT, temps.fusionLowT);

    basic->GetObjectParameters()->emissivity = 0.5f;
    ASSERT_EQ(part->RecalcLatchMode(3, kDerive, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(Record().fusionLevel), 30000);
    EXPECT_EQ(V(Record().fusionSpan), 2000u);
    EXPECT_NE(V(extra->GetExtraInfo()->fusionLowT), temps.fusionLowT);

    // Latch type 2 keeps the temperatures: back at the first emissivity the signals move.
    const FUSION_EXTRA_INFO_T halfTemps = *extra->GetExtraInfo();
    basic->GetAdjustParameters()->typeOfLatchMode = 2;
    basic->GetObjectParameters()->emissivity = 0.95f;
    ASSERT_EQ(part->RecalcLatchMode(3, kDerive, kNone), VEXO::RES_OK);
    EXPECT_NEAR(V(extra->GetExtraInfo()->fusionLowT), halfTemps.fusionLowT, 0.05);
    EXPECT_NEAR(V(extra->GetExtraInfo()->fusionHighT), halfTemps.fusionHighT, 0.05);
    EXPECT_NE(V(Record().fusionLevel), 30000);

    // An uncalibrated basic image data leaves the scale alone.
    const FUSION_DATA_T before = Record();
    TEMP_CALIB_T& calib = *basic->GetCalibParameters();
    calib.R = calib.B = calib.F = 0.0f;
    EXPECT_EQ(part->RecalcLatchMode(3, kDerive, kNone), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(std::memcmp(&Record(), &before, sizeof before), 0);
}

TEST_F(FusionDataPart, TemperatureEndsNeverCross) {
    ASSERT_EQ(Insert(Block(Sample(), 96, false), 103), VEXO::RES_OK);
    ASSERT_EQ(part->RecalcLatchMode(3, kDerive, kNone), VEXO::RES_OK);
    FUSION_EXTRA_INFO_T& temps = *extra->GetExtraInfo();
    const double high = temps.fusionHighT;

    temps.fusionLowT = high + 10.0;
    ASSERT_EQ(part->UpdateLowT(kNone), VEXO::RES_OK);
    EXPECT_EQ(V(temps.fusionLowT), high);
    EXPECT_EQ(V(temps.fusionHighT), high);

    temps.fusionLowT = high;
    temps.fusionHighT = high - 10.0;
    ASSERT_EQ(part->UpdateHighT(kNone), VEXO::RES_OK);
    EXPECT_EQ(V(temps.fusionHighT), high - 10.0);
    EXPECT_EQ(V(temps.fusionLowT), high - 10.0);
}

TEST_F(FusionDataPart, MessagesAfterTheBasicDataReachTheFusionPart) {
    ASSERT_EQ(part->GetFirstMsgParam(), CBasicImageData::kNumMsgParams);
    ASSERT_EQ(Insert(Block(Sample(), 96, false), 103), VEXO::RES_OK);
    *extra->GetExtraInfo() = {};
    VEXO::CResource::SubscrMsg message{};
    message.valueType = 1;
    message.code = CBasicImageData::kNumMsgParams;  // the fusion part's "rawData"
    EXPECT_EQ(image->Update(&message), VEXO::RES_OK);
    EXPECT_GT(V(extra->GetExtraInfo()->fusionHighT), 0.0);

    message.code = CBasicImageData::kNumMsgParams + CFusionData::kNumMsgParams;
    EXPECT_EQ(image->Update(&message), VEXO::ERR_LOOKUP_FAILED);
}

TEST_F(FusionDataPart, CropAndFlipMoveTheFusionRectangle) {
    const FUSION_DATA_T sample = Sample();
    ASSERT_EQ(Insert(Block(sample, 96, false), 103), VEXO::RES_OK);  // takes the 320 x 240 geometry
    ASSERT_EQ(part->SetFlip(1), VEXO::RES_OK);
    EXPECT_EQ(V(Record().xpanVal), 7);
    ASSERT_EQ(part->SetFlip(1), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(&Record(), &sample, sizeof sample), 0);

    EXPECT_EQ(part->SetCrop(0.5, 0.5, 0.0, 0.0), VEXO::ERR_BAD_DATA);  // a window larger than the image
    ASSERT_EQ(part->SetCrop(2.0, 2.0, 0.0, 0.0), VEXO::RES_OK);
    EXPECT_EQ(V(Record().firstFusionX), 0);
    EXPECT_EQ(V(Record().lastFusionX), 159);
    EXPECT_EQ(V(Record().firstFusionY), 0);
    EXPECT_EQ(V(Record().lastFusionY), 119);
    EXPECT_EQ(V(Record().xpanVal), -7);
    EXPECT_EQ(V(Record().ypanVal), 9);
}

}  // namespace
