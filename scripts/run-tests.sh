#!/usr/bin/env bash
# Sets up, builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer; checks the
# formatting, the clang thread-safety analysis, and the resource tree's and the system image's concurrency tests
# under ThreadSanitizer.
# Arguments go to the ASan ctest run (e.g. -R WorkQueue).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/check-format.sh
# The OpenCL device the tests use, named in the log.
clinfo -l || true

cmake --preset asan
cmake --build --preset asan
ctest --preset asan "$@"

# Lock annotations are checked by the compiler: -Wthread-safety is an error in this preset.
cmake --preset tsa
cmake --build --preset tsa

# The concurrent structures' tests, stress tests included, under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan --target tkv_restree_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" build/tsan/modules/restree/tkv_restree_tests \
  --gtest_brief=1
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" build/tsan/modules/restree/tkv_restree_tests \
  --gtest_brief=1 --gtest_filter='TreeStress.*' --gtest_repeat=5
# The system image's locks, notification and tree nodes, and concurrent area evaluations, under
# ThreadSanitizer (the image-file tests that run OpenMP loops are left out: GCC's libgomp is not
# instrumented and reports false races).
cmake --build --preset tsan --target tkv_imagefile_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" build/tsan/modules/imagefile/tkv_imagefile_tests \
  --gtest_brief=1 --gtest_filter='Notify*:*Container*:Sysimg*:SystemImage*:*Lock*:BasicImageDataTree*:AreaStatistics.Concurrent*:MeasureThreads.*:TreePathsTest.EvaluationSteps*:TreePathsTest.Ellipse*:TreePathsTest.Concurrent*'
# The filter chain's threads: deliveries serialised by the pins' shared lock (repeated), transfers on workers.
cmake --build --preset tsan --target tkv_filter_chain_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" build/tsan/sdk/filter_chain/tkv_filter_chain_tests \
  --gtest_brief=1 --gtest_filter='DeliveryStress.*:CLBufferOperatorsStress.*:GlobalSharedLibraryStress.*:AsyncTransfer.*:PipelineAsyncStress.*:PipelinePins.*:*NestedPipeline.*:CLBufferAsyncStress.*' --gtest_repeat=5
# The alpha adapter's measurement recalculations of two images on several threads (one process-wide lock).
cmake --build --preset tsan --target tkv_formatpluginalpha_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp" build/tsan/modules/formatpluginalpha/tkv_formatpluginalpha_tests \
  --gtest_brief=1 --gtest_filter='SysImgRecalcStress.*' --gtest_repeat=3
