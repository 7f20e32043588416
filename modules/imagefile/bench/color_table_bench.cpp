// Signal-to-colour tables and histograms of a 640 x 480 16-bit frame, side by side with plain loops in the
// same binary: building a look-up table (65,536 entries) and mapping the frame through it into 3-byte colours
// against a plain 65,536-entry lookup loop over the same frame ("ratio_to_lookup"); the mapping alone against
// a memcpy of its output bytes ("ratio_to_memcpy"); counting the frame into 512 buckets against a plain
// counting loop ("ratio_to_count"). Tables, outputs and buckets keep their storage between frames.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <imagefile/radiometry/color_table.h>
#include <imagefile/radiometry/histogram.h>

#include "side_by_side.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

// A 16-bit frame: a gradient with some texture, as a warm scene gives.
std::vector<char> Frame() {
    std::vector<char> block(VEXO::kGeometricInfoSize + 2 * kPixels);
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    std::memcpy(block.data(), &info, sizeof(info));
    std::uint16_t* pixels = reinterpret_cast<std::uint16_t*>(block.data() + VEXO::kGeometricInfoSize);
    for (std::size_t i = 0; i < kPixels; ++i) {
        pixels[i] = static_cast<std::uint16_t>(12000 + (i % kWidth) * 8 + (i * 2654435761u >> 24) % 64);
    }
    return block;
}

const std::uint16_t* Pixels(const std::vector<char>& block) {
    return reinterpret_cast<const std::uint16_t*>(block.data() + VEXO::kGeometricInfoSize);
}

struct TableScene {
    ADJUST_PAR_T adjust{};
    PRES_PAR_T pres{};
    std::vector<YCBCR_T> palette;
    VEXO::CColorTable table;

    TableScene() {
        adjust.ipixOverflow = 65535;
        pres.level = 14500;
        pres.span = 5000;
        for (unsigned i = 0; i < 256 + VEXO::CColorTable::kSpecialColors; ++i) {
            palette.push_back({static_cast<std::uint8_t>(16 + i % 220), static_cast<std::uint8_t>(i), 128});
        }
    }
    bool Build() {
        return table.Init(TABLE_TYPE_LUT, 0, &adjust, &pres, palette.data(), 256, nullptr, 0, COLOR_SPACE_RGB,
                          nullptr) == VEXO::RES_OK &&
               table.Create(CREATE_FROM_PARAMETERS, false) == VEXO::RES_OK;
    }
};

void BM_ColorTableBuildAndMap(benchmark::State& state) {
    const std::vector<char> frame = Frame();
    std::vector<std::uint8_t> out(3 * kPixels);
    TableScene scene;
    if (!scene.Build()) {
        state.SkipWithError("the table was not built");
        return;
    }
    // The baseline maps the same frame through a ready table of the same bytes.
    const std::vector<std::uint8_t> ready(scene.table.GetLut(), scene.table.GetLut() + 3 * 65536);
    std::vector<std::uint8_t> baselineOut(3 * kPixels);
    tkv::bench::RunSideBySide(
        state, "ratio_to_lookup", 1,
        [&] {
            const bool ok = scene.Build();
            scene.table.MapSignal(Pixels(frame), out.data(), kPixels);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
            return ok;
        },
        [&] {
            const std::uint16_t* pixels = Pixels(frame);
            for (std::size_t i = 0; i < kPixels; ++i) {
                std::memcpy(&baselineOut[3 * i], &ready[3 * std::size_t{pixels[i]}], 3);
            }
            benchmark::DoNotOptimize(baselineOut.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(2 * kPixels));
}
BENCHMARK(BM_ColorTableBuildAndMap)->UseManualTime();

void BM_ColorTableMap(benchmark::State& state) {
    const std::vector<char> frame = Frame();
    std::vector<std::uint8_t> out(3 * kPixels);
    const std::vector<std::uint8_t> from(3 * kPixels, 7);
    std::vector<std::uint8_t> to(3 * kPixels);
    TableScene scene;
    if (!scene.Build()) {
        state.SkipWithError("the table was not built");
        return;
    }
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            scene.table.MapSignal(Pixels(frame), out.data(), kPixels);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
            return true;
        },
        [&] {
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(2 * kPixels));
}
BENCHMARK(BM_ColorTableMap)->UseManualTime();

void BM_Histogram(benchmark::State& state) {
    const std::vector<char> frame = Frame();
    const GEOMETRIC_INFO_T* image = reinterpret_cast<const GEOMETRIC_INFO_T*>(frame.data());
    VEXO::CHistogram histogram;
    histogram.SetNumBuckets(512);
    histogram.SetSpan(0, 128);
    const VEXO::CVexoRect whole(kWidth, kHeight);
    std::vector<std::uint32_t> counts(512);
    tkv::bench::RunSideBySide(
        state, "ratio_to_count", 1,
        [&] {
            const bool ok =
                histogram.CreateHistogram(image, whole) == VEXO::RES_OK && histogram.GetHistDataPtr()[0] == 0;
            benchmark::DoNotOptimize(histogram.GetHistDataPtr());
            return ok;
        },
        [&] {
            std::fill(counts.begin(), counts.end(), 0u);
            const std::uint16_t* pixels = Pixels(frame);
            for (std::size_t i = 0; i < kPixels; ++i) {
                ++counts[pixels[i] >> 7];
            }
            benchmark::DoNotOptimize(counts.data());
            return counts[0] == 0;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(2 * kPixels));
}
BENCHMARK(BM_Histogram)->UseManualTime();

}  // namespace
