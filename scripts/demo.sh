#!/usr/bin/env bash
# Runs the door on the demo board in local mode, in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVK_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/ZARVIK ]; then
  echo "The door program is not built yet: this checkout holds the foundation only."
  echo "The demo runs once the door session lands."
  exit 0
fi
board=$(mktemp -d)
cp -r examples/demo/. "$board"
cd "$board"
ZRVK="$board" exec "$OLDPWD/build/release/ZARVIK" /L "/D:$board"
