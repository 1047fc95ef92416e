#!/usr/bin/env bash
# Makes the Debian package of the three programs, build/qv7inv_VERSION_ARCH.deb: builds them in
# build/package (installed under /usr), installs them with their manual pages, desktop entry,
# icon, default demo and documentation into build/package/root, with the web page's program
# (scripts/web.sh build) and the Windows exe with its texts (scripts/windows.sh build) in
# /usr/share/qv7inv/web and windows, where qv7pack page and windows find them; adds the copyright file
# (dist/copyright) and a changelog, takes the dependencies from the shared libraries the
# programs link (dpkg-shlibdeps), packs it with dpkg-deb and checks it with lintian.
# The maintainer is DEBFULLNAME <DEBEMAIL> where those are set, else the git user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
umask 022
dir=build/package
# Debian's compiler and linker flags, with all its hardening.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV7_TESTS=OFF -DQV7_BENCHMARKS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$dir" -j "$(nproc)"
root=$dir/root
rm -rf "$root"
DESTDIR=$root cmake --install "$dir" --strip >/dev/null
# What qv7pack page and qv7pack windows hand out, built by their own scripts.
scripts/web.sh build >/dev/null
scripts/windows.sh build >/dev/null
share=$root/usr/share/qv7inv
mkdir -p "$share/web" "$share/windows"
for part in index.html page.js qv7inv.js qv7inv.wasm inflate.js; do
  install -m 644 "build/web/$part" "$share/web/"
done
install -m 644 build/windows/parts/* "$share/windows/"

version=$("$root/usr/bin/qv7pack" --version | cut -d' ' -f2)
arch=$(dpkg --print-architecture)
name=${DEBFULLNAME:-$(git config user.name 2>/dev/null || echo "qv7inv maintainers")}
email=${DEBEMAIL:-$(git config user.email 2>/dev/null || echo "qv7inv@localhost")}
doc=$root/usr/share/doc/qv7inv
# Debian's copyright file stands for the licence text in the documentation folder.
rm "$doc/LICENSE"
cp dist/copyright "$doc/copyright"
{
  echo "qv7inv ($version) unstable; urgency=medium"
  echo
  echo "  * Built from $(git describe --always --dirty 2>/dev/null || echo "the source tree")."
  echo
  echo " -- $name <$email>  $(date -R)"
} | gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a debian/control of the folder it runs in.
work=$dir/shlibdeps
mkdir -p "$work/debian"
printf 'Source: qv7inv\n\nPackage: qv7inv\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${root/#$dir/..}"/usr/bin/* 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<EOF
Package: qv7inv
Version: $version
Architecture: $arch
Maintainer: $name <$email>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: graphics
Priority: optional
Description: demo-party invitation intro on its own emulated PC
 A DOS-era invitation intro for a demo party: a title picture with a looping
 animation, the party's info text scrolled over a background picture, and two
 credit lines, run on a small emulated PC that the program carries.
 .
 qv7inv shows an invitation in a window, qv7inv-headless runs it without a
 display (key scripts, screenshots, GIF and video recordings), and qv7pack
 builds an invitation's data archive from pictures, frames, a font and a text.
 The default demo is in /usr/share/qv7inv/demo.
EOF
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
deb=build/qv7inv_${version}_${arch}.deb
rm -f build/qv7inv_*.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "Wrote $deb; lintian says:"
lintian --fail-on error "$deb"
