#!/usr/bin/env bash
# Sets up, builds the optimised library and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset release
cmake --build --preset release
build/release/examples/tkv_c_example "$@"
