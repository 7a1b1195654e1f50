#!/bin/sh
# Starts ZARVIK for a BBS that hands the caller over DOOR32 style: the BBS
# writes DOOR32.SYS in the node's drop directory and starts this script with the
# caller's connected socket left open under the descriptor number DOOR32.SYS
# names on its second line.
#
#   door32-launcher.sh DROPDIR
#
# DROPDIR must also hold the caller's EXITINFO.BBS (RemoteAccess 2.0x form),
# which the door upgrades. When the BBS writes no DORINFO1.DEF there, this
# script writes one from DOOR32.SYS. Set ZRVK to the door's home directory (the
# directory of ZARVIK.CFG; the door runs there); set ZARVIK to the program when
# it is not on PATH.
set -eu

dropdir=$(cd "${1:?usage: door32-launcher.sh DROPDIR}" && pwd)
door32="$dropdir/DOOR32.SYS"
[ -r "$door32" ] || { echo "door32-launcher: $door32 not found" >&2; exit 2; }

# Line n of DOOR32.SYS without its CR.
line() { sed -n "$1p" "$door32" | tr -d '\r'; }
# A value that must be a whole number; anything else stops the launch.
number() {
  case "$2" in
    ''|*[!0-9]*) echo "door32-launcher: DOOR32.SYS line $1 is not a number: $2" >&2; exit 2 ;;
  esac
  printf '%s\n' "$2"
}

comm_type=$(number 1 "$(line 1)")   # 0 local, 1 serial, 2 telnet
handle=$(number 2 "$(line 2)")      # the socket descriptor
rate=$(number 3 "$(line 3)")
name=$(line 6)
security=$(number 8 "$(line 8)")
minutes=$(number 9 "$(line 9)")
emulation=$(number 10 "$(line 10)") # 0 ASCII, 1 ANSI, 2 and up ANSI-capable
node=$(number 11 "$(line 11)")

if [ ! -e "$dropdir/DORINFO1.DEF" ] && [ ! -e "$dropdir/DORINFO$node.DEF" ]; then
  first=${name%% *}
  last=${name#"$first"}
  last=${last# }
  graphics=0
  [ "$emulation" -ge 1 ] && graphics=1
  printf '%s\r\n' "BBS" "SysOp" "" "COM1" "$rate BAUD,N,8,1" "0" "$first" "$last" "" \
    "$graphics" "$security" "$minutes" >"$dropdir/DORINFO1.DEF"
fi

# The configuration's relative names are taken from the current directory: run
# in the home directory.
if [ -n "${ZRVK:-}" ]; then cd "$ZRVK"; fi
door=${ZARVIK:-ZARVIK}
case "$comm_type" in
  2) exec "$door" "/D:$dropdir" "/N:$node" "/B:$rate" "/T:$minutes" "/SOCKET:$handle" ;;
  1) echo "door32-launcher: serial lines are started with /DEVICE:, see line-options.md" >&2
     exit 2 ;;
  *) exec "$door" /L "/D:$dropdir" "/N:$node" "/T:$minutes" ;;
esac
