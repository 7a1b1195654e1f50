#!/usr/bin/env bash
# Builds the Debian package from a build directory, unpacks it into a scratch
# root and runs the programs from there: what a SysOp gets from `dpkg -i`.
#
#   bash scripts/package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "package test: $*" >&2; exit 1; }

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null) ||
  fail "cpack could not build the package"
deb=$(ls "$scratch"/out/zarvik_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = zarvik ] || fail "no package name in $deb"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"

for file in usr/bin/ZARVIK usr/share/man/man1/ZARVIK.1.gz usr/share/doc/zarvik/sysop-guide.md \
            usr/share/doc/zarvik/zvkcfg.md usr/share/doc/zarvik/line-options.md usr/share/zarvik/examples/demo/ZARVIK.CFG \
            usr/share/zarvik/examples/door32-launcher.sh usr/share/doc/zarvik/copyright \
            usr/share/doc/zarvik/changelog.gz usr/share/zarvik/examples/systemd/zarvik.socket \
            usr/share/zarvik/examples/logrotate/zarvik; do
  [ -e "$root/$file" ] || fail "$file is not in the package"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/zarvik/copyright" || fail "the copyright file is not in the machine-readable format"
zcat "$root/usr/share/doc/zarvik/changelog.gz" | head -1 | grep -q "^zarvik ($(dpkg-deb -f "$deb" Version)) " ||
  fail "the changelog does not start with this version"

# Lintian's errors (its warnings are shown, not counted). Without lintian the
# check is skipped: bash scripts/setup.sh package installs it.
if command -v lintian >/dev/null; then
  lintian "$deb" >"$scratch/lintian.txt" 2>&1 || true
  grep -v '^running with root privileges' "$scratch/lintian.txt" || true
  ! grep -q '^E: ' "$scratch/lintian.txt" || fail "lintian reports errors on $(basename "$deb")"
else
  echo "package test: lintian is not installed; the package is not checked with it"
fi

man --warnings -l "$root/usr/share/man/man1/ZARVIK.1.gz" >/dev/null 2>"$scratch/man.err" || true
[ ! -s "$scratch/man.err" ] || fail "ZARVIK.1: $(cat "$scratch/man.err")"

[ "$("$root/usr/bin/ZARVIK" --version)" = "ZARVIK 0.50" ] || fail "ZARVIK --version"
"$root/usr/bin/ZARVIK" --help >"$scratch/help.txt" && grep -q -- "--check" "$scratch/help.txt" || fail "ZARVIK --help"

# The packaged demo board passes the check, run from a copy as a SysOp would.
board="$scratch/board"
cp -r "$root/usr/share/zarvik/examples/demo" "$board"
(cd "$board" && "$root/usr/bin/ZARVIK" --check /L "/D:$board" >"$scratch/check.txt") ||
  fail "ZARVIK --check on the packaged demo board: $(cat "$scratch/check.txt")"

if [ -e "$build/ZVKCFG" ]; then
  [ -x "$root/usr/bin/ZVKCFG" ] || fail "ZVKCFG is built but not in the package"
  [ -e "$root/usr/share/man/man1/ZVKCFG.1.gz" ] || fail "ZVKCFG.1 is not in the package"
  timeout 10 "$root/usr/bin/ZVKCFG" --version </dev/null >"$scratch/zvkcfg.txt" && grep -q "0.50" "$scratch/zvkcfg.txt" || fail "ZVKCFG --version"
fi
echo "package test: $(basename "$deb") installs and runs"
