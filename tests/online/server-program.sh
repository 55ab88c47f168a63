#!/usr/bin/env bash
# redoubt-server as an operator starts it: an option out of range, a folder that cannot be made, rules that do
# not load and a port in use each end it with a message and an exit code, never an abort.
# Usage: server-program.sh path/to/redoubt-server path/to/content
set -uo pipefail
server="$1"
content="$2"
work="$(mktemp -d)"
first=""
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

refused() {  # refused WANTED-TEXT ARGS...: the server exits at once, not by a signal, and says WANTED-TEXT
  local want="$1"; shift
  local err rc
  err="$(timeout 20 "$server" "$@" 2>&1 >/dev/null)"; rc=$?
  { [ "$rc" -ne 0 ] && [ "$rc" -lt 124 ]; } || fail "redoubt-server $* exited with $rc: $err"
  grep -qF -- "$want" <<<"$err" || fail "redoubt-server $*: expected '$want' in: $err"
}

refused "65535" --data "$work/a" --port 70000
refused "65535" --data "$work/a" --port 0
refused "64" --data "$work/a" --readers 0
refused "Cannot make the folder" --data /proc/version/store --port 1
refused "postgresql://" --data "$work/a" --store "mysql://somewhere/db"
refused "Cannot open the store" --data "$work/a" --port 1 --store "postgresql:///none?host=$work/nowhere"

# Rules that do not load: a regular expression of bytes that are not text, nesting past the limit.
mkdir -p "$work/bad/database"
cp "$content/database/seed.json" "$work/bad/database/"
printf 'rules:\n  A:\n    matches: "\xff\xfe("\n...\n' > "$work/bad/database/rules.yaml"
refused "not a regular expression" --data "$work/b" --port 1 --content "$work/bad"
printf 'rules:\n  A:\n    read: "data.matches('"'"'\xff\xfe('"'"')"\n...\n' > "$work/bad/database/rules.yaml"
refused "not a regular expression" --data "$work/b" --port 1 --content "$work/bad"
{ printf 'rules:\n  A:\n    read: "'; printf '(%.0s' $(seq 5000); printf 'true'; printf ')%.0s' $(seq 5000); printf '"\n...\n'; } \
  > "$work/bad/database/rules.yaml"
refused "nests too deeply" --data "$work/b" --port 1 --content "$work/bad"

# A second server on the port or the folder of the first is refused; the first stops cleanly on SIGINT.
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$server" --data "$work/one" --port "$port" --content "$content" >"$work/one.log" 2>&1 &
first=$!
for _ in $(seq 200); do
  grep -q "Serving" "$work/one.log" 2>/dev/null && break
  sleep 0.05
done
grep -q "Serving" "$work/one.log" || fail "the first server did not start: $(cat "$work/one.log")"
refused "Cannot listen" --data "$work/two" --port "$port" --content "$content"
# Nor is a second server on the folder of the first, on a port of its own.
refused "another program has it open" --data "$work/one" --port 1 --content "$content"
kill -INT "$first"
wait "$first"; rc=$?
first=""
[ "$rc" -eq 0 ] || fail "the first server exited with $rc on SIGINT"

# The operator's clean-up of banned players runs on the stopped server's store and exits.
out="$(timeout 20 "$server" --data "$work/one" --content "$content" --clear-banned 2>/dev/null)"; rc=$?
[ "$rc" -eq 0 ] || fail "--clear-banned exited with $rc: $out"
grep -qF "0 banned players, 0 records removed" <<<"$out" || fail "--clear-banned said: $out"
echo "every start-up fault refused"
