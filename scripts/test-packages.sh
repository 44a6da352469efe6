#!/usr/bin/env bash
# Installs and removes the packages scripts/package.sh made in dist/, as a producer would: the
# Debian package on this system (dpkg -i, dpkg -r: it needs root or sudo) and the Windows
# installer under Wine in a throwaway prefix. The installed plug-ins are loaded by the existing
# host tests, built here when missing (in CI the test command and the Windows build made them).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages/paths.sh
source "$root/scripts/packages/paths.sh"
windows_host_tests="$windows_build_dir/kestrova_windows_host_tests.exe"

for f in "$deb" "$setup" "$dist/SHA256SUMS" "$windows_host_tests"; do
  [ -f "$f" ] || { echo "Missing $f: run scripts/package.sh first" >&2; exit 1; }
done

bash "$root/scripts/install-deps.sh" --package
cmake --build "$build_dir" --parallel "$jobs" --target kestrova_host_tests

status=0
echo "=== Checksums"
(cd "$dist" && sha256sum --check SHA256SUMS) || status=1

echo "=== Debian package"
bash "$root/scripts/packages/test-deb.sh" "$deb" "$build_dir/kestrova_host_tests" || status=1

# Wine on a private 24-bit display (the framework's windows need a true-colour visual under Wine),
# without any network where the system allows it; a hung Wine fails after 15 minutes.
echo "=== Windows installer"
isolate=()
unshare --net true 2>/dev/null && isolate=(unshare --net)
timeout --kill-after=30 900 "${isolate[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/packages/test-windows-installer.sh" "$setup" "$windows_host_tests" || status=1

if [ "$status" -eq 0 ]; then echo "packages: all checks passed"; else echo "packages: checks FAILED"; fi
exit "$status"
