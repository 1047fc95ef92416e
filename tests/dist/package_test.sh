#!/usr/bin/env bash
# The installed Debian package hands out what the build tree does: from a folder of its own,
# the installed qv7pack page makes the single file from /usr/share/qv7inv/web, and qv7pack
# windows the zip with the exe from /usr/share/qv7inv/windows (its folder, the data, the
# window's title and a README.txt that starts with the party's title).
#   tests/dist/package_test.sh   (after apt-get install ./build/qv7inv_*.deb)
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else echo "FAILED: $1"; failed=$((failed + 1)); fi
}
cd "$work" || exit 1
cp /usr/share/qv7inv/demo/qv7_in?.dat .
check "qv7pack page with the installed page" \
  /usr/bin/qv7pack page -o invitation.html --archive qv7_inv.dat --text qv7_inf.dat >/dev/null
check "the page holds the program" grep -q 'data-part="qv7inv.wasm"' invitation.html
check "the page holds the inflater" grep -q 'data-inflater' invitation.html
check "qv7pack windows with the installed exe" /usr/bin/qv7pack windows -o party.zip \
  --archive qv7_inv.dat --text qv7_inf.dat --title "Party 2027" >/dev/null
listing=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' party.zip)
check "the zip's files: $listing" [ "$listing" = "qv7inv/COPYING.txt qv7inv/LICENSES.txt qv7inv/README.txt qv7inv/qv7_inf.dat qv7inv/qv7_inv.dat qv7inv/qv7_ttl.txt qv7inv/qv7inv.exe" ]
readme=$(python3 -c 'import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read("qv7inv/README.txt").decode("utf-8-sig").splitlines()[0])' party.zip)
check "README.txt starts with the title: '$readme'" [ "$readme" = "Party 2027" ]
exe=$(python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("qv7inv/qv7inv.exe")[:2])' party.zip)
check "the exe is a Windows program" [ "$exe" = MZ ]
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
