#!/usr/bin/env bash
# Checks the Debian package the way a producer's machine meets it: lintian, dpkg -i, the installed
# plug-ins loaded from /usr/lib/vst3 and /usr/lib/lv2 by the host tests, kestrova-render from
# /usr/bin, then dpkg -r, after which none of the package's files may be left.
#
# Usage: test-deb.sh DEB HOST_TESTS (needs root or sudo: it installs into the system)
set -euo pipefail

deb="$1"
host_tests="$2"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

work="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-deb-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# --- lintian: errors fail; the warnings left are explained in packaging/deb/control ---
echo "lintian $(basename "$deb"):"
if lintian --fail-on error --display-info "$deb" 2>&1 | tee "$work/lintian.txt" | sed 's/^/    /'; then
  pass "lintian found no errors ($(grep -c '^W:' "$work/lintian.txt" || true) warnings)"
else
  fail "lintian found errors"
fi

# --- Install ---
# A copy installed before would hide files this package fails to ship; it goes first.
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q "ok installed\|config-files"; then
  echo "Removing the kestrova package installed before"
  "${sudo_cmd[@]}" dpkg --purge kestrova >/dev/null
fi
# Which of the package's paths the system had before (shared folders such as /usr/bin).
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^/\?$' | LC_ALL=C sort >"$work/paths.txt"
while read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$work/paths.txt" >"$work/existed.txt"

if "${sudo_cmd[@]}" dpkg -i "$deb"; then pass "dpkg -i"; else fail "dpkg -i"; fi

for path in /usr/lib/vst3/Kestrova.vst3/Contents/x86_64-linux/Kestrova.so \
  /usr/lib/lv2/Kestrova.lv2/manifest.ttl /usr/lib/lv2/Kestrova.lv2/libKestrova.so \
  /usr/bin/kestrova /usr/bin/kestrova-render /usr/share/applications/kestrova.desktop \
  /usr/share/icons/hicolor/48x48/apps/kestrova.png /usr/share/icons/hicolor/256x256/apps/kestrova.png \
  /usr/share/man/man1/kestrova-render.1.gz /usr/share/man/man1/kestrova.1.gz \
  /usr/share/doc/kestrova/manual.md /usr/share/doc/kestrova/images/editor-100.png \
  /usr/share/doc/kestrova/LICENSE /usr/share/doc/kestrova/copyright; do
  if [ -f "$path" ]; then pass "installed $path"; else fail "missing $path"; fi
done

# Every library the binaries need is there (Depends brought them or they were present).
for binary in /usr/bin/kestrova /usr/bin/kestrova-render /usr/lib/vst3/Kestrova.vst3/Contents/x86_64-linux/Kestrova.so; do
  if [ -f "$binary" ] && ! ldd "$binary" | grep -q "not found"; then
    pass "$binary finds its libraries"
  else
    fail "$binary misses libraries: $(ldd "$binary" 2>&1 | grep "not found" | tr -s ' \t' ' ')"
  fi
done

# --- The installed plug-ins in the host tests: found in the system folders, loaded, processing ---
if KESTROVA_HOST_VST3_BUNDLE=/usr/lib/vst3/Kestrova.vst3 KESTROVA_HOST_LV2_BUNDLE=/usr/lib/lv2/Kestrova.lv2 \
  "$host_tests" --gtest_filter='*PluginHost.*' 2>&1 | tee "$work/host.txt" &&
  grep -q '^\[  PASSED  \] [1-9]' "$work/host.txt"; then
  pass "the installed VST3 and LV2 load from /usr/lib/vst3 and /usr/lib/lv2 and process audio"
else
  fail "the installed plug-ins failed the host tests"
fi

# --- kestrova-render from /usr/bin ---
if (cd "$work" && kestrova-render --help) | grep -q "^usage: kestrova-render"; then
  pass "kestrova-render --help runs from $(command -v kestrova-render)"
else
  fail "kestrova-render --help"
fi
if /usr/bin/kestrova-render --demo "$work/demo.wav" --quiet && [ -s "$work/demo.wav" ]; then
  pass "/usr/bin/kestrova-render renders the demo phrase"
else
  fail "/usr/bin/kestrova-render --demo"
fi

# --- Remove: nothing of the package may be left ---
dpkg -L kestrova | LC_ALL=C sort >"$work/listed.txt" || true
if "${sudo_cmd[@]}" dpkg -r kestrova; then pass "dpkg -r"; else fail "dpkg -r"; fi
LC_ALL=C comm -23 "$work/listed.txt" "$work/existed.txt" | grep -v '^/\.$' | while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] && echo "$path"
done >"$work/left.txt" || true
if [ -s "$work/left.txt" ]; then
  fail "dpkg -r left $(wc -l <"$work/left.txt") of the package's paths:"
  sed 's/^/    /' "$work/left.txt"
else
  pass "dpkg -r left none of the package's $(LC_ALL=C comm -23 "$work/listed.txt" "$work/existed.txt" | wc -l) own paths"
fi
if dpkg-query -W -f='${Status}' kestrova 2>/dev/null | grep -q "ok installed"; then
  fail "dpkg still lists kestrova as installed"
fi

finish_checks "debian package"
