// Two threads each evaluate the boxes of their own container-built image, power included: the images'
// calibrations differ, so a table or count shared between the threads shows as a wrong result (and as a
// race under ThreadSanitizer).

#include <cstring>
#include <thread>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

struct Results {
    double avg = 0.0;
    double power = 0.0;
    double loss = 0.0;
    bool operator==(const Results&) const = default;
};

class BoxImage {
public:
    BoxImage(std::uint16_t width, std::uint16_t height, float calibR, std::uint32_t seed)
        : mWidth(width), mHeight(height) {
        // The fuzzers' record with a lens, a distance and the calibration of this image.
        BASIC_IMAGE_DATA_T record = measure_fuzz::BasicImageData(width, height);
        record.objectParams.objectDistance = 2.0f;
        record.objectParams.ambTemp = 250.0f;  // below every pixel: a positive power
        record.objectParams.convCoeff = 5.0f;
        record.calibParams.R = calibR;
        record.calibInfo.lensHFoV = 45.0f;
        record.calibInfo.lensHFoVOrientation = 1;
        std::vector<std::uint16_t> signals(static_cast<std::size_t>(width) * height);
        for (std::uint16_t& signal : signals) {
            seed = seed * 1103515245u + 12345u;
            signal = static_cast<std::uint16_t>(9000 + (seed >> 16) % 3000);
        }
        EXPECT_EQ(
            measure_fuzz::RecallImage(mImages, measure_fuzz::RecordBytes(record), width, height, signals),
            VEXO::RES_OK);
    }

    // Box id of the image's measurement part placed over the middle half of the image, evaluated.
    Results Evaluate(unsigned id) {
        CSysimgReadLocker lock;
        EXPECT_EQ(lock.Lock(mImages.GetCurrentSysimg()), VEXO::RES_OK);
        auto* part =
            dynamic_cast<CMeasureData*>(mImages.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA));
        bool active = false;
        CMBox* box = part != nullptr ? part->GetMBox(id, active) : nullptr;
        CBasicImageData* basic = mImages.GetBasicImageData(SYSIMG_TYPE_FIRST);
        if (box == nullptr || basic == nullptr) {
            ADD_FAILURE() << "no box " << id;
            return {};
        }
        box->SetPos(mWidth / 4, mHeight / 4, mWidth / 2, mHeight / 2);  // refused when already there
        int x = -1, y = -1, w = -1, h = -1;
        box->GetPos(x, y, w, h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}),
                  (std::vector<int>{mWidth / 4, mHeight / 4, mWidth / 2, mHeight / 2}));
        EXPECT_NE(box->GetCalcMask() & CMBox::kPowerBits, 0);
        const auto* pixels = reinterpret_cast<const unsigned short*>(
            static_cast<const char*>(
                mImages.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr()) +
            sizeof(GEOMETRIC_INFO_T));
        box->PreCalc(basic, basic->GetMeasureConv(), pixels, part->GetMFuncList());
        EXPECT_EQ(box->FinalCalc(basic->GetMeasureConv(), part->GetMFuncList()), VEXO::RES_OK);
        Results r;
        EXPECT_EQ(box->GetResult(MFR_AVG, r.avg, true), MFR_STATE_VALID);
        const VEXO::MAreaResults& res = box->Stats().Results();
        EXPECT_NE(res.powerValid, 0);
        r.power = res.power;
        r.loss = res.powerLoss;
        return r;
    }

private:
    std::uint16_t mWidth;
    std::uint16_t mHeight;
    VEXO::CServerResourceTree mTree;
    CSystemImageContainer mImages{&mTree};
};

TEST(MeasureThreads, BoxesWithPowerOnTwoImagesInTwoThreads) {
    BoxImage a(40, 30, 1.6e6f, 777);
    BoxImage b(64, 48, 1.2e6f, 4242);
    // Each thread's answers must equal those of one thread alone.
    const Results expectA = a.Evaluate(1);
    const Results expectB = b.Evaluate(1);
    ASSERT_NE(expectA.power, expectB.power);
    ASSERT_NE(expectA.power, 0.0);
    std::vector<int> failures(2, 0);
    const auto run = [&failures](BoxImage& image, const Results& expect, int slot) {
        for (int i = 0; i < 50; ++i) {
            // Two boxes in turn, so the thread's power table is kept or refilled between them.
            if (image.Evaluate(1 + static_cast<unsigned>(i % 2)) != expect) {
                ++failures[static_cast<std::size_t>(slot)];
            }
        }
    };
    std::thread ta(run, std::ref(a), std::cref(expectA), 0);
    std::thread tb(run, std::ref(b), std::cref(expectB), 1);
    ta.join();
    tb.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

}  // namespace
