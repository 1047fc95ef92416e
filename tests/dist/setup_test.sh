#!/usr/bin/env bash
# scripts/setup.sh's jobs, and scripts/run.sh on a copy of the tree where apt-get and dpkg-query
# answer "missing" for every package and FFmpeg's libraries are hidden from pkg-config: it asks
# for the run set alone, builds the programs and the demo but no test or benchmark, shows the
# intro headless, and --record FILE.mp4 says what a video needs.
#   tests/dist/setup_test.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else echo "FAILED: $1"; failed=$((failed + 1)); fi
}
jobs="run test web windows fuzz package"

# Bad input: an unknown job, no job, --list without one job.
usage="usage: scripts/setup.sh JOB... | --list JOB; the jobs: $jobs"
for args in "bogus" "run bogus" "--list bogus" "" "--list" "--list run test"; do
  # shellcheck disable=SC2086 # the words are the arguments
  err=$("$src/scripts/setup.sh" $args 2>&1 >/dev/null)
  status=$?
  case "$args" in
    *bogus*) first="scripts/setup.sh: no job 'bogus'" ;;
    "") first="scripts/setup.sh: which job?" ;;
    *) first="scripts/setup.sh: --list takes one job" ;;
  esac
  check "setup.sh $args: status 64" [ "$status" -eq 64 ]
  check "setup.sh $args: the message" [ "$err" = "$first"$'\n'"$usage" ]
done
# Every job's list holds the run set; the run set names no package twice.
run_set=$("$src/scripts/setup.sh" --list run)
check "the run set has no duplicates" [ "$(sort <<<"$run_set" | uniq -d)" = "" ]
for job in $jobs; do
  list=$("$src/scripts/setup.sh" --list "$job")
  check "$job holds the run set" [ "$(comm -23 <(sort <<<"$run_set") <(sort <<<"$list"))" = "" ]
done

# The fake commands: apt-get and sudo log what they are asked, dpkg-query knows no package.
fake=$work/fake
mkdir -p "$fake"
printf '#!/bin/sh\necho "$*" >>"%s/apt.log"\n' "$work" >"$fake/apt-get"
printf '#!/bin/sh\necho "dpkg-query: no packages found matching $*" >&2\nexit 1\n' >"$fake/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$fake/sudo"
chmod +x "$fake"/*
# pkg-config sees every library but FFmpeg's.
pcdir=$work/pkgconfig
mkdir -p "$pcdir"
for d in $(pkg-config --variable pc_path pkg-config | tr : ' '); do
  for f in "$d"/*.pc; do
    case "${f##*/}" in libav* | libsw* | libpostproc*) ;; *) [ -e "$f" ] && ln -sf "$f" "$pcdir/" ;; esac
  done
done

tree=$work/tree
mkdir -p "$tree"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree")
(cd "$tree" && git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm tree)
out=$(cd "$tree" && env -u DISPLAY -u WAYLAND_DISPLAY PATH="$fake:$PATH" \
  PKG_CONFIG_LIBDIR="$pcdir" scripts/run.sh 2>&1)
status=$?
check "run.sh ends with status 0" [ "$status" -eq 0 ]
[ "$status" -eq 0 ] || echo "$out" | tail -20

asked=$(sed -n 's/^install -y --no-install-recommends //p' "$work/apt.log" | tr ' ' '\n')
check "run.sh updates and installs once" [ "$(cut -d' ' -f1 "$work/apt.log" | tr '\n' ' ')" = "update install " ]
check "run.sh asks for the run set" [ "$asked" = "$run_set" ]
for job in test web windows fuzz package; do
  only=$(comm -23 <("$src/scripts/setup.sh" --list "$job" | sort) <(sort <<<"$run_set"))
  check "run.sh asks for nothing only $job needs" [ "$(comm -12 <(sort <<<"$asked") <(sort <<<"$only"))" = "" ]
done
b=$tree/build/release
for f in hosts/window/qv7inv hosts/headless/qv7inv-headless tools/qv7pack/qv7pack \
  demo/qv7_inv.dat demo/qv7_inf.dat preview/intro.gif preview/title.png preview/info.png; do
  check "run.sh made $f" [ -s "$b/$f" ]
done
check "run.sh builds no test binary" [ "$(find "$b" -type f \( -name qv7_tests -o -name qv7_bench -o -name qv7inv-trace \))" = "" ]
check "the tests are off" grep -q '^QV7_TESTS:BOOL=OFF' "$b/CMakeCache.txt"
check "the benchmarks are off" grep -q '^QV7_BENCHMARKS:BOOL=OFF' "$b/CMakeCache.txt"
check "no FFmpeg in the headless host" [ "$(ldd "$b/hosts/headless/qv7inv-headless" | grep -c libav)" = 0 ]
err=$(cd "$b/demo" && ../hosts/headless/qv7inv-headless --keys 100:Esc --record "$work/run.mp4" 2>&1)
check "--record FILE.mp4 without FFmpeg: status 73, as for any file it cannot make" [ $? -eq 73 ]
check "--record FILE.mp4 without FFmpeg: what it needs" [ "$err" = "qv7inv-headless: $work/run.mp4: this build records no video; it needs FFmpeg's libavformat, libavcodec and libavutil when it is built (Debian: libavformat-dev libavcodec-dev libavutil-dev)" ]
check "no video file" [ ! -e "$work/run.mp4" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
