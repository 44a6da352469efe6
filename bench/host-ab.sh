#!/usr/bin/env bash
# The host-level A/B benchmark: installs the peer plug-ins (Debian's calf-plugins) and what the build
# needs, builds the Release VST3, the floor plug-in and the benchmark, and runs Kestrova against its
# peers and the floor through the framework's plug-in hosting. Arguments go to the benchmark:
#   --blocks 16,32,64,128,512,2048 --pairs N --seconds S   every block size of the list (the default mode)
#   --storm [--storm-blocks N] [--block-size N]            every block's time under an automation storm
#   --vst3 PATH --floor PATH                               other bundles to measure
# Not part of the tests: it prints figures and judges nothing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
jobs="${KESTROVA_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh" --bench

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$jobs" --target Kestrova_VST3 KestrovaFloor_VST3 kestrova_host_ab

"$build_dir/kestrova_host_ab" "$@"
