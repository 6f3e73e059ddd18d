#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests: start DIR, restart DIR, stop DIR.
# It listens only on a Unix socket in DIR, and runs as the unprivileged "postgres" user when
# started as root (the server refuses to run as root). When no server can be started, start
# says why in DIR/unavailable and the tests that need one skip, saying so. The tests' server
# does not wait for the disk (fsync off); TARNWICK_TEST_SERVER_FSYNC=on makes it, for the
# benchmarks' figures.
set -uo pipefail
command=$1
dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

unavailable() {
  echo "PostgreSQL cannot be started for the tests: $*" | tee "$dir/unavailable" >&2
  exit 0
}

case $command in
start)
  rm -rf "$dir"
  mkdir -p "$dir" || exit 1
  [ -n "$bin" ] && [ -x "$bin/initdb" ] || unavailable "no initdb under /usr/lib/postgresql"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || unavailable "no user postgres to run the server as"
    chown postgres "$dir"
  fi
  as_owner "$bin/initdb" -D "$dir/data" -A trust -U tarnwick -E UTF8 --locale=C.UTF-8 \
    >"$dir/initdb.log" 2>&1 || unavailable "initdb failed: $(tail -n 3 "$dir/initdb.log")"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses='' -c fsync=${TARNWICK_TEST_SERVER_FSYNC:-off} -c max_connections=60" start \
    >/dev/null 2>&1 || unavailable "the server did not start: $(tail -n 3 "$dir/server.log")"
  "$bin/psql" -h "$dir" -U tarnwick -d postgres -qAt -c "create database tarnwick_tests" \
    >/dev/null || unavailable "no test database could be made"
  echo "host=$dir user=tarnwick dbname=tarnwick_tests" >"$dir/conninfo"
  echo "PostgreSQL $("$bin/postgres" --version | awk '{print $3}') runs for the tests on $dir"
  ;;
restart)
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -m fast restart >/dev/null
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -w -t 60 -m immediate stop >/dev/null 2>&1
  fi
  rm -rf "$dir"
  ;;
esac
