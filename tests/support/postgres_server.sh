#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests of the company history.
#   postgres_server.sh start POINTER   starts one in a fresh temporary folder
#                                       owned by the postgres user and writes
#                                       the folder's path into the file POINTER
#   postgres_server.sh stop POINTER    stops it and removes the folder
# The server listens on a unix socket in that folder and on 127.0.0.1 at a
# free port; fsync is off (the tests need no durability). Its users:
#   postgres      superuser, no password (makes the tests' databases)
#   kt41          password in the folder's pgpass file, may create databases
#   kt41_wrong    its pgpass line holds a wrong password
#   kt41_nopass   a password that no pgpass line holds
# The cluster needs root: initdb and the server run as postgres.
set -euo pipefail

command="$1"
pointer="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bin" ]; then
    echo "PostgreSQL server binaries not found (Debian package postgresql)" >&2
    exit 1
fi
as_postgres() { runuser -u postgres -- "$@"; }

case "$command" in
start)
    if [ -f "$pointer" ]; then
        "$0" stop "$pointer" || true
    fi
    dir="$(mktemp -d /tmp/kt41-postgres-XXXXXX)"
    chown postgres:postgres "$dir"
    chmod 700 "$dir"
    port="$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    if ! as_postgres "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
        --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        exit 1
    fi
    cat >"$dir/data/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
HBA
    if ! as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        start >/dev/null; then
        cat "$dir/server.log" >&2
        exit 1
    fi
    as_postgres "$bin/psql" -h "$dir" -p "$port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 <<SQL
CREATE ROLE kt41 LOGIN CREATEDB PASSWORD 'kt41-test';
CREATE ROLE kt41_wrong LOGIN PASSWORD 'right';
CREATE ROLE kt41_nopass LOGIN PASSWORD 'unknown';
SQL
    printf '*:*:*:kt41:kt41-test\n*:*:*:kt41_wrong:wrong\n' >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    echo "$port" >"$dir/port"
    mkdir -p "$(dirname "$pointer")"
    echo "$dir" >"$pointer"
    ;;
stop)
    [ -f "$pointer" ] || exit 0
    dir="$(cat "$pointer")"
    rm -f "$pointer"
    case "$dir" in /tmp/kt41-postgres-*) ;; *) exit 1 ;; esac
    if [ -d "$dir/data" ]; then
        as_postgres "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop POINTER" >&2
    exit 2
    ;;
esac
