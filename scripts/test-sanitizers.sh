#!/usr/bin/env bash
# Builds the unit tests, the tool tests and the host tests (with the VST3 and LV2 bundles they load)
# with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own, and runs them.
#
# Left out here, and why:
# - kestrova_realtime_tests (not built): it replaces the allocator, which belongs to the sanitizer
#   runtime here. For the same reason the host tests' audio-thread probe is compiled out (their allocation and lock
#   counts are checked by the regular build).
# - Robustness.RandomAutomationBlockSizesAndRatesStayFiniteAndUnderTheCeiling: three minutes of audio
#   thrown around at every rate; too slow under the sanitizers. The host automation and lifecycle
#   checks cover the same ground at the host's boundary with the sanitizers on.
# - RealLv2Host.HasEveryParameterValue: the distribution's LV2 host is not instrumented and cannot
#   load an instrumented bundle.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_SANITIZER_BUILD_DIR:-$root/build-asan}"
jobs="${KESTROVA_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh"

# The build runs instrumented helpers of the framework (the LV2 description generator loads the
# plug-in); what they leave allocated at exit is not the product's.
export ASAN_OPTIONS="detect_leaks=0"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKESTROVA_SANITIZERS=ON \
    -DKESTROVA_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target kestrova_tests kestrova_tool_tests kestrova_host_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"

cd "$build_dir"
ctest --output-on-failure --timeout 1800 -E '^Robustness\.RandomAutomationBlockSizesAndRatesStayFiniteAndUnderTheCeiling$'
