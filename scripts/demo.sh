#!/usr/bin/env bash
# Runs the door on the demo board in local mode, in this terminal, then shows
# what the verification changed on the board. The copy of the board sends its
# verification codes by text message through a Program sender whose "phone"
# is a file of the board, TEXTS.TXT.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZVK_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target zarvik zvkcfg
door="$root/build/release/ZARVIK"
zvkcfg="$root/build/release/ZVKCFG"

board=$(mktemp -d)
before=$(mktemp -d)
cp -r examples/demo/. "$board"
cp "$board/EXITINFO.BBS" "$before/EXITINFO.BBS"
cd "$board"
# The text road: the phone is SENDTEXT.SH, which adds each text to TEXTS.TXT.
"$zvkcfg" --set TextSender=Program 'TextProgram=./SENDTEXT.SH %NUMBER% %TEXT%' \
  TextCountryCode=1 >/dev/null
echo "The demo board sends its verification codes to a file instead of a phone."
echo "When the door has sent you a code, read it in another terminal with:"
echo
echo "    cat $board/TEXTS.TXT"
echo
read -r -p "Press ENTER to start the door ... " _ || true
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
echo "The texts sent to the demo's phone, TEXTS.TXT:"
if [ -e TEXTS.TXT ]; then cat TEXTS.TXT; else echo "(none)"; fi
echo "The board's record of texts sent (the limits read it), TEXTED.DAT:"
if [ -e TEXTED.DAT ]; then tr -d '\r' <TEXTED.DAT; else echo "(none)"; fi
echo
echo "The message base (the welcome message):"
"$door" --show MSGBASE || true
