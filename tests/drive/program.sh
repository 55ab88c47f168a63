#!/usr/bin/env bash
# The driver as a program: commands on standard input, one flushed line of JSON for each, exit 0 at the end.
# Blank lines and lines starting with '#' are skipped. Usage: program.sh path/to/redoubt-drive
set -euo pipefail
out="$(printf '# a comment\nstart\n\nstep 0.1\nfrobnicate\nstate\n' | "$1" 2>/dev/null)"
expected='{"ok":true}
{"ok":true}
{"ok":false,"error":"unknown command '"'"'frobnicate'"'"'"}'
head="$(head -n 3 <<<"$out")"
if [ "$head" != "$expected" ]; then
  printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$out"
  exit 1
fi
last="$(sed -n 4p <<<"$out")"
case "$last" in
  '{"ok":true,"scene":"GameLoadStart",'*) ;;
  *) echo "state answered: $last"; exit 1 ;;
esac
[ "$(wc -l <<<"$out")" -eq 4 ] || { echo "expected 4 answers, got: $out"; exit 1; }
echo "4 answers, as expected"
