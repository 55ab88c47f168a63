#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the tests: made in a folder, reached only on a socket in that folder, run
# by an unprivileged user (postgres when started as root), and removed when stopped.
#   throwaway-postgres.sh start DIR     makes and starts it; prints the URL of its database "redoubt"
#   throwaway-postgres.sh stop DIR      stops it and removes DIR
#   throwaway-postgres.sh kill DIR      stops it at once, as a crash would (nothing flushed)
#   throwaway-postgres.sh resume DIR    starts it again after kill or stop -k
#   throwaway-postgres.sh freeze DIR    stops its processes where they stand (SIGSTOP), as a hung server would be
#   throwaway-postgres.sh thaw DIR      lets them run again (SIGCONT)
set -euo pipefail
what="${1:?start, stop, kill, resume, freeze or thaw}"
dir="$(realpath -m "${2:?a folder}")"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "no PostgreSQL server installed" >&2; exit 2; }
as=()
[ "$(id -u)" -eq 0 ] && as=(runuser -u postgres --)
port=5432
ctl() { "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" "$@" >/dev/null; }
start() { ctl -w -t 60 -o "-k $dir -c listen_addresses= -p $port -c max_connections=400" start; }
# The postmaster of the cluster and every process it started, the postmaster first (it starts no more once
# stopped); nothing when it is not running.
procs() {
  local pm
  pm="$(head -1 "$dir/data/postmaster.pid" 2>/dev/null)" || return 0
  [ -n "$pm" ] && kill -0 "$pm" 2>/dev/null || return 0
  echo "$pm" $(pgrep -P "$pm" || true)
}
signal() { local p; p="$(procs)"; [ -z "$p" ] || kill "-$1" $p; }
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
  stop) signal CONT; ctl -m fast stop || true; rm -rf "$dir" ;;
  kill) ctl -m immediate stop ;;
  resume) start ;;
  freeze) signal STOP ;;
  thaw) signal CONT ;;
  *) echo "unknown: $what" >&2; exit 2 ;;
esac
