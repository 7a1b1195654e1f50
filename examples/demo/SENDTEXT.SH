#!/bin/sh
# The demo board's phone. The demo sets ZARVIK's Program text sender to run
# this script with the number and the text (TextProgram
# "./SENDTEXT.SH %NUMBER% %TEXT%"); instead of sending a text message, it
# adds the text to TEXTS.TXT beside it, where the demo's caller reads the code.
printf 'To: +%s\n%s\n\n' "$1" "$2" >>"$(dirname "$0")/TEXTS.TXT"
