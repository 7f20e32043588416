// A call below the active level must cost a branch, not a format: side by side with spdlog called directly
// the same way (a logger at level error asked for a debug line with the same arguments), in batches.

#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

#include "side_by_side.h"

namespace {

void BM_LogBelowLevel(benchmark::State& state) {
    morva::getLogger().setLevel(morva::LogLevel::error);
    spdlog::logger direct("bench", std::make_shared<spdlog::sinks::null_sink_st>());
    direct.set_level(spdlog::level::err);
    const std::string argument = "a fairly long argument that would cost something to format";
    tkv::bench::RunSideBySide(
        state, "ratio_vs_spdlog", 1024,
        [&] {
            morva::log::debug("value {} and {} and {}", argument, 42, 3.5);
            return true;
        },
        [&] {
            direct.debug("value {} and {} and {}", argument, 42, 3.5);
            return true;
        });
}
BENCHMARK(BM_LogBelowLevel)->UseManualTime();

}  // namespace
