#!/usr/bin/env bash
# Installs the Windows installer silently under Wine in a throwaway prefix, loads the installed
# VST3 from the Common Files folder in the Windows test host, uninstalls silently and checks that
# nothing it installed is left, neither files nor its Add/Remove Programs key.
# scripts/test-packages.sh runs it on a private 24-bit X display (see scripts/test-windows).
#
# Usage: test-windows-installer.sh SETUP_EXE HOST_TESTS_EXE
set -euo pipefail

setup="$1"
host_tests="$2"

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-installer-test.XXXXXX")"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs .NET or the HTML engine.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# shellcheck source=checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrova'
drive_c="$WINEPREFIX/drive_c"
vst3_dll="$drive_c/Program Files/Common Files/VST3/Kestrova.vst3/Contents/x86_64-win/Kestrova.vst3"
program_dir="$drive_c/Program Files/Kestrova"

# Every file and folder in the prefix's drive, but Wine's own scratch places.
snapshot() {
  (cd "$drive_c" && find . -mindepth 1 \( -path './users/*/Temp' -o -path './windows/temp' \) -prune -o -print |
    LC_ALL=C sort)
}

wineboot --init >/dev/null 2>&1
wineserver -w
snapshot >"$WINEPREFIX/before.txt"

# --- Silent install ---
if wine "$setup" /S; then pass "silent install ran"; else fail "silent install exited with $?"; fi
wineserver -w
snapshot >"$WINEPREFIX/after-install.txt"
LC_ALL=C comm -13 "$WINEPREFIX/before.txt" "$WINEPREFIX/after-install.txt" >"$WINEPREFIX/installed.txt"
echo "The installer added $(wc -l <"$WINEPREFIX/installed.txt") files and folders:"
sed 's|^\./|  C:/|' "$WINEPREFIX/installed.txt"

for f in "$vst3_dll" "$program_dir/manual.md" "$program_dir/images/editor-100.png" "$program_dir/LICENSE.txt" \
  "$program_dir/Uninstall.exe"; do
  if [ -f "$f" ]; then pass "installed ${f#"$drive_c/"}"; else fail "missing ${f#"$drive_c/"}"; fi
done

if wine reg query "$uninstall_key" 2>&1 | tr -d '\r' >"$WINEPREFIX/key.txt"; then
  pass "Add/Remove Programs key written:"
  grep -v '^ *$' "$WINEPREFIX/key.txt" | sed 's/^/    /'
  grep -q 'UninstallString.*Uninstall.exe' "$WINEPREFIX/key.txt" || fail "the key names no uninstaller"
else
  fail "no Add/Remove Programs key $uninstall_key"
fi

# --- The installed plug-in in the Windows test host: identity and the echo of an impulse ---
if [ -f "$vst3_dll" ]; then
  # Passes only when the tests ran and passed: a host that never started proves nothing.
  wine "$host_tests" --gtest_filter='WindowsVst3.DescribesItselfAsTheStereoEchoEffect:WindowsVst3ImpulseResponse.*' \
    "$(winepath -w "$vst3_dll")" 2>&1 | tr -d '\r' | tee "$WINEPREFIX/host.txt" && status=0 || status=$?
  if [ "$status" -eq 0 ] && grep -q '^\[  PASSED  \] [1-9]' "$WINEPREFIX/host.txt"; then
    pass "the installed VST3 loads from Common Files\\VST3 and echoes"
  else
    fail "the installed VST3 failed the host test"
  fi
  wineserver -w
fi

# --- Silent uninstall ---
# The uninstaller copies itself to a temporary folder and runs from there; wineserver -w waits for it.
if wine "$program_dir/Uninstall.exe" /S; then pass "silent uninstall ran"; else fail "silent uninstall exited with $?"; fi
wineserver -w
snapshot >"$WINEPREFIX/after-uninstall.txt"
LC_ALL=C comm -12 "$WINEPREFIX/installed.txt" "$WINEPREFIX/after-uninstall.txt" >"$WINEPREFIX/left.txt"
if [ -s "$WINEPREFIX/left.txt" ]; then
  fail "the uninstaller left $(wc -l <"$WINEPREFIX/left.txt") of the installed files and folders:"
  sed 's|^\./|  C:/|' "$WINEPREFIX/left.txt"
else
  pass "the uninstaller removed every file and folder the installer added"
fi
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the Add/Remove Programs key is still there"
else
  pass "the Add/Remove Programs key is gone"
fi

finish_checks "windows installer"
