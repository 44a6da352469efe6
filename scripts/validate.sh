#!/usr/bin/env bash
# Runs the outside validators on the built plug-in: pluginval at its strictest on the VST3 (with the
# VST3 SDK's validator inside it) and on the LV2, each with several random seeds, and the SDK's
# validator on its own with its extended tests. Every run must pass.
#
# The validators are not in Debian and cannot be downloaded here: they come prebuilt in
# ../shared/validators next to the checkout. Where that folder is absent (a checkout elsewhere) the
# step says so and skips itself.
#
# KESTROVA_VALIDATE_RUNS sets the number of seeds per format (5 unless told); KESTROVA_VALIDATE_SEEDS
# (hex, comma-separated) repeats given seeds instead.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
# Next to the checkout; for a clone of a local checkout (as CI makes), next to the checkout it was
# cloned from.
validators="${KESTROVA_VALIDATORS_DIR:-$root/../shared/validators}"
if [ -z "${KESTROVA_VALIDATORS_DIR:-}" ] && [ ! -d "$validators" ]; then
  origin="$(git -C "$root" remote get-url origin 2>/dev/null || true)"
  if [ -n "$origin" ] && [ -d "$origin" ]; then
    validators="$(cd "$origin" && pwd)/../shared/validators"
  fi
fi
runs="${KESTROVA_VALIDATE_RUNS:-5}"

if [ ! -x "$validators/pluginval" ] || [ ! -x "$validators/vst3-validator" ]; then
  echo "validate.sh: no prebuilt validators in $validators (they are not in Debian and cannot be"
  echo "downloaded here); skipping the validator runs."
  exit 0
fi

artefacts="$build_dir/Kestrova_artefacts/Release"
vst3="$artefacts/VST3/Kestrova.vst3"
lv2_dir="$artefacts/LV2"
for bundle in "$vst3" "$lv2_dir/Kestrova.lv2"; do
  if [ ! -d "$bundle" ]; then
    echo "validate.sh: $bundle is not built (run scripts/build.sh or scripts/test.sh first)" >&2
    exit 1
  fi
done

# The validators keep settings and the plug-in its preset folder under the home folder: a
# temporary one, so that no run writes into the user's own. pluginval finds an LV2 only by its URI,
# in the framework's fixed search folders (~/.lv2 first), so this build's bundle is copied into the
# temporary home's.
work="$(mktemp -d -t kestrova-validate.XXXXXX)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME/.lv2" "$HOME/.vst3"
cp -R "$lv2_dir/Kestrova.lv2" "$HOME/.lv2/"
# The VST3 is validated from a copy as well, so that a build running meanwhile cannot change it.
cp -R "$vst3" "$HOME/.vst3/"
vst3="$HOME/.vst3/Kestrova.vst3"

if [ -n "${KESTROVA_VALIDATE_SEEDS:-}" ]; then
  IFS=',' read -r -a seeds <<< "$KESTROVA_VALIDATE_SEEDS"
else
  seeds=()
  for _ in $(seq "$runs"); do
    seeds+=("$(printf '0x%08x' "$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')")")
  done
fi

failures=0
passes=0
run_pluginval() {
  local label="$1" target="$2" seed="$3"
  shift 3
  local log="$work/pluginval-$label-$seed.log"
  local start=$SECONDS
  if xvfb-run -a "$validators/pluginval" --strictness-level 10 --random-seed "$seed" \
      --timeout-ms 120000 --output-dir "$work" "$@" --validate "$target" > "$log" 2>&1; then
    echo "pluginval $label seed $seed: passed ($((SECONDS - start)) s)"
    passes=$((passes + 1))
  else
    echo "pluginval $label seed $seed: FAILED ($((SECONDS - start)) s); its log:"
    grep -E '^!!!|FAILED|Error|error' "$log" | head -40 || true
    echo "--- last lines:"
    tail -20 "$log"
    failures=$((failures + 1))
  fi
}

echo "Seeds: ${seeds[*]}"
for seed in "${seeds[@]}"; do
  run_pluginval VST3 "$vst3" "$seed" --vst3validator "$validators/vst3-validator"
  run_pluginval LV2 "urn:kestrova:kestrova" "$seed"
done

start=$SECONDS
if "$validators/vst3-validator" -e "$vst3" > "$work/vst3-validator.log" 2>&1; then
  echo "vst3-validator -e: passed ($(grep -cE '\[Succeeded\]' "$work/vst3-validator.log") tests succeeded, $((SECONDS - start)) s)"
  passes=$((passes + 1))
else
  echo "vst3-validator -e: FAILED; its log:"
  grep -E 'Failed|ERROR' "$work/vst3-validator.log" | head -40 || true
  failures=$((failures + 1))
fi

echo "Validators: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
