#!/usr/bin/env bash
# --version of the three programs, and `cmake --install` of a build into a temporary prefix:
# the programs, manual pages that man renders without a warning, a desktop entry that
# desktop-file-validate accepts, the icon, the documentation, and the default demo, which the
# installed headless host runs from another folder as the built one does.
#   tests/dist/install_test.sh BUILD_DIR SOURCE_DIR PROJECT_VERSION
set -uo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
project_version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else echo "FAILED: $1"; failed=$((failed + 1)); fi
}
matches() { [[ $1 =~ $2 ]]; }
programs="qv7inv qv7inv-headless qv7pack"

# --version: "NAME VERSION", the project's version with the git description, alike in all three.
declare -A built=([qv7inv]=hosts/window/qv7inv [qv7inv-headless]=hosts/headless/qv7inv-headless
  [qv7pack]=tools/qv7pack/qv7pack)
versions=""
for p in $programs; do
  out=$("$build/${built[$p]}" --version 2>"$work/err")
  check "$p --version: status 0" [ $? -eq 0 ]
  check "$p --version: nothing on stderr" [ ! -s "$work/err" ]
  check "$p --version: '$out'" matches "$out" "^$p ${project_version//./\\.}(\+[0-9A-Za-z.]+)?$"
  versions+="${out#"$p "} "
done
first=${versions%% *}
check "one version: $versions" [ "$versions" = "$first $first $first " ]

prefix=$work/prefix
check "cmake --install" cmake --install "$build" --prefix "$prefix" >/dev/null
for p in $programs; do
  check "bin/$p" [ -x "$prefix/bin/$p" ]
  page=$prefix/share/man/man1/$p.1.gz
  check "the manual page of $p" [ -s "$page" ]
  text=$(MANWIDTH=120 man --warnings -l "$page" 2>"$work/err")
  check "man --warnings renders $p.1 without a warning" [ ! -s "$work/err" ]
  [ -s "$work/err" ] && cat "$work/err"
  for section in NAME DESCRIPTION EXAMPLES "SEE ALSO"; do
    check "$p.1 has $section" grep -q "^$section" <<<"$text"
  done
  # What --help says, the manual page says (help2man makes it from --help).
  check "$p.1 tells --version" grep -q -- "--version" <<<"$text"
  check "$p.1 names the version" grep -q "^$p $first" <<<"$text"
done
desktop=$prefix/share/applications/qv7inv.desktop
check "desktop-file-validate accepts qv7inv.desktop" desktop-file-validate "$desktop"
check "the desktop entry runs qv7inv on a folder" grep -qx 'Exec=qv7inv %f' "$desktop"
check "its action shows the installed demo" grep -qx "Exec=qv7inv $prefix/share/qv7inv/demo" "$desktop"
check "the icon" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/qv7inv.svg"
for f in README.md LICENSE; do
  check "doc/$f" cmp -s "$prefix/share/doc/qv7inv/$f" "$src/$f"
done

# The installed headless host runs the installed demo as the built one runs the built demo.
keys=(--keys 300:Space,400:Esc)
expected=$(cd "$build/demo" && "$build/hosts/headless/qv7inv-headless" "${keys[@]}" | od -c)
mkdir "$work/elsewhere"
out=$(cd "$work/elsewhere" && cp "$prefix"/share/qv7inv/demo/qv7_in?.dat . &&
  "$prefix/bin/qv7inv-headless" "${keys[@]}" --shot 150:title.png | od -c)
check "the installed demo runs: the credits" [ "$out" = "$expected" ]
check "the installed demo runs: the title" [ -s "$work/elsewhere/title.png" ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
