#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   setup.sh build   what building the programs needs (the demo uses this)
#   setup.sh package that, and what building and checking the Debian package
#                    needs
#   setup.sh test    that, and everything the tests, fuzz targets and
#                    benchmarks need (the default)
set -euo pipefail

purpose=${1:-test}
build_packages=(cmake ninja-build g++)
# lintian checks the built package (scripts/package_test.sh).
package_packages=(dpkg-dev lintian)
# logrotate and systemd-analyze check the service examples (scripts/check_examples.sh).
# gammu-smsd-inject (gammu, gammu-smsd) takes the Program sender's texts in the
# tests; smstools gives the spool the Spool sender writes into.
test_packages=(clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev libbenchmark-dev
               libvterm-dev tmux man-db logrotate gammu gammu-smsd smstools)

packages=("${build_packages[@]}")
case "$purpose" in
  build) ;;
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh [build|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The message-base tests read our JAM bases with jamnntpd; only its i386 build
# reads JAM index files correctly, so that is the one we install.
if [ "$purpose" = test ]; then
  dpkg-query -W -f='${Status}' jamnntpd:i386 2>/dev/null | grep -q 'install ok installed' ||
    need_jamnntpd=1
fi

if [ ${#missing[@]} -eq 0 ] && [ -z "${need_jamnntpd:-}" ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ -n "${need_jamnntpd:-}" ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ -n "${need_jamnntpd:-}" ]; then
  $sudo apt-get install -y -qq --no-install-recommends jamnntpd:i386
fi
# The tests run smsd and gammu-smsd themselves, on scratch configurations; the
# services the packages start on installing (on the machine's serial port) are
# not wanted on a build machine.
if [ "$purpose" = test ] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
  $sudo systemctl disable --now smstools.service gammu-smsd.service >/dev/null 2>&1 || true
fi
