#!/usr/bin/env bash
# Builds the two parser fuzzers (host state block, user preset file) with Debian's clang in a folder
# of their own and runs each for KESTROVA_FUZZ_SECONDS (60 by default), starting from its seed corpus
# in tests/fixtures/fuzz/<parser>/seeds. An input that crashes, leaks, hangs or breaks a promise is
# copied to tests/fixtures/fuzz/<parser>/regressions/, where the unit tests replay it, and the
# script fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${KESTROVA_JOBS:-$(nproc)}"
seconds="${KESTROVA_FUZZ_SECONDS:-60}"

bash "$root/scripts/install-deps.sh" --fuzz

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKESTROVA_BUILD_FUZZERS=ON -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target kestrova_fuzz_stateblock kestrova_fuzz_presetfile

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
for parser in state preset; do
    case "$parser" in
        state) fuzzer="$build_dir/kestrova_fuzz_stateblock" ;;
        preset) fuzzer="$build_dir/kestrova_fuzz_presetfile" ;;
    esac
    fixtures="$root/tests/fixtures/fuzz/$parser"
    corpus="$build_dir/corpus/$parser"
    artifacts="$build_dir/artifacts/$parser"
    rm -rf "$artifacts"
    mkdir -p "$corpus" "$artifacts" "$fixtures/regressions"
    cp -n "$fixtures"/seeds/* "$corpus"/

    echo "== fuzzing the $parser parser for $seconds s"
    if ! "$fuzzer" "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -dict="$root/fuzz/$parser.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 2>&1 |
        tee "$build_dir/$parser.log" | grep -E '^(==|#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb|SUMMARY|.*ERROR)'; then
        :
    fi
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build_dir/$parser.log" | tail -n 1)"
    if [ -z "$executions" ] || [ "$executions" -eq 0 ]; then
        tail -n 30 "$build_dir/$parser.log"
        echo "!! the $parser fuzzer did not run"
        failed=1
    else
        echo "== $parser parser: $executions inputs in $seconds s"
    fi
    if compgen -G "$artifacts/*" > /dev/null; then
        tail -n 60 "$build_dir/$parser.log"
        echo "!! the $parser fuzzer found failing inputs; copied to $fixtures/regressions:"
        for input in "$artifacts"/*; do
            cp "$input" "$fixtures/regressions/"
            echo "   $(basename "$input")"
        done
        failed=1
    fi
done
exit "$failed"
