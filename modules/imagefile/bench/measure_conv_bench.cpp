// Temperature images from raw 16-bit frames through the converter's table, side by side with a memcpy of the
// frame's bytes ("ratio_to_memcpy"), for 640 x 480 and 1280 x 1024 frames; and the absolute time of a table
// rebuild after a parameter change.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/radiometry/measure_conv_table.h>

#include "side_by_side.h"

namespace {

struct Records {
    ADJUST_PAR_T adjust{};
    OBJECT_PAR_T object{};
    TEMP_CALIB_T calib{};
};

// A camera-like set-up: 14-bit signal, the atmospheric model at 10 m, clipping on.
Records CameraRecords() {
    Records r;
    r.adjust.normGain = 4.0f;
    r.adjust.normOffset = -2000;
    r.adjust.ipixUnderflow = 1;
    r.adjust.ipixOverflow = 16383;
    r.object.emissivity = 0.95f;
    r.object.objectDistance = 10.0f;
    r.object.ambTemp = 293.15f;
    r.object.atmTemp = 293.15f;
    r.object.extOptTemp = 293.15f;
    r.object.extOptTransm = 1.0f;
    r.object.relHum = 0.5f;
    r.calib.R = 500000.0f;
    r.calib.B = 1400.0f;
    r.calib.F = 1.0f;
    r.calib.alpha1 = 0.01f;
    r.calib.alpha2 = 0.02f;
    r.calib.beta1 = -0.002f;
    r.calib.beta2 = -0.005f;
    r.calib.X = 0.7f;
    r.calib.TMaxClip = 900.0f;
    r.calib.TMaxWarn = 850.0f;
    r.calib.TMinWarn = 250.0f;
    r.calib.TMinClip = 240.0f;
    return r;
}

// A scene as a detector sees it: a smooth background, a warm object and a few counts of noise.
std::vector<std::uint16_t> Scene(int width, int height) {
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(width) * height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double background = 6000.0 + 800.0 * std::sin(x * 0.01) * std::cos(y * 0.013);
            const double dx = x - width / 2.0;
            const double dy = y - height / 2.0;
            const double object = 5000.0 * std::exp(-(dx * dx + dy * dy) / (width * height * 0.02));
            raw[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint16_t>(background + object + static_cast<double>(noise >> 29));
        }
    }
    return raw;
}

template <typename Out>
void RunTempImage(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const Records r = CameraRecords();
    const VEXO::CMeasureConv conv(&r.adjust, &r.object, &r.calib, nullptr);
    VEXO::CMeasureConvTable table;
    table.Update(conv);
    const std::vector<std::uint16_t> raw = Scene(width, height);
    std::vector<Out> kelvin(raw.size());
    const std::size_t bytes = raw.size() * sizeof(std::uint16_t);
    std::vector<char> copy(bytes);
    const Out expected = static_cast<Out>(conv.ImgToDblTemp(raw[raw.size() / 2], nullptr));
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            table.ToTemp(raw.data(), raw.size(), kelvin.data());
            benchmark::ClobberMemory();
            return kelvin[raw.size() / 2] == expected;
        },
        [&] {
            std::memcpy(copy.data(), raw.data(), bytes);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_TempImageFloat(benchmark::State& state) {
    RunTempImage<float>(state);
}
BENCHMARK(BM_TempImageFloat)->Args({640, 480})->Args({1280, 1024})->UseManualTime();

void BM_TempImageDouble(benchmark::State& state) {
    RunTempImage<double>(state);
}
BENCHMARK(BM_TempImageDouble)->Args({640, 480})->Args({1280, 1024})->UseManualTime();

// A parameter change (a new emissivity re-derives the constants) and the table rebuilt from it.
void BM_TableRebuild(benchmark::State& state) {
    Records r = CameraRecords();
    VEXO::CMeasureConv conv(&r.adjust, &r.object, &r.calib, nullptr);
    VEXO::CMeasureConvTable table;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        r.object.emissivity = flip ? 0.9f : 0.95f;
        conv.SetObjPar(&r.object);
        if (!table.Update(conv)) {
            state.SkipWithError("the table was not rebuilt");
            break;
        }
        benchmark::DoNotOptimize(table.Temp(8000));
    }
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
