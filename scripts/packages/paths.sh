# Sourced by scripts/package.sh and scripts/test-packages.sh: the folders and file names both use,
# so that the tests look for exactly what the packaging wrote. Expects $root.
build_dir="${KESTROVA_BUILD_DIR:-$root/build}"
windows_build_dir="${KESTROVA_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${KESTROVA_JOBS:-$(nproc)}"
dist="$root/dist"
version="$(bash "$root/scripts/kestrova-version")"
deb="$dist/kestrova_${version}_amd64.deb"
setup="$dist/Kestrova-${version}-win64-setup.exe"
