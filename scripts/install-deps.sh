#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping what is already there.
# With --windows, also what the Windows cross build and its Wine test need; with --fuzz, what the
# parser fuzzers need; with --bench, the peer plug-ins the host-level benchmark measures against; with
# --ardour, the DAW the host tests run the bundles in (scripts/test.sh asks for it); with --package,
# what the packages (scripts/package.sh) and their install tests need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source lv2-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libxcomposite-dev libgl-dev libcurl4-gnutls-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  jalv jackd2 libjack-jackd2-dev
)

for option in "$@"; do
  case "$option" in
    # The Windows cross build (scripts/build-windows) and its test under Wine.
    --windows)
      packages+=(
        g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev googletest
        dpkg-dev wine wine64 iproute2
      )
      ;;
    # The parser fuzzers (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes.
    --fuzz)
      packages+=(clang-14 libclang-rt-14-dev)
      ;;
    # The host-level A/B benchmark (bench/host-ab.sh): Debian's LV2 delay and reverb as the peers.
    --bench)
      packages+=(calf-plugins)
      ;;
    # The Ardour host test (tests/host/RealArdourTests.cpp): Ardour 7 with its Lua session tool.
    --ardour)
      # gdb shows the stack of a crashed export, which tells Ardour's own exporter crash apart.
      packages+=(ardour gdb)
      ;;
    # The Debian package and the Windows installer (scripts/package.sh) and their install tests
    # (scripts/test-packages.sh): dpkg-shlibdeps, lintian, the man page from --help, the icons from
    # the logo, the installer compiler.
    --package)
      packages+=(dpkg-dev lintian help2man imagemagick nsis)
      ;;
    *)
      echo "install-deps.sh: unknown option $option (known: --windows, --fuzz, --bench, --ardour, --package)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq -o DPkg::Lock::Timeout=900 --no-install-recommends "${missing[@]}"
fi
