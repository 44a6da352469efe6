#!/usr/bin/env bash
# Builds the packages a producer installs, into dist/: the Debian package (VST3, LV2, standalone
# app, kestrova-render, desktop entry, icons, man pages, manual) and the 64-bit Windows installer
# of the cross-built VST3, with a SHA256SUMS file for both. scripts/test-packages.sh installs and
# removes them.
#
# Builds what is missing first: the Linux Release build in build/ (KESTROVA_BUILD_DIR) and the
# Windows cross build in build-windows/ (KESTROVA_WINDOWS_BUILD_DIR); both are incremental, so
# after the main command and scripts/build-windows little is left to do.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=packages/paths.sh
source "$root/scripts/packages/paths.sh"

bash "$root/scripts/install-deps.sh" --package

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target Kestrova_VST3 Kestrova_LV2 Kestrova_Standalone kestrova-render
KESTROVA_WINDOWS_BUILD_DIR="$windows_build_dir" bash "$root/scripts/build-windows" >/dev/null

artefacts="$build_dir/Kestrova_artefacts/Release"
work="$build_dir/package"
rm -rf "$work"
mkdir -p "$work" "$dist"
rm -f "$deb" "$setup" "$dist/SHA256SUMS"

# Dates inside the packages come from the last commit, so that the same sources give the same files.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}"

# --- The Debian package ---------------------------------------------------------------------------
# Laid out as dpkg-shlibdeps and dpkg-gencontrol expect it: debian/control and debian/changelog,
# and the package's files under debian/kestrova.
deb_work="$work/deb"
pkg="$deb_work/debian/kestrova"
doc="$pkg/usr/share/doc/kestrova"
mkdir -p "$pkg/usr/bin" "$pkg/usr/lib/vst3" "$pkg/usr/lib/lv2" "$pkg/usr/share/applications" \
  "$pkg/usr/share/man/man1" "$doc/images"

cp -R "$artefacts/VST3/Kestrova.vst3" "$pkg/usr/lib/vst3/"
cp -R "$artefacts/LV2/Kestrova.lv2" "$pkg/usr/lib/lv2/"
install -m 0755 "$artefacts/Standalone/Kestrova" "$pkg/usr/bin/kestrova"
install -m 0755 "$build_dir/kestrova-render" "$pkg/usr/bin/kestrova-render"
# Plug-in libraries are loaded, not run: not executable, as Debian wants shared objects.
find "$pkg/usr/lib" -type f -exec chmod 0644 {} +
find "$pkg/usr/lib" -type d -exec chmod 0755 {} +
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$pkg/usr/bin/kestrova" "$pkg/usr/bin/kestrova-render" $(find "$pkg/usr/lib" -name '*.so')

install -m 0644 "$root/packaging/deb/kestrova.desktop" "$pkg/usr/share/applications/kestrova.desktop"
# The logo (3:2) centred on square transparent icons, in the usual hicolor sizes.
for size in 16 22 24 32 48 64 128 256; do
  icon_dir="$pkg/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$icon_dir"
  convert "$root/Resources/Logo.png" -resize "${size}x${size}" -background none -gravity center \
    -extent "${size}x${size}" -strip -define png:exclude-chunks=date,time "$icon_dir/kestrova.png"
done

# Man pages: kestrova-render's from its own --help, the app's (which has no options) written by hand.
help2man --no-info --no-discard-stderr --version-string="$version" --name="run audio files through the Kestrova echo offline" \
  --section=1 --source="Kestrova $version" "$pkg/usr/bin/kestrova-render" >"$deb_work/kestrova-render.1"
sed "s/@VERSION@/$version/" "$root/packaging/deb/kestrova.1" >"$deb_work/kestrova.1"
for page in kestrova kestrova-render; do
  gzip -9n <"$deb_work/$page.1" >"$pkg/usr/share/man/man1/$page.1.gz"
done

# The manual with its pictures, the licence, Debian's copyright file (with the fonts' licence text)
# and the changelog.
install -m 0644 "$root/docs/manual.md" "$doc/manual.md"
install -m 0644 "$root/docs/images/"*.png "$doc/images/"
install -m 0644 "$root/LICENSE" "$doc/LICENSE"
{
  cat "$root/packaging/deb/copyright"
  sed -e 's/^[[:space:]]*$/./' -e 's/^/ /' "$root/Resources/OFL.txt"
} >"$doc/copyright"
release_date="$(date -R -u -d "@$SOURCE_DATE_EPOCH")"
maintainer="$(sed -n 's/^Maintainer: //p' "$root/packaging/deb/control")"
printf 'kestrova (%s) unstable; urgency=medium\n\n  * Kestrova %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$release_date" >"$deb_work/debian/changelog"
gzip -9n <"$deb_work/debian/changelog" >"$doc/changelog.gz"
chmod 0644 "$doc/copyright" "$doc/changelog.gz" "$pkg/usr/share/man/man1/"*.gz "$pkg/usr/share/icons/hicolor/"*/apps/*.png

# Depends from the binaries' own library needs; the control file from packaging/deb/control.
cp "$root/packaging/deb/control" "$deb_work/debian/control"
(
  cd "$deb_work"
  mkdir -p debian/kestrova/DEBIAN
  dpkg-shlibdeps -Tdebian/kestrova.substvars "debian/kestrova/usr/bin/kestrova" \
    "debian/kestrova/usr/bin/kestrova-render" $(find debian/kestrova/usr/lib -name '*.so')
  dpkg-gencontrol -pkestrova -Pdebian/kestrova -Tdebian/kestrova.substvars
)
(cd "$pkg" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's|^|usr/|' | xargs md5sum) \
  >"$pkg/DEBIAN/md5sums"
chmod 0644 "$pkg/DEBIAN/"*
find "$pkg" -type d -exec chmod 0755 {} +
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null

# --- The Windows installer ------------------------------------------------------------------------
bundle="$windows_build_dir/Kestrova_artefacts/Release/VST3/Kestrova.vst3"
[ -f "$bundle/Contents/x86_64-win/Kestrova.vst3" ] || { echo "No Windows VST3 at $bundle" >&2; exit 1; }
makensis -V2 -NOCD \
  "-DVERSION=$version" "-DVST3_BUNDLE=$bundle" "-DDOCS=$root/docs" "-DLICENSE=$root/LICENSE" \
  "-DOUTFILE=$setup" "$root/packaging/windows/kestrova.nsi"

(cd "$dist" && sha256sum "$(basename "$deb")" "$(basename "$setup")" >SHA256SUMS)

echo
echo "Packaged Kestrova $version:"
echo "  Debian package:    $deb ($(du -h "$deb" | cut -f1))"
echo "  Windows installer: $setup ($(du -h "$setup" | cut -f1))"
echo "  Checksums:         $dist/SHA256SUMS"
echo "  Test them with:    bash scripts/test-packages.sh"
