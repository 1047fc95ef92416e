#!/usr/bin/env bash
# The studio, build/web/studio.html: qv7pack's pipeline compiled for the browser, with the C
# libraries it links (zlib, libpng, giflib, libimagequant, libjpeg-turbo, libwebp) built from
# Debian's source packages of the versions installed here.
# Run by scripts/web.sh build once the page (build/web) and the native demo are built.
#   tools/studio/build.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$PWD/build/studio
jobs=$(nproc)

# Debian's sources of the libraries the native build links (the suites' newest, fetched again
# when the installed versions change), from the machine's own Debian repositories as deb-src
# entries in an apt state of their own (the system's apt configuration is left as it is), and
# unpacked with their Debian patches.
fetch_sources() {
  local apt=$out/apt sources=$out/sources
  local stamp=$sources/.installed want="" installed=""
  for dev in zlib1g-dev libpng-dev libgif-dev libimagequant-dev libjpeg62-turbo-dev libwebp-dev; do
    want+="$(dpkg-query -W -f '${source:Package}' "$dev") "
    installed+="$(dpkg-query -W -f '${source:Package}=${source:Version}' "$dev") "
  done
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$installed" ]; then return; fi
  rm -rf "$apt" "$sources"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$sources"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Identifier: Packages' 'Origin: Debian' | sort -u |
    while read -r uri release component; do
      echo "deb-src $uri $release $component"
    done >"$apt/sources.list"
  if ! [ -s "$apt/sources.list" ]; then
    echo "tools/studio/build.sh: apt knows no Debian repository to take the sources from" >&2
    exit 1
  fi
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User="$(id -un)")
  apt-get "${options[@]}" -qq update
  # shellcheck disable=SC2086  # one word a package
  (cd "$sources" && apt-get "${options[@]}" -qq source $want >/dev/null)
  echo "$installed" >"$stamp"
}
fetch_sources

# Debian's emscripten finds its JavaScript tools (acorn, terser) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S tools/studio/libraries -B "$out/libraries" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQV7_DEBIAN_SOURCES="$out/sources" -DCMAKE_INSTALL_PREFIX="$out/sysroot" >/dev/null
cmake --build "$out/libraries" -j "$jobs"
cmake --install "$out/libraries" >/dev/null
# libjpeg-turbo and libwebp with their own CMake builds, without the SIMD code the browser's
# build has no assembler for; emscripten's size checks fail, so libjpeg-turbo is told its sizes.
own_build() {
  local name=$1 source
  shift
  source=$(find "$out/sources" -maxdepth 1 -type d -name "$name-*" | head -n 1)
  emcmake cmake -S "$source" -B "$out/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$out/sysroot" "$@" >/dev/null
  cmake --build "$out/$name" -j "$jobs" >/dev/null
  cmake --install "$out/$name" >/dev/null
}
own_build libjpeg-turbo -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
  -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
own_build libwebp -DWEBP_ENABLE_SIMD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
  -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF

# The studio's program: qv7pack's libraries found through pkg-config in the sysroot, as natively.
PKG_CONFIG_LIBDIR=$out/sysroot/lib/pkgconfig emcmake cmake -S . -B "$out/program" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DQV7_STUDIO=ON -DQV7_TESTS=OFF -DQV7_BENCHMARKS=OFF \
  -DCMAKE_FIND_ROOT_PATH="$out/sysroot" -DCMAKE_PREFIX_PATH="$out/sysroot" -DZLIB_ROOT="$out/sysroot" \
  -DQV7_PAGE_DIR="$PWD/build/web" -DQV7_DEMO_DIR="$PWD/build/release/demo" >/dev/null
cmake --build "$out/program" -j "$jobs"
echo "Built the studio: build/web/studio.html."
