#!/usr/bin/env bash
# Installs the Debian packages that one or more jobs need, only those missing, and checks the
# versions of the tools the build relies on.
#   scripts/setup.sh JOB...        install what the jobs need
#   scripts/setup.sh --list JOB    print the packages JOB needs, one a line
# Every job needs the `run` set: the compiler, CMake, Ninja, pkg-config and the libraries the
# three programs link. The others add what their scripts use.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A adds=(
  # Build the three programs and the default demo, and show it. FFmpeg's libraries are left
  # out: without them the headless host records GIFs but no videos.
  [run]="g++ make cmake ninja-build pkg-config libpng-dev zlib1g-dev libgif-dev
         libjpeg62-turbo-dev libwebp-dev libimagequant-dev libzip-dev libsdl2-dev libx11-dev
         libxext-dev libxrender-dev"
  # The GoogleTest suite and the benchmarks (scripts/test.sh): the window under Xvfb and
  # Weston, videos checked with ffprobe, the install, the manual pages, the package, and real
  # photographs for qv7pack (lomiri-wallpapers-16.04 and -20.04, lettered in DejaVu Sans),
  # console fonts with the letters of Europe's languages for the text's round trips
  # (console-setup-linux).
  [test]="git clang-format libgtest-dev libgmock-dev libbenchmark-dev libsdl2-image-dev
          libavcodec-dev libavformat-dev libavutil-dev ffmpeg
          xvfb xauth xdotool wmctrl openbox x11-apps x11-utils weston imagemagick
          python3 python3-pil strace valgrind help2man dpkg-dev man-db desktop-file-utils
          lintian lomiri-wallpapers-16.04 lomiri-wallpapers-20.04
          fonts-dejavu-core console-setup-linux"
  # The web page (scripts/web.sh): emscripten, the npm tools, and the three engines its tests
  # drive: chromium, Firefox ESR (over WebDriver BiDi) and WebKitGTK (its WebKitWebDriver), the
  # last on an X server of its own; dpkg-dev unpacks the Debian sources of the libraries the
  # studio builds for the browser.
  [web]="emscripten nodejs npm chromium firefox-esr webkit2gtk-driver xvfb xauth python3 dpkg-dev"
  # The Windows build, cross-compiled with mingw-w64 and tested under Wine.
  [windows]="mingw-w64 libz-mingw-w64-dev wine wine64 zip xvfb xauth xdotool openbox wmctrl x11-apps"
  # The fuzz targets (scripts/fuzz.sh): clang's libFuzzer and sanitizers.
  [fuzz]="clang libclang-rt-14-dev"
  # A program of the system: the manual pages that `cmake --install` installs (made by
  # help2man), and the Debian package (scripts/package.sh) with its check.
  [package]="help2man dpkg-dev git lintian"
)
jobs_known="run test web windows fuzz package"

fail_usage() {
  echo "scripts/setup.sh: $1" >&2
  echo "usage: scripts/setup.sh JOB... | --list JOB; the jobs: $jobs_known" >&2
  exit 64
}

# The packages of a job: the run set and what the job adds.
job_packages() {
  local job=$1
  [ -n "${adds[$job]+set}" ] || fail_usage "no job '$job'"
  # shellcheck disable=SC2086 # the lists are words
  printf '%s\n' ${adds[run]} ${adds[$job]} | awk '!seen[$0]++'
}

if [ $# -eq 0 ]; then
  fail_usage "which job?"
fi
if [ "$1" = "--list" ]; then
  [ $# -eq 2 ] || fail_usage "--list takes one job"
  job_packages "$2"
  exit 0
fi

# What is missing, in the order the jobs name them. The run set is installed without the
# packages Debian only recommends; the other jobs take them, as their tests were made with.
wanted=()
for job in "$@"; do
  packages=$(job_packages "$job")
  for p in $packages; do
    [[ " ${wanted[*]} " == *" $p "* ]] || wanted+=("$p")
  done
done
present=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null |
  awk '$1 == "ii" { printf "%s ", $2 }' || true) "
run_set=" $(job_packages run | tr '\n' ' ') "
run_missing=()
other_missing=()
for p in "${wanted[@]}"; do
  if [[ "$present" == *" $p "* ]]; then
    continue
  elif [[ "$run_set" == *" $p "* ]]; then
    run_missing+=("$p")
  else
    other_missing+=("$p")
  fi
done
# npm comes with some builds of nodejs and as a package of its own with Debian's.
for i in "${!other_missing[@]}"; do
  if [ "${other_missing[$i]}" = npm ] && command -v npm >/dev/null; then
    unset 'other_missing[i]'
  fi
done

if [ ${#run_missing[@]} -gt 0 ] || [ ${#other_missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${run_missing[*]} ${other_missing[*]}"
  $sudo apt-get update
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#run_missing[@]} -gt 0 ]; then
    $sudo apt-get install -y --no-install-recommends "${run_missing[@]}"
  fi
  if [ ${#other_missing[@]} -gt 0 ]; then
    $sudo apt-get install -y "${other_missing[@]}"
  fi
fi

# The versions the build relies on: CMake as CMakeLists.txt asks, a C++20 compiler (GCC 12),
# and for the web page the emscripten that the code built for it is written for (3.1.6, clang 14
# with libc++ 13).
need_version() {  # need_version TOOL HAVE NEED: ends the set-up when HAVE is older than NEED
  [ "$(printf '%s\n%s\n' "$3" "$2" | sort -V | head -n1)" = "$3" ] && return 0
  echo "scripts/setup.sh: $1 $3 or newer is needed, this is $2" >&2
  exit 1
}
need_version CMake "$(cmake --version | sed -n '1s/.* //p')" \
  "$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)"
need_version GCC "$(g++ -dumpfullversion)" 12
if [[ " $* " == *" web "* ]]; then
  have=$(emcc --version | sed -n 1p | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n1)
  [ "$have" = 3.1.6 ] ||
    echo "scripts/setup.sh: warning: the web page is made with emscripten 3.1.6, this is $have" >&2
fi
