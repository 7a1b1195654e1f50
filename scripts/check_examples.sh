#!/usr/bin/env bash
# Checks the service examples with the tools that read them, where those are
# installed: the systemd socket unit and its service with systemd-analyze
# verify, the logrotate file with logrotate --debug. A tool that is missing is
# reported and skipped; any complaint of a tool fails the check.
#
#   bash scripts/check_examples.sh
set -euo pipefail
examples=$(cd "$(dirname "$0")/../examples" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_examples: $*" >&2; exit 1; }

if command -v systemd-analyze >/dev/null; then
  # The service names the wrapper where the SysOp installs it; verify checks
  # that the program exists, so it is pointed at the copy in examples/.
  cp "$examples/systemd/zarvik.socket" "$examples/systemd/zarvik@.service" "$scratch/"
  sed -i "s|/usr/local/bin/zarvik-tcp|$examples/systemd/zarvik-tcp|" "$scratch/zarvik@.service"
  (cd "$scratch" && systemd-analyze verify zarvik.socket zarvik@.service) >"$scratch/verify.txt" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$scratch/verify.txt")"
  [ ! -s "$scratch/verify.txt" ] || fail "systemd-analyze verify: $(cat "$scratch/verify.txt")"
  echo "check_examples: systemd units ok"
else
  echo "check_examples: systemd-analyze is not installed; the systemd units are not checked"
fi
sh -n "$examples/systemd/zarvik-tcp" || fail "zarvik-tcp is not a valid shell script"

if command -v logrotate >/dev/null; then
  mkdir "$scratch/log"
  : >"$scratch/log/ZARVIK.LOG"
  sed "s|/srv/bbs/zarvik/ZARVIK.LOG|$scratch/log/ZARVIK.LOG|" "$examples/logrotate/zarvik" \
    >"$scratch/logrotate.conf"
  logrotate --debug --state "$scratch/state" "$scratch/logrotate.conf" >"$scratch/rotate.txt" 2>&1 ||
    fail "logrotate: $(cat "$scratch/rotate.txt")"
  ! grep -qi "error" "$scratch/rotate.txt" || fail "logrotate: $(cat "$scratch/rotate.txt")"
  echo "check_examples: logrotate file ok"
else
  echo "check_examples: logrotate is not installed; the logrotate file is not checked"
fi
