#!/usr/bin/env bash
# Runs the door on the demo board in local mode, in this terminal, then shows
# what the verification changed on the board.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVK_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target zarvik
door="$root/build/release/ZARVIK"

board=$(mktemp -d)
before=$(mktemp -d)
cp -r examples/demo/. "$board"
cp "$board/EXITINFO.BBS" "$before/EXITINFO.BBS"
cd "$board"
status=0
ZRVK="$board" "$door" /L "/D:$board" || status=$?

# The caller's record fields the verification sets, before and after.
fields='^  (Security|Flags|Group|Comment|Subscription date):'
echo
echo "The door ended with exit code $status. The demo board is $board:"
ls -l "$board"
echo
echo "The caller's record in EXITINFO.BBS, before -> after:"
paste -d '\n' <("$door" --show "$before/EXITINFO.BBS" | grep -E "$fields") \
              <("$door" --show "$board/EXITINFO.BBS" | grep -E "$fields" |
                sed -E 's/^  [^:]+: +/                 -> /')
rm -r "$before"
echo
echo "The log, ZARVIK.LOG:"
if [ -e ZARVIK.LOG ]; then iconv -f CP437 -t UTF-8 ZARVIK.LOG | tr -d '\r'; else echo "(none)"; fi
echo
if [ -e DIALED.DAT ]; then "$door" --show DIALED.DAT; else echo "DIALED.DAT: none yet"; fi
echo
echo "The message base (the welcome message):"
"$door" --show MSGBASE || true
