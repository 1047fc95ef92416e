#!/usr/bin/env bash
# Installs what the tests use (scripts/setup.sh test web fuzz windows), checks that every C++ file is laid out as .clang-format says, then builds
# and runs the whole suite twice: an optimised build, and a
# debug build with AddressSanitizer and UndefinedBehaviorSanitizer that halts on the first report;
# then builds the web page and runs its tests in chromium, Firefox ESR and WebKitGTK; then
# cross-builds the Windows programs
# and runs their tests under Wine; then runs each fuzz target for 30 seconds (clang's libFuzzer),
# where a finding fails; then makes the Debian package, which lintian must accept, installs it,
# runs the default demo from another folder, makes a page and a Windows zip with the installed
# qv7pack (tests/dist/package_test.sh) and removes it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test web fuzz windows
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQV7_TESTS=ON -DQV7_BENCHMARKS=ON "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 600)
}
run_suite build/release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DQV7_SANITIZE=ON
scripts/web.sh test
scripts/windows.sh test
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV7_FUZZ=ON -DQV7_TESTS=OFF -DQV7_BENCHMARKS=OFF -DQV7_FUZZ_SECONDS=30
cmake --build build/fuzz -j "$jobs" --target qv7_fuzz
(cd build/fuzz && ctest -L fuzz -j "$jobs" --output-on-failure)
cat build/fuzz/fuzz/work/*/summary.txt
scripts/package.sh
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get install -y ./build/qv7inv_*.deb
keys=(--keys 300:Space,400:Esc)
credits=$(cd build/release/demo && ../hosts/headless/qv7inv-headless "${keys[@]}" | od -c)
elsewhere=$(mktemp -d)
(cd "$elsewhere" && cp /usr/share/qv7inv/demo/qv7_in?.dat . &&
  [ "$(qv7inv-headless "${keys[@]}" --shot 150:title.png | od -c)" = "$credits" ] && [ -s title.png ] &&
  qv7inv --version && qv7pack check qv7_inv.dat qv7_inf.dat >/dev/null && man -w qv7inv-headless)
rm -rf "$elsewhere"
tests/dist/package_test.sh
$sudo apt-get remove -y qv7inv
if command -v qv7inv-headless; then exit 1; fi
echo "The package installed, ran the default demo and was removed."
