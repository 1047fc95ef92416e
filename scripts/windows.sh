#!/usr/bin/env bash
# The Windows programs, qv7inv.exe and qv7inv-headless.exe: installs what is missing of
# mingw-w64 and Wine (scripts/setup.sh windows), cross-builds into build/windows/, puts what
# a zip to hand out takes (qv7inv.exe, its README.txt and the licence texts it needs) into
# build/windows/parts/, where qv7pack windows finds them, and
#   scripts/windows.sh [build]            only builds
#   scripts/windows.sh test               runs the Windows tests under Wine (and Xvfb)
#   scripts/windows.sh zip [--folder DIR] makes build/windows/qv7inv-win64.zip with qv7pack
#                                         windows: the default demo's data files (or DIR's,
#                                         with its qv7_end.dat if it has one)
# QV7_JOBS sets how many compilers run at once (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-build}
folder=""
case "$what" in
  build | test) [ $# -le 1 ] || { echo "usage: scripts/windows.sh [build|test|zip [--folder DIR]]" >&2; exit 64; } ;;
  zip)
    if [ $# -eq 3 ] && [ "$2" = --folder ]; then
      folder=$3
    elif [ $# -ne 1 ]; then
      echo "usage: scripts/windows.sh zip [--folder DIR]" >&2
      exit 64
    fi
    ;;
  *) echo "usage: scripts/windows.sh [build|test|zip [--folder DIR]]" >&2; exit 64 ;;
esac

scripts/setup.sh windows

jobs=${QV7_JOBS:-$(nproc)}
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build/windows -j "$jobs"
echo "Built build/windows/hosts/win32/qv7inv.exe and build/windows/hosts/headless/qv7inv-headless.exe."

# The parts of a zip, the texts with Windows line ends.
parts=build/windows/parts
rm -rf "$parts"
mkdir -p "$parts"
cp build/windows/hosts/win32/qv7inv.exe "$parts/"
crlf() { sed 's/$/\r/'; }
crlf <hosts/win32/README.txt >"$parts/README.txt"
crlf <LICENSE >"$parts/COPYING.txt"
{
  echo "qv7inv.exe contains, linked into it, the run-time libraries of GCC (libgcc and"
  echo "libstdc++, under the GPL version 3 with the GCC Runtime Library Exception), of"
  echo "mingw-w64 (its C run-time start-up and winpthreads) and zlib. Their notices follow,"
  echo "as Debian's packages of them state them. qv7inv itself is under the GPL (COPYING.txt)."
  echo
  echo "==== GCC: the GCC Runtime Library Exception (libgcc, libstdc++) ===="
  echo
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/requirements of the license of GCC\./p' \
    /usr/share/doc/gcc-mingw-w64-base/copyright
  echo
  echo "==== mingw-w64 (run-time start-up, winpthreads) ===="
  echo
  cat /usr/share/doc/mingw-w64-common/copyright
  echo
  echo "==== zlib ===="
  echo
  cat /usr/share/doc/libz-mingw-w64-dev/copyright
} | crlf >"$parts/LICENSES.txt"
# The demo's data, and for the tests the Linux programs to compare with, come from the native
# build.
native_targets=(demo qv7pack)
[ "$what" = test ] && native_targets+=(qv7_windows_tests qv7inv-headless qv7inv)
if [ "$what" != build ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j "$jobs" --target "${native_targets[@]}"
fi

case "$what" in
  test)
    # Wine keeps its Windows in a prefix of the build's own; its server stays up for the whole
    # run (each program starts at once) and ends with it.
    export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEARCH=win64
    # Wine makes its desktop with the display driver of the X server it first meets: wineboot
    # gets one of its own for that, which goes when wineboot is done, so that each test's
    # program makes the desktop again on the test's X server.
    display_file=build/windows/wineboot.display
    rm -f "$display_file"
    Xvfb -displayfd 3 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    export DISPLAY_OF_WINEBOOT=":$(cat "$display_file")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # A new prefix is made whole before any test runs (on an X server, and without asking to
      # install Mono or Gecko, which no test needs), so the first test's program meets no
      # set-up still going on.
      mkdir -p "$WINEPREFIX"
      DISPLAY=$DISPLAY_OF_WINEBOOT WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i \
        </dev/null >/dev/null 2>&1
      wineserver -w
    fi
    # Started here with nothing to write to, the server and Wine's own services (wineboot
    # starts them) hold no pipe of a test open.
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running: that one is used
    trap 'wineserver -k 2>/dev/null || true' EXIT
    DISPLAY=$DISPLAY_OF_WINEBOOT wineboot </dev/null >/dev/null 2>&1
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    QV7_WINDOWS_BUILD="$PWD/build/windows" build/release/tests/qv7_windows_tests
    ;;
  zip)
    # The data files under the names the program reads (found in any case, as it finds them).
    data=${folder:-build/release/demo}
    found() { find "$data" -maxdepth 1 -type f -iname "$1" | LC_ALL=C sort | head -n 1; }
    args=()
    for option in archive:qv7_inv.dat text:qv7_inf.dat; do
      file=$(found "${option#*:}")
      if [ -z "$file" ]; then
        echo "scripts/windows.sh: no ${option#*:} in $data" >&2
        exit 66
      fi
      args+=("--${option%%:*}" "$file")
    done
    farewell=$(found qv7_end.dat)  # the organiser's farewell, when the folder has one
    [ -z "$farewell" ] || args+=(--farewell "$farewell")
    build/release/tools/qv7pack/qv7pack windows -o build/windows/qv7inv-win64.zip "${args[@]}" \
      --windows "$parts" >/dev/null
    echo "Made build/windows/qv7inv-win64.zip ($(stat -c %s build/windows/qv7inv-win64.zip) bytes)."
    ;;
esac
