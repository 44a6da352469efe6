#!/usr/bin/env bash
# The main command: installs what is missing, builds the plug-in in Release, installs the VST3
# and LV2 bundles where Linux hosts look for them, renders a demo through the echo, and says what
# it built and where.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
jobs="${KESTROVA_JOBS:-$(nproc)}"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$jobs" --target Kestrova_VST3 Kestrova_LV2 Kestrova_Standalone kestrova-render

artefacts="$build_dir/Kestrova_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/Kestrova.vst3" "$lv2_dir/Kestrova.lv2"
cp -R "$artefacts/VST3/Kestrova.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Kestrova.lv2" "$lv2_dir/"

# A first listen: the built-in demo phrase through the echo.
demo="$root/kestrova-demo.wav"
"$build_dir/kestrova-render" --demo "$demo" --preset "${KESTROVA_DEMO_PRESET:-Default}" --quiet

echo
echo "Built Kestrova $(bash "$root/scripts/kestrova-version") (Release):"
echo "  VST3 plug-in:    $vst3_dir/Kestrova.vst3"
echo "  LV2 plug-in:     $lv2_dir/Kestrova.lv2"
echo "  Standalone app:  $artefacts/Standalone/Kestrova"
echo "  Render tool:     $build_dir/kestrova-render"
echo "  Demo render:     $demo"
