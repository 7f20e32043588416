// Colourising a 640 x 480 16-bit frame, side by side with OpenCV in the same binary: per frame, a
// 512-bucket histogram, the signal-to-colour table rebuilt from the image's records and the frame mapped
// into 3-byte colours, against OpenCV's calcHist, a level/span window into 8 bits, LUT and applyColorMap
// with a 256-colour map into BGR ("ratio_to_opencv"). Outputs, tables and buckets keep their storage. The
// colouriser runs on one thread; the argument is OpenCV's thread count (1, or 0 for its default pool).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <imagefile/radiometry/histogram.h>
#include <imagefile/radiometry/image_colorizer.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "side_by_side.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;
constexpr int kLevel = 14500;
constexpr int kSpan = 5000;

struct Source : VEXO::IColorizerSource {
    ADJUST_PAR_T adjust{};
    PRES_PAR_T pres{};
    DISPLAY_PAR_T display{};
    FUSION_DATA_T fusion{};
    PALETTE_DATA_T palette{};
    std::vector<YCBCR_T> ramp;

    Source() {
        adjust.ipixOverflow = 65535;
        pres.level = kLevel;
        pres.span = kSpan;
        display.zoomFactor = 1.0f;
        palette.noOfColors = 256;
        for (unsigned i = 0; i < 256; ++i) {
            ramp.push_back(
                {static_cast<std::uint8_t>(16 + i * 219 / 256), static_cast<std::uint8_t>(i), 128});
        }
    }
    const ADJUST_PAR_T* GetAdjustParameters() const override { return &adjust; }
    const PRES_PAR_T* GetPresentParameters() const override { return &pres; }
    const DISPLAY_PAR_T* GetDisplayParameters() const override { return &display; }
    const FUSION_DATA_T* GetFusionData() const override { return &fusion; }
    const PALETTE_DATA_T* GetPaletteData() const override { return &palette; }
    const YCBCR_T* GetPaletteColors() const override { return ramp.data(); }
    const unsigned char* GetJPEGMetaData() const override { return nullptr; }
    const unsigned char* GetIROverlayRecord() const override { return nullptr; }
    VEXO::ColorizerBlock GetIROverlayPixels() const override { return {}; }
    const unsigned char* GetVisualOverlayRecord() const override { return nullptr; }
    VEXO::ColorizerBlock GetVisualOverlayPixels() const override { return {}; }
    const unsigned char* GetAltColorScheme() const override { return nullptr; }
    VEXO::RESULT GetColorMaskPixels(VEXO::ColorizerBlock&) const override { return VEXO::ERR_BAD_DATA; }
    VEXO::ColorizerBlock GetIRPixels() const override { return {}; }
    VEXO::ColorizerBlock GetVisualPixels() const override { return {}; }
};

// A 16-bit frame: a gradient with some texture, as a warm scene gives.
std::vector<unsigned char> Frame() {
    std::vector<unsigned char> block(VEXO::kGeometricInfoSize + 2 * kPixels);
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    std::memcpy(block.data(), &info, sizeof(info));
    auto* pixels = reinterpret_cast<std::uint16_t*>(block.data() + VEXO::kGeometricInfoSize);
    for (std::size_t i = 0; i < kPixels; ++i) {
        pixels[i] = static_cast<std::uint16_t>(12000 + (i % kWidth) * 8 + (i * 2654435761u >> 24) % 64);
    }
    return block;
}

void BM_ColorizeFrame(benchmark::State& state) {
    const int threads = cv::getNumThreads();
    if (state.range(0) == 1) {
        cv::setNumThreads(1);
    }
    const std::vector<unsigned char> frame = Frame();
    const auto* image = reinterpret_cast<const GEOMETRIC_INFO_T*>(frame.data());
    const auto frameLen = static_cast<unsigned>(frame.size());
    Source source;
    VEXO::CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_RGB, 0, false);
    VEXO::CHistogram histogram;
    histogram.Init(512);
    histogram.SetSpan(0, 128);
    const VEXO::CVexoRect whole(kWidth, kHeight);
    GEOMETRIC_INFO_T* out = nullptr;

    // OpenCV: the same frame, a 256-entry window table and a colour map of the same ramp in RGB.
    const cv::Mat signal(kHeight, kWidth, CV_16UC1, const_cast<unsigned char*>(frame.data()) + 32);
    cv::Mat hist;
    cv::Mat windowed(kHeight, kWidth, CV_8UC1);
    cv::Mat indexed(kHeight, kWidth, CV_8UC1);
    cv::Mat colored(kHeight, kWidth, CV_8UC3);
    cv::Mat identity(1, 256, CV_8UC1);
    cv::Mat colorMap(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        identity.at<std::uint8_t>(i) = static_cast<std::uint8_t>(i);
        RGB_T rgb{};
        ConvertYCBCRtoRGB(&source.ramp[i], &rgb, COLOR_SPACE_YCBCR601);
        colorMap.at<cv::Vec3b>(i) = cv::Vec3b(rgb.B, rgb.G, rgb.R);
    }
    const int channels[] = {0};
    const int bins[] = {512};
    const float range[] = {0.0f, 65536.0f};
    const float* ranges[] = {range};
    const double alpha = 256.0 / kSpan;
    const double beta = -(kLevel - kSpan / 2) * alpha;

    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            const bool ok =
                histogram.CreateHistogram(image, whole) == VEXO::RES_OK &&
                colorizer.Init(&source, nullptr, 0, COLOR_SPACE_RGB, VEXO::CImageColorizer::kInitRecords) ==
                    VEXO::RES_OK &&
                colorizer.Convert(image, frameLen, nullptr, 0, nullptr, 0, &out, 0, 0) == VEXO::RES_OK;
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
            return ok;
        },
        [&] {
            cv::calcHist(&signal, 1, channels, cv::Mat(), hist, 1, bins, ranges);
            signal.convertTo(windowed, CV_8U, alpha, beta);
            cv::LUT(windowed, identity, indexed);
            cv::applyColorMap(indexed, colored, colorMap);
            benchmark::DoNotOptimize(colored.data);
            benchmark::ClobberMemory();
            return !hist.empty() && !colored.empty();
        });
    VEXO::FreeColorizerImage(out);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_ColorizeFrame)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
