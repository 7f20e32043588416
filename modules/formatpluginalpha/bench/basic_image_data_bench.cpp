// The basic-data facet on a 640 x 480 image: rebuilding the temperature table after a parameter change
// against 65,536 direct calls of the radiometric converter with the same unit conversion ("ratio_vs_conv",
// goal at most 1.2), and converting every pixel through imageToTemp against looking the same signals up in
// the facet's table ("ratio_vs_table": what the table buys).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <formats/alpha/basic_image_data.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <qvz/qvz_simulator.h>

#include "side_by_side.h"

namespace {

using morva::formats::alpha::BasicImageData;
using morva::formats::alpha::SysImg;
using morva::image::TemperatureUnit;

// The colour table is not measured here.
class BenchBasicImageData final : public BasicImageData {
public:
    using BasicImageData::BasicImageData;
    morva::formats::ColorLutResult createColorLut(bool, std::unique_ptr<morva::filterChain::ColorLut>&&,
                                                  morva::formats::HistogramFunction) const override {
        throw std::logic_error("not measured");
    }
};

bool loadImage(benchmark::State& state, SysImg& image) {
    morva::qvz::QVZSimulator simulator(true);
    simulator.create({640, 480}, {320, 240});
    simulator.updateNextFrame();
    const auto frame = simulator.getQVZData();
    if (image.loadImage(morva::span<const unsigned char>(frame.data(), frame.size()), true)) {
        state.SkipWithError("the image did not load");
        return false;
    }
    // A calibration that brings the simulator's signals into the converter's range.
    image.getCalibParameters()->R = 2.0e6f;
    image.forceMeasureConvInit();
    return true;
}

void BM_TemperatureLutRebuild(benchmark::State& state) {
    SysImg image;
    if (!loadImage(state, image)) {
        return;
    }
    BenchBasicImageData data(image);
    data.setTemperatureUnit(TemperatureUnit::Celsius);
    const auto* conv = image.getSystemImage()->GetBasicImageData()->GetMeasureConv();
    std::vector<float> direct(65536);
    tkv::bench::RunSideBySide(
        state, "ratio_vs_conv", 1,
        [&] {
            // Forced: the same rebuild as after a parameter change, without the image's own recalculation.
            const auto& table = data.getTemperatureLut(true);
            benchmark::DoNotOptimize(table.getData());
            return true;
        },
        [&] {
            for (long signal = 0; signal < 65536; ++signal) {
                int converterState = 0;
                const double kelvin = conv->ImgToDblTemp(signal, &converterState);
                direct[static_cast<std::size_t>(signal)] =
                    static_cast<float>(morva::image::convertTemperature(kelvin, TemperatureUnit::Kelvin,
                                                                        TemperatureUnit::Celsius));
            }
            benchmark::DoNotOptimize(direct.data());
            return true;
        });
}
BENCHMARK(BM_TemperatureLutRebuild)->UseManualTime();

void BM_ImageToTempPerPixel(benchmark::State& state) {
    SysImg image;
    if (!loadImage(state, image)) {
        return;
    }
    BenchBasicImageData data(image);
    const auto* header = image.getGeometricInfo();
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(header + 1);
    const std::size_t count = std::size_t{header->imageWidth} * header->imageHeight;
    const auto* table = reinterpret_cast<const float*>(data.getTemperatureLut(false).getData());
    tkv::bench::RunSideBySide(
        state, "ratio_vs_table", 1,
        [&] {
            double sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
                sum += data.imageToTemp(pixels[i]).value;
            }
            benchmark::DoNotOptimize(sum);
            return true;
        },
        [&] {
            double sum = 0;
            for (std::size_t i = 0; i < count; ++i) {
                sum += table[pixels[i]];
            }
            benchmark::DoNotOptimize(sum);
            return true;
        });
}
BENCHMARK(BM_ImageToTempPerPixel)->UseManualTime();

}  // namespace
