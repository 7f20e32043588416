#include <imagefile/system_image/basic_image_data.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <imagefile/image_buffer.h>

namespace {

constexpr auto kNone = CSystemImagePart::LOCK_NOTIFY_NONE;
constexpr LATCH_MODE_T kFromRecord = 3;

template <typename T>
T V(T value) {
    return value;
}

// A part without an image or tree, with level/span derived once.
std::unique_ptr<CBasicImageData> MakePart(std::uint16_t latchType) {
    auto part = std::make_unique<CBasicImageData>();
    SYSIMG_FRAMEBUF_T frame;
    frame.primaryRect = VEXO::CVexoRect(320, 240);
    frame.bitsPerPixel = 16;
    EXPECT_EQ(part->Init(SYSIMG_BASIC_IMAGE_DATA, nullptr, 0, frame, nullptr, nullptr, SYSIMG_TYPE_FIRST),
              VEXO::RES_OK);
    part->GetAdjustParameters()->normOffset = 0;
    part->GetAdjustParameters()->typeOfLatchMode = 0;
    part->GetPresentParameters()->level = 5000;
    part->GetPresentParameters()->span = 2000;
    EXPECT_EQ(part->RecalcLatchMode(kFromRecord, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE, kNone),
              VEXO::RES_OK);
    part->GetAdjustParameters()->typeOfLatchMode = latchType;
    return part;
}

TEST(BasicImageDataLatch, LatchTypeDecidesWhatStaysWhenEmissivityChanges) {
    auto signal = MakePart(0);
    const BASIC_IMAGE_EXTRA_INFO_T before0 = *signal->GetExtraInfo();
    ASSERT_GT(before0.spanT, 0.0);
    signal->GetObjectParameters()->emissivity = 0.5f;
    signal->RecalcLatchMode(kFromRecord, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE, kNone);
    EXPECT_EQ(V(signal->GetPresentParameters()->level), 5000);
    EXPECT_EQ(V(signal->GetPresentParameters()->span), 2000);
    EXPECT_EQ(V(signal->GetExtraInfo()->low), before0.low);
    EXPECT_EQ(V(signal->GetExtraInfo()->high), before0.high);
    EXPECT_NE(V(signal->GetExtraInfo()->levelT), before0.levelT);
    EXPECT_NE(V(signal->GetExtraInfo()->spanT), before0.spanT);

    auto temperature = MakePart(2);
    const BASIC_IMAGE_EXTRA_INFO_T before2 = *temperature->GetExtraInfo();
    temperature->GetObjectParameters()->emissivity = 0.5f;
    temperature->RecalcLatchMode(kFromRecord, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE, kNone);
    EXPECT_NEAR(V(temperature->GetExtraInfo()->levelT), before2.levelT, 0.05);
    EXPECT_NEAR(V(temperature->GetExtraInfo()->lowT), before2.lowT, 0.05);
    EXPECT_NEAR(V(temperature->GetExtraInfo()->highT), before2.highT, 0.05);
    EXPECT_NE(V(temperature->GetPresentParameters()->level), 5000);
    EXPECT_NE(V(temperature->GetPresentParameters()->span), 2000);
}

TEST(BasicImageDataLatch, UncalibratedRecordGetsAUsableCurve) {
    auto part = MakePart(0);
    TEMP_CALIB_T* calib = part->GetCalibParameters();
    calib->R = calib->B = calib->F = 0.0f;
    part->RecalcLatchMode(kFromRecord, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE, kNone);
    EXPECT_EQ(V(calib->R), 1.0f);
}

TEST(BasicImageDataLatch, OddSpanUnderPowerLatchBecomesEven) {
    auto part = MakePart(1);
    part->GetPresentParameters()->level = 1000;
    ASSERT_EQ(part->UpdateSpan(101, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetPresentParameters()->span), 100);
    EXPECT_EQ(V(part->GetExtraInfo()->low), 950);
    EXPECT_EQ(V(part->GetExtraInfo()->high), 1050);
}

TEST(BasicImageDataLatch, LowPassingHighMovesOnlyTheSameRepresentation) {
    auto part = MakePart(0);
    const BASIC_IMAGE_EXTRA_INFO_T before = *part->GetExtraInfo();
    ASSERT_EQ(part->UpdateLow(before.high + 500, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetExtraInfo()->high), before.high + 500);
    EXPECT_EQ(V(part->GetPresentParameters()->span), 0);
    EXPECT_EQ(V(part->GetPresentParameters()->level), before.high + 500);

    auto power = MakePart(0);
    const BASIC_IMAGE_EXTRA_INFO_T start = *power->GetExtraInfo();
    const double above = start.highP * 1.1;
    ASSERT_EQ(power->UpdateLowP(above, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(power->GetExtraInfo()->highP), above);
    EXPECT_EQ(V(power->GetExtraInfo()->lowP), above);
    EXPECT_EQ(V(power->GetExtraInfo()->high), start.high);
    EXPECT_EQ(V(power->GetExtraInfo()->highT), start.highT);
    EXPECT_GT(V(power->GetExtraInfo()->low), start.low);
}

TEST(BasicImageDataLatch, NonFiniteAndHugeValuesSaturateTheSignal) {
    auto part = MakePart(0);
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(part->UpdateHighP(value, kNone), VEXO::RES_OK);
        EXPECT_GE(V(part->GetExtraInfo()->high), 0);
        EXPECT_LE(V(part->GetExtraInfo()->high), 65535);
        ASSERT_EQ(part->UpdateLowT(value, kNone), VEXO::RES_OK);
        EXPECT_GE(V(part->GetExtraInfo()->low), 0);
        EXPECT_LE(V(part->GetExtraInfo()->low), 65535);
    }
    ASSERT_EQ(part->UpdateLevel(std::numeric_limits<std::int32_t>::max(), kNone), VEXO::RES_OK);
    ASSERT_EQ(part->UpdateSpan(std::numeric_limits<std::int32_t>::min(), kNone), VEXO::RES_OK);
}

TEST(BasicImageDataLatch, OverflowOnlyModeLeavesTheUnderflowOpen) {
    auto part = MakePart(0);
    ASSERT_EQ(part->RecalcIpixOflwUflw(CBasicImageData::OVERFLOW_ONLY, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetAdjustParameters()->ipixUnderflow), 0);
    VEXO::CMeasureConv conv(part->GetAdjustParameters(), nullptr, part->GetCalibParameters(), nullptr);
    conv.SetDefObjPar();
    conv.SetClipOn(false);
    const long red = conv.TempToImg(static_cast<double>(part->GetCalibParameters()->TRed));
    ASSERT_GT(red, 0);
    EXPECT_EQ(V(part->GetAdjustParameters()->ipixOverflow), std::min(red, 65535L));

    ASSERT_EQ(part->RecalcIpixOflwUflw(CBasicImageData::OVERUNDERFLOW_NONE, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetAdjustParameters()->ipixOverflow), 65535);
}

TEST(BasicImageDataLatch, OnlyBlockingErrStatusBitsRefuseMemberUpdates) {
    auto part = MakePart(0);
    part->UpdateErrStatus(0x04, 0x0F, kNone);
    EXPECT_EQ(part->UpdateLevel(5100, kNone), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetPresentParameters()->level), 5100);
    part->UpdateErrStatus(0x08, 0x08, kNone);
    EXPECT_EQ(V(part->GetDistrData()->errStatus), 0x0C);
    EXPECT_EQ(part->UpdateLevel(5200, kNone), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(part->UpdateSpanT(5.0, kNone), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(V(part->GetPresentParameters()->level), 5100);
    // Tree-driven updates pass the refusal on.
    VEXO::CResource::SubscrMsg message{};
    message.code = 1;
    message.value.intValue = 23000;
    EXPECT_EQ(part->Update(&message, true), VEXO::ERR_UNSUPPORTED);
    message.code = 23;
    EXPECT_EQ(part->Update(&message, true), VEXO::ERR_UNSUPPORTED);
}

TEST(BasicImageDataDistr, RecalledVisualOnlyJpegReadsAsVisualType) {
    auto part = MakePart(0);
    VEXO::CImageBuffer buffer;
    buffer.SetName("IMG_0001.jpg");
    ASSERT_EQ(buffer.SetFileMode("JPEG_no_IR"), VEXO::RES_OK);
    ASSERT_EQ(part->UpdateDistrState(2, buffer, false, kNone), VEXO::RES_OK);
    EXPECT_STREQ(part->GetExtraInfo()->imgType, "JPEG_visual");
    EXPECT_STREQ(part->GetExtraInfo()->imgTypeIR, "JPEG_visual");
    EXPECT_STREQ(part->GetDistrData()->imgName, "IMG_0001.jpg");
    EXPECT_EQ(V(part->GetDistrData()->distrRecalled), 1);

    ASSERT_EQ(part->UpdateDistrState(0, buffer, false, kNone), VEXO::RES_OK);
    EXPECT_STREQ(part->GetDistrData()->imgName, "Live");
    EXPECT_STREQ(part->GetExtraInfo()->imgType, "");
    EXPECT_EQ(V(part->GetDistrData()->distrLive), 1);
}

TEST(BasicImageDataDistr, FramesSwitchTheVisualChannelAndTakeTheTime) {
    auto part = MakePart(0);
    constexpr auto kDerive = CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE;
    part->FramegrabReady(0, 0, 1700000000.25, true, kDerive, CBasicImageData::OVERUNDERFLOW_BOTH, kNone);
    EXPECT_EQ(V(part->GetImageInfo()->imageTime), 1700000000u);
    EXPECT_EQ(V(part->GetImageInfo()->imageMilliTime), 250u);
    EXPECT_EQ(V(part->GetDistrData()->visualImage), 0);
    EXPECT_EQ(V(part->GetDistrData()->distrLive), 1);
    EXPECT_STREQ(part->GetDistrData()->imgName, "Live");
    part->FramegrabReady(1, 0, std::numeric_limits<double>::quiet_NaN(), true, kDerive,
                         CBasicImageData::OVERUNDERFLOW_BOTH, kNone);
    EXPECT_EQ(V(part->GetDistrData()->visualImage), 1);
    EXPECT_EQ(V(part->GetImageInfo()->imageTime), 0u);
}

}  // namespace
