#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, and runs every test through ctest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
jobs="${KESTROVA_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh"

# The DAW tests are scripts/test-daw.sh's; a build it turned them on for leaves them out here again.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_DAW_TESTS=OFF
cmake --build "$build_dir" --parallel "$jobs"

cd "$build_dir"
ctest --output-on-failure --timeout 1200
