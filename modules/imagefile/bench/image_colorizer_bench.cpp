// Colourising a 640 x 480 16-bit frame, side by side with OpenCV in the same binary: per frame, a
// 512-bucket histogram, the signal-to-colour table rebuilt from the image's records and the frame mapped
// into 3-byte colours, against OpenCV's calcHist, a level/span window into 8 bits, LUT and applyColorMap
// with a 256-colour map into BGR ("ratio_to_opencv"). Outputs, tables and buckets keep their storage. The
// colouriser runs on one thread; the argument is OpenCV's thread count (1, or 0 for its default pool).
// Fusion of a 320 x 240 frame enlarged to a 640 x 480 visual picture, through the pixel bundle (the enlarged
// frame made once and reused), against OpenCV's resize, window, applyColorMap and addWeighted on one thread
// ("ratio_to_opencv"); and the same conversion called directly, the frame enlarged again each time, against
// the bundle ("ratio_to_bundle").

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
std::vector<unsigned char> Frame(int width = kWidth, int height = kHeight) {
    const std::size_t count = std::size_t(width) * height;
    std::vector<unsigned char> block(VEXO::kGeometricInfoSize + 2 * count);
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, 2);
    std::memcpy(block.data(), &info, sizeof(info));
    auto* pixels = reinterpret_cast<std::uint16_t*>(block.data() + VEXO::kGeometricInfoSize);
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = static_cast<std::uint16_t>(12000 + (i % width) * 8 + (i * 2654435761u >> 24) % 64);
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

// Fusion with enlargement: a 320 x 240 frame blended half and half with a 640 x 480 visual picture, the
// frame first enlarged to the picture's size. Blending mode 1 at zoom 1, YCbCr output so that the visual
// bytes are taken as they are.
constexpr int kIRWidth = 320;
constexpr int kIRHeight = 240;
constexpr float kBlend = 0.5f;

std::vector<unsigned char> Visual() {
    std::vector<unsigned char> block(VEXO::kGeometricInfoSize + 3 * kPixels);
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(kWidth, kHeight, 3);
    std::memcpy(block.data(), &info, sizeof(info));
    unsigned char* pixels = block.data() + VEXO::kGeometricInfoSize;
    for (std::size_t i = 0; i < kPixels; ++i) {
        pixels[3 * i] = static_cast<unsigned char>(16 + (i / kWidth) * 219 / kHeight);
        pixels[3 * i + 1] = static_cast<unsigned char>(96 + (i % kWidth) / 10);
        pixels[3 * i + 2] = static_cast<unsigned char>(128 + (i * 2654435761u >> 24) % 32);
    }
    return block;
}

// The frame, the picture, a colouriser allowed to enlarge and a pixel bundle holding the enlarged frame
// after its first conversion.
struct FusionScene {
    std::vector<unsigned char> frame = Frame(kIRWidth, kIRHeight);
    std::vector<unsigned char> visual = Visual();
    const GEOMETRIC_INFO_T* ir = reinterpret_cast<const GEOMETRIC_INFO_T*>(frame.data());
    const GEOMETRIC_INFO_T* vis = reinterpret_cast<const GEOMETRIC_INFO_T*>(visual.data());
    unsigned irLen = static_cast<unsigned>(frame.size());
    unsigned visLen = static_cast<unsigned>(visual.size());
    Source source;
    VEXO::CImageColorizer colorizer;
    VEXO::CColorizerPixels bundle;
    GEOMETRIC_INFO_T* direct = nullptr;  // the direct conversion's output, reused

    FusionScene()
        : source(FusionSource()),
          colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601,
                    VEXO::CImageColorizer::kAttrEnlargeIR | VEXO::CImageColorizer::kAttrEnlargeToVisual,
                    false),
          bundle(ir, irLen, vis, visLen, nullptr, 0, 0, 0) {
        bundle.SetPixelMask(VEXO::CColorizerPixels::kDefaultPixelMask |
                            VEXO::CColorizerPixels::kMaskReuseOutput);
    }
    FusionScene(const FusionScene&) = delete;
    FusionScene& operator=(const FusionScene&) = delete;
    ~FusionScene() { VEXO::FreeColorizerImage(direct); }

    static Source FusionSource() {
        Source s;
        s.fusion.fusionMode = 1;
        s.fusion.useBlending = 1;
        s.fusion.blend = kBlend;
        s.fusion.zoomFactor = 1.0f;
        return s;
    }

    bool ConvertBundle() { return colorizer.Convert(&bundle) == VEXO::RES_OK; }
    bool ConvertDirect() {
        VEXO::CVexoRect crop;
        crop.SetEmpty();
        return colorizer.ConvertIR(ir, irLen, 1.0f, vis, visLen, false, nullptr, 0, 0, 0, crop, &direct,
                                   nullptr, nullptr) == VEXO::RES_OK;
    }

    // Null when both paths enlarge to 640 x 480 and blend (the output is not the enlarged frame's colours
    // alone), and the reused enlargement gives the bytes a fresh one gives; else why not.
    const char* Check() {
        if (!ConvertBundle() || !ConvertDirect()) {
            return "a fused conversion failed";
        }
        const GEOMETRIC_INFO_T* scaled = bundle.GetScaledImage();
        GEOMETRIC_INFO_T* fused = bundle.GetColorizedImage(VEXO::CColorizerPixels::OUTPUT_KEEP);
        if (scaled == nullptr || scaled->imageWidth != kWidth || scaled->imageHeight != kHeight) {
            return "the IR frame was not enlarged";
        }
        if (fused == nullptr || fused->imageWidth != kWidth || fused->imageHeight != kHeight ||
            fused->pixelSize != 3) {
            return "the fused output is not 640x480";
        }
        const std::size_t bytes = VEXO::kGeometricInfoSize + 3 * kPixels;
        GEOMETRIC_INFO_T* plain = nullptr;
        const bool plainOk =
            colorizer.Convert(scaled, static_cast<unsigned>(VEXO::kGeometricInfoSize + 2 * kPixels), nullptr,
                              0, nullptr, 0, &plain, 0, 0) == VEXO::RES_OK &&
            plain->imageWidth == kWidth && plain->imageHeight == kHeight;
        const bool blended = plainOk && std::memcmp(plain, fused, bytes) != 0;
        VEXO::FreeColorizerImage(plain);
        if (!blended) {
            return "the output is not blended with the visual picture";
        }
        if (!ConvertBundle()) {
            return "the bundle's second conversion failed";
        }
        fused = bundle.GetColorizedImage(VEXO::CColorizerPixels::OUTPUT_KEEP);
        if (bundle.GetScaledImage() != scaled || std::memcmp(fused, direct, bytes) != 0) {
            return "the reused enlargement differs from a fresh one";
        }
        return nullptr;
    }
};

void BM_FuseEnlarged(benchmark::State& state) {
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    FusionScene scene;
    if (const char* why = scene.Check()) {
        state.SkipWithError(why);
        cv::setNumThreads(threads);
        return;
    }

    // OpenCV: the same bytes enlarged bilinearly, windowed into 8 bits, mapped through the same 256 colours
    // and blended with the picture.
    const cv::Mat signal(kIRHeight, kIRWidth, CV_16UC1, scene.frame.data() + VEXO::kGeometricInfoSize);
    const cv::Mat picture(kHeight, kWidth, CV_8UC3, scene.visual.data() + VEXO::kGeometricInfoSize);
    cv::Mat enlarged(kHeight, kWidth, CV_16UC1);
    cv::Mat windowed(kHeight, kWidth, CV_8UC1);
    cv::Mat colored(kHeight, kWidth, CV_8UC3);
    cv::Mat fused(kHeight, kWidth, CV_8UC3);
    cv::Mat colorMap(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        const YCBCR_T& c = scene.source.ramp[i];
        colorMap.at<cv::Vec3b>(i) = cv::Vec3b(c.Y, c.Cb, c.Cr);
    }
    const double alpha = 256.0 / kSpan;
    const double beta = -(kLevel - kSpan / 2) * alpha;

    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            const bool ok = scene.ConvertBundle();
            benchmark::DoNotOptimize(scene.bundle.GetColorizedImage(VEXO::CColorizerPixels::OUTPUT_KEEP));
            benchmark::ClobberMemory();
            return ok;
        },
        [&] {
            cv::resize(signal, enlarged, enlarged.size(), 0, 0, cv::INTER_LINEAR);
            enlarged.convertTo(windowed, CV_8U, alpha, beta);
            cv::applyColorMap(windowed, colored, colorMap);
            cv::addWeighted(colored, kBlend, picture, 1.0 - kBlend, 0.0, fused);
            benchmark::DoNotOptimize(fused.data);
            benchmark::ClobberMemory();
            return !fused.empty();
        });
    cv::setNumThreads(threads);
}
BENCHMARK(BM_FuseEnlarged)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FuseEnlargedDirect(benchmark::State& state) {
    FusionScene scene;
    if (const char* why = scene.Check()) {
        state.SkipWithError(why);
        return;
    }
    tkv::bench::RunSideBySide(
        state, "ratio_to_bundle", 1,
        [&] {
            const bool ok = scene.ConvertDirect();
            benchmark::DoNotOptimize(scene.direct);
            benchmark::ClobberMemory();
            return ok;
        },
        [&] {
            const bool ok = scene.ConvertBundle();
            benchmark::DoNotOptimize(scene.bundle.GetColorizedImage(VEXO::CColorizerPixels::OUTPUT_KEEP));
            benchmark::ClobberMemory();
            return ok;
        });
}
BENCHMARK(BM_FuseEnlargedDirect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
