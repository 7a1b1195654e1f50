#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format
          libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The message-base tests read our JAM bases with jamnntpd; only its i386 build
# reads JAM index files correctly, so that is the one we install.
dpkg-query -W -f='${Status}' jamnntpd:i386 2>/dev/null | grep -q 'install ok installed' || need_jamnntpd=1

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
