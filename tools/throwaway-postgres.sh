#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the tests: made in a folder, reached only on a socket in that folder, run
# by an unprivileged user (postgres when started as root), and removed when stopped.
#   throwaway-postgres.sh start DIR     makes and starts it; prints the URL of its database "redoubt"
#   throwaway-postgres.sh stop DIR      stops it and removes DIR
#   throwaway-postgres.sh kill DIR      stops it at once, as a crash would (nothing flushed)
#   throwaway-postgres.sh resume DIR    starts it again after kill or stop -k
set -euo pipefail
what="${1:?start, stop, kill or resume}"
dir="$(realpath -m "${2:?a folder}")"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "no PostgreSQL server installed" >&2; exit 2; }
as=()
[ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
port=5432
ctl() { "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" "$@" >/dev/null; }
start() { ctl -w -t 60 -o "-k $dir -c listen_addresses= -p $port -c max_connections=400" start; }
case "$what" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    "${as[@]}" "$bin/initdb" -D "$dir/data" -A trust -U redoubt -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    start
    "${as[@]}" "$bin/createdb" -h "$dir" -p "$port" -U redoubt redoubt
    echo "postgresql:///redoubt?host=$dir&port=$port&user=redoubt"
    ;;
  stop) ctl -m fast stop || true; rm -rf "$dir" ;;
  kill) ctl -m immediate stop ;;
  resume) start ;;
  *) echo "unknown: $what" >&2; exit 2 ;;
esac
