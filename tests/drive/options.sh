#!/usr/bin/env bash
# The driver's options out of range are refused with their range before anything starts, and a driver that
# waits for a command ends on SIGINT. Usage: options.sh path/to/redoubt-drive path/to/redoubt
set -uo pipefail
drive="$1"
game="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

refused() {  # refused WANTED-TEXT PROGRAM ARGS...
  local want="$1" program="$2"; shift 2
  local err rc
  err="$(timeout 20 "$program" "$@" 2>&1 </dev/null >/dev/null)"; rc=$?
  [ "$rc" -eq 2 ] || fail "$(basename "$program") $* exited with $rc: $err"
  grep -qF -- "$want" <<<"$err" || fail "$(basename "$program") $*: expected '$want' in: $err"
}
refused "0 to 18446744073709551615" "$drive" --seed 18446744073709551616
refused "0 to 18446744073709551615" "$drive" --seed -1
for program in "$drive" "$game"; do
  refused "320x240 to 16384x16384" "$program" --size 4294967616x240
  refused "320x240 to 16384x16384" "$program" --size 1280x720x
  refused "http://HOST[:PORT]" "$program" --server ftp://x
  refused "1 to 65535" "$program" --server http://127.0.0.1:70000
done

mkfifo "$work/in"
"$drive" --data "$work/player" <"$work/in" >"$work/out" 2>/dev/null &
pid=$!
exec 3>"$work/in"
echo start >&3
for _ in $(seq 600); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
[ "$(head -n 1 "$work/out")" = '{"ok":true}' ] || fail "start answered: $(cat "$work/out")"
kill -INT "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "an idle driver kept running after SIGINT"
wait "$pid"; rc=$?
pid=""
exec 3>&-
[ "$rc" -eq 130 ] || fail "the driver exited with $rc on SIGINT, not 130"
echo "options refused with their range; SIGINT ends an idle driver"
