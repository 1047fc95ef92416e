#!/usr/bin/env bash
# Installs what the programs need (scripts/setup.sh run), builds them and the default demo (no
# tests, no benchmarks) and shows it: in a window where a display exists, otherwise as a
# headless tour written to a GIF and two screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV7_TESTS=OFF \
  -DQV7_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target qv7inv qv7inv-headless qv7pack demo
demo=build/release/demo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/release/hosts/window/qv7inv ]; then
  exec build/release/hosts/window/qv7inv "$demo"
fi
out=$(pwd)/build/release/preview
mkdir -p "$out"
cd "$demo"
echo "No display found: running the intro on the headless PC."
../hosts/headless/qv7inv-headless \
  --keys 400:Space,520:Down,540:Down,560:Down,580:Down,640:PgUp,700:Esc \
  --shot 300:"$out/title.png" --shot 600:"$out/info.png" --record "$out/intro.gif"
echo "Wrote $out/intro.gif (the whole run), $out/title.png and $out/info.png."
