#!/usr/bin/env bash
# Runs the built bundles in a real DAW: Ardour 7 headless (its Lua session tool and export tool, the
# "None (Dummy)" backend), three complete sessions per format (KESTROVA_ARDOUR_RUNS for more).
# Installs Ardour when it is missing, builds what the tests need and runs them through ctest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
jobs="${KESTROVA_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh" --ardour

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_DAW_TESTS=ON
cmake --build "$build_dir" --parallel "$jobs" --target Kestrova_VST3 Kestrova_LV2 kestrova_host_tests

cd "$build_dir"
# Verbose, so that the log shows each session's outcome and every session Ardour's own faults made
# start again.
ctest --output-on-failure --verbose -R '^RealArdour\.'
