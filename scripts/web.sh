#!/usr/bin/env bash
# The invitation as a web page: sets up what the web build needs, builds the page into
# build/web/ (index.html and its scripts, qv7inv.js, qv7inv.wasm and the default demo's two
# data files) and the studio beside it (studio.html, tools/studio/build.sh), and serves them on
# http://127.0.0.1:8000/ (or the port --port names).
#   scripts/web.sh [serve] [--port N]   build and serve
#   scripts/web.sh build                only build
#   scripts/web.sh test                 build, then run the browser tests (Playwright driving
#                                       chromium)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: scripts/web.sh [build|serve|test] [--port N]" >&2
  exit 64
}
what=serve
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    serve | build | test) what=$1 ;;
    --port)
      [ $# -ge 2 ] || usage
      port=$2
      shift
      ;;
    --port=*) port=${1#--port=} ;;
    *) usage ;;
  esac
  shift
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "scripts/web.sh: --port takes a number from 1 to 65535, not '$port'" >&2
  exit 64
fi
scripts/setup.sh web
jobs=$(nproc)
# The demo's data and, for the tests, the headless host come from the native build.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target demo qv7inv-headless qv7pack
# npm packages at the versions a package.json pins, each in a folder of build/npm.
npm_install() {
  mkdir -p "build/npm/$1"
  cp "$2" "build/npm/$1/package.json"
  (cd "build/npm/$1" && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
}
npm_install build hosts/web/package.json
# Debian's emscripten finds its JavaScript tools (acorn, terser) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
# Optimised for size in the compiler and in binaryen's passes, across the libraries (-Oz and
# link-time optimisation: 3 KB gzipped less than the -Os of MinSizeRel).
emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG -flto" -DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL="-Oz -flto" \
  -DQV7_WEB_DIR="$PWD/build/web" \
  -DQV7_CLOSURE_COMPILER="$PWD/build/npm/build/node_modules/.bin/google-closure-compiler" \
  -DQV7_TERSER="$PWD/build/npm/build/node_modules/.bin/terser" \
  -DQV7_ESBUILD="$PWD/build/npm/build/node_modules/.bin/esbuild" >/dev/null
cmake --build build/wasm -j "$jobs"
cp build/release/demo/qv7_inv.dat build/release/demo/qv7_inf.dat build/web/
echo "Built the page in build/web/."
# The studio, studio.html beside the page whose program it holds.
tools/studio/build.sh

case "$what" in
  test)
    npm_install tests tests/web/package.json
    NODE_PATH="$PWD/build/npm/tests/node_modules" QV7_WEB_DIR="$PWD/build/web" \
      QV7_HEADLESS="$PWD/build/release/hosts/headless/qv7inv-headless" \
      QV7PACK="$PWD/build/release/tools/qv7pack/qv7pack" \
      node --test tests/web/
    ;;
  serve)
    echo "Serving the invitation on http://127.0.0.1:$port/ (Ctrl-C ends)."
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
    ;;
esac
