// Statistics of ten boxes over a 640 x 480 frame: the box's walk through the frequency table and its final
// calculation, against OpenCV's minMaxLoc and meanStdDev over the same rectangles of temperatures that were
// converted once before timing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_record.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/radiometry/measure_conv_table.h>
#include <imagefile/system_image/basic_image_data.h>
#include <opencv2/core.hpp>

#include "side_by_side.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A smooth background, a warm object and a few counts of noise.
std::vector<std::uint16_t> Scene() {
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double background = 6000.0 + 800.0 * std::sin(x * 0.01) * std::cos(y * 0.013);
            const double dx = x - kWidth / 2.0;
            const double dy = y - kHeight / 2.0;
            const double object = 5000.0 * std::exp(-(dx * dx + dy * dy) / (kWidth * kHeight * 0.02));
            raw[static_cast<std::size_t>(y) * kWidth + x] =
                static_cast<std::uint16_t>(background + object + static_cast<double>(noise >> 29));
        }
    }
    return raw;
}

void BM_BoxStatistics(benchmark::State& state) {
    ADJUST_PAR_T adjust{};
    adjust.normGain = 4.0f;
    adjust.normOffset = -2000;
    adjust.ipixUnderflow = 1;
    adjust.ipixOverflow = 16383;
    OBJECT_PAR_T object{};
    object.emissivity = 0.95f;
    object.objectDistance = 10.0f;
    object.ambTemp = object.atmTemp = object.extOptTemp = 293.15f;
    object.extOptTransm = 1.0f;
    object.relHum = 0.5f;
    TEMP_CALIB_T calib{};
    calib.R = 500000.0f;
    calib.B = 1400.0f;
    calib.F = 1.0f;
    calib.X = 1.0f;
    calib.TMaxClip = 900.0f;
    calib.TMaxWarn = 850.0f;
    calib.TMinWarn = 250.0f;
    calib.TMinClip = 240.0f;
    VEXO::CMeasureConv conv(&adjust, &object, &calib, nullptr);

    CBasicImageData image;
    *image.GetGeometricInfo() = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    CMeasureRecordState record;
    record.SetFramebufRect(VEXO::CVexoRect(kWidth, kHeight));
    const std::vector<std::uint16_t> raw = Scene();

    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> rects;
    std::vector<std::unique_ptr<CMBox>> boxes;
    for (int i = 0; i < 10; ++i) {
        const Rect r{20 + 50 * i, 10 + 41 * i, 40 + 9 * i, 30 + 7 * i};
        rects.push_back(r);
        boxes.push_back(std::make_unique<CMBox>(nullptr, nullptr, SYSIMG_TYPE_FIRST, &record, i + 1, r.x, r.y,
                                                r.w, r.h, &image));
    }

    // The baseline's temperatures, converted once.
    VEXO::CMeasureConvTable table;
    table.Update(conv);
    cv::Mat temps(kHeight, kWidth, CV_64F);
    table.ToTemp(raw.data(), raw.size(), temps.ptr<double>());

    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            bool ok = true;
            for (auto& box : boxes) {
                box->PreCalc(&image, &conv, raw.data(), nullptr);
                box->FinalCalc(&conv, nullptr);
                ok = ok && box->Stats().Present();
            }
            benchmark::ClobberMemory();
            return ok;
        },
        [&] {
            double sum = 0.0;
            for (const Rect& r : rects) {
                const cv::Mat roi = temps(cv::Rect(r.x, r.y, r.w, r.h));
                double lo = 0.0;
                double hi = 0.0;
                cv::Point loAt;
                cv::Point hiAt;
                cv::minMaxLoc(roi, &lo, &hi, &loAt, &hiAt);
                cv::Scalar mean;
                cv::Scalar sdev;
                cv::meanStdDev(roi, mean, sdev);
                sum += lo + hi + mean[0] + sdev[0] + loAt.x + hiAt.y;
            }
            benchmark::DoNotOptimize(sum);
            return sum > 0.0;
        });
}
BENCHMARK(BM_BoxStatistics)->UseManualTime();

}  // namespace
