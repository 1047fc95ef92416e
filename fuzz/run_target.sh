#!/usr/bin/env bash
# Runs one fuzz target for SECONDS in JOBS processes, from the working corpus in WORK (started
# from the committed SEEDS), and prints one line: executions, coverage, corpus, findings.
# Ends with status 1 when the fuzzer found something; the input is kept in WORK/findings and
# shown on stderr (a hex dump of its first bytes, and base64 of all of it).
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: run_target.sh TARGET SECONDS JOBS WORK SEEDS" >&2
  exit 2
fi
# Absolute paths: a target may change its working folder.
target=$(realpath "$1") seconds=$2 jobs=$3 work=$(realpath -m "$4") seeds=$(realpath "$5")
name=$(basename "$target")
# The corpus grows from run to run; findings are this run's only.
rm -rf "$work/findings"
mkdir -p "$work/corpus" "$work/findings"
log=$work/log.txt
args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
      -artifact_prefix="$work/findings/")
if [ "$jobs" -gt 1 ]; then
  args+=(-fork="$jobs")
fi
start=$(date +%s)
"$target" "${args[@]}" "$work/corpus" "$seeds" >"$log" 2>&1
status=$?
elapsed=$(( $(date +%s) - start ))
# The last status line of libFuzzer: "#EXECUTIONS ... cov: EDGES ft: FEATURES corp: UNITS/SIZE"
# (the log read as text, though a unit's bytes printed into it may make it look binary).
last=$(grep -aE '^#[0-9]+' "$log" | grep -a ' cov: ' | tail -n 1)
execs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")
cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")
findings=$(find "$work/findings" -type f | wc -l)
rate=$(( ${execs:-0} / (elapsed > 0 ? elapsed : 1) / jobs ))
echo "$name: ${execs:-0} executions in ${elapsed} s over $jobs processes ($rate a second each)," \
     "coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp:-?}, findings $findings" |
  tee "$work/summary.txt"
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  echo "$name: the fuzzer stopped with status $status; log $log, inputs in $work/findings:" >&2
  grep -aE 'ERROR|SUMMARY|==[0-9]+==|runtime error|deadly signal|Test unit written' "$log" | head -n 40 >&2
  # Each input that found something, so that the log alone is enough to run it again: its
  # first bytes, and the whole of it as base64 when it is small enough to print.
  find "$work/findings" -type f -print0 | sort -z | while IFS= read -r -d '' input; do
    size=$(stat -c %s "$input")
    echo "$name: finding $input ($size bytes), first bytes:" >&2
    od -A x -t x1z -v -N 256 "$input" >&2
    if [ "$size" -le 65536 ]; then
      echo "$name: the whole input as base64 (base64 -d >FILE, then $target FILE):" >&2
      base64 -w 76 "$input" >&2
    else
      echo "$name: too long to print; run it again with $target $input" >&2
    fi
  done
  exit 1
fi
