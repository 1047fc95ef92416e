#!/usr/bin/env bash
# The fuzz targets for longer than the test suite runs them: scripts/fuzz.sh [SECONDS [TARGET...]]
# Builds build/fuzz, then runs each target (all of them if none is named) for SECONDS (600 if
# not given) in one process per core, one target after the other, each going on from the
# corpus the earlier runs left in build/fuzz/fuzz/work. Prints a line per target: executions,
# coverage, corpus and findings; ends with status 1 if any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh fuzz
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(pcx_decode_fuzz pcx_encode_fuzz picture_read_fuzz gif_frames_fuzz bmp_read_fuzz
           jpeg_read_fuzz webp_read_fuzz font_read_fuzz farewell_write_fuzz check_fuzz
           program_fuzz)
fi
jobs=${QV7_FUZZ_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV7_FUZZ=ON -DQV7_TESTS=OFF -DQV7_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target qv7_fuzz
failed=0
for t in "${targets[@]}"; do
  fuzz/run_target.sh "build/fuzz/fuzz/$t" "$seconds" "$jobs" "build/fuzz/fuzz/work/$t" \
    "fuzz/seeds/$t" || failed=1
done
exit $failed
