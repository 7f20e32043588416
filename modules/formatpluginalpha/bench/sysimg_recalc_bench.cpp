// The adapter's measurement recalculation of ten active boxes on a 640 x 480 image, against the
// recalculation object called directly on the same system image ("ratio_vs_recalc"): what the adapter adds
// is the result-state override and its two locks.

#include <benchmark/benchmark.h>

#include <formats/alpha/sysimg.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_recalc.h>
#include <qvz/qvz_simulator.h>

#include "side_by_side.h"

namespace {

constexpr int kBoxes = 10;

void BM_RecalcTenBoxes(benchmark::State& state) {
    morva::qvz::QVZSimulator simulator(true);
    simulator.create({640, 480}, {320, 240});
    const auto frame = simulator.getQVZData();
    morva::formats::alpha::SysImg image;
    if (image.loadImage(morva::span<const unsigned char>(frame.data(), frame.size()), true)) {
        state.SkipWithError("the image did not load");
        return;
    }
    // A calibration that brings the simulator's signals into the converter's range.
    image.getCalibParameters()->R = 2.0e6f;
    auto* measure = image.getMeasureData();
    for (int id = 1; id <= kBoxes; ++id) {
        bool active = false;
        CMBox* box = measure != nullptr ? measure->GetMBox(id, active) : nullptr;
        if (box == nullptr || box->SetPos(20 + 55 * (id - 1), 40 + 30 * (id - 1), 50, 60) != VEXO::RES_OK) {
            state.SkipWithError("a box could not be placed");
            return;
        }
        box->SetActive(true);
    }
    bool active = false;
    CMBox* last = measure->GetMBox(kBoxes, active);
    const auto valid = [last] {
        double average = 0;
        return last->GetResult(MFR_AVG, average, true) == MFR_STATE_VALID;
    };
    CMeasureRecalc direct(image.getSystemImage());
    tkv::bench::RunSideBySide(
        state, "ratio_vs_recalc", 4,
        [&] {
            image.recalcMeasure();
            return valid();
        },
        [&] {
            direct.Recalc(true);
            return valid();
        });
}
BENCHMARK(BM_RecalcTenBoxes)->UseManualTime();

}  // namespace
