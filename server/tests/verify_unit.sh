#!/usr/bin/env bash
# verify_unit.sh UNIT NUVD: systemd's own check of nuvd's unit, run against
# the nuvd just built. Warnings (unknown keys, bad values) count as failures:
# systemd would ignore those lines and run the service without them.
set -u
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/local/bin/nuvd|$2|g" "$1" >"$work/nuvd.service"
output=$(cd "$work" && systemd-analyze verify ./nuvd.service 2>&1)
status=$?
[ -n "$output" ] && echo "$output"
[ $status -eq 0 ] && [ -z "$output" ]
