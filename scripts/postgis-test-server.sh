#!/usr/bin/env bash
# A throwaway PostgreSQL server with PostGIS for the tests of remote database layers.
#   postgis-test-server.sh start   starts one in a new folder and prints `export` lines for the tests
#   postgis-test-server.sh stop    stops the one named by VELDMARK_TEST_PG_DIR and removes its folder
# The server listens on 127.0.0.1 only, on a free port; the role the tests log on with has a password
# made for this run, and logons over TCP must give it.
set -euo pipefail

PGBIN=""
for v in 17 16 15 14 13; do
  if [ -x "/usr/lib/postgresql/$v/bin/initdb" ]; then PGBIN="/usr/lib/postgresql/$v/bin"; break; fi
done

# Runs a server program as the folder's owner: PostgreSQL refuses to run as root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

start() {
  if [ -z "$PGBIN" ]; then
    echo "postgis-test-server: PostgreSQL server programs are not installed" >&2
    exit 1
  fi
  local dir port password db=veldmark_test
  dir=$(mktemp -d /tmp/veldmark-pg.XXXXXX)
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  port=$(free_port)
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')

  as_owner "$PGBIN/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c full_page_writes=off" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }

  local psql=("$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres)
  as_owner "${psql[@]}" -d postgres >/dev/null <<SQL
CREATE ROLE admin LOGIN PASSWORD '$password';
CREATE DATABASE $db OWNER admin;
-- A reader allowed one connection at a time (a large table read in parts falls back to it).
CREATE ROLE lone_reader LOGIN PASSWORD 'lone-reader-1' CONNECTION LIMIT 1;
SQL
  as_owner "${psql[@]}" -d "$db" >/dev/null <<SQL
CREATE EXTENSION postgis;
GRANT ALL ON SCHEMA public TO admin;
SQL

  # What the connection dialog's tests log on to: a role with a password that needs quoting, two
  # databases with a MapInfo map catalogue and a table of plots, and one without a catalogue.
  as_owner "${psql[@]}" -d postgres >/dev/null <<'SQL'
CREATE ROLE ivan LOGIN PASSWORD 'p''a ss\й';
CREATE DATABASE cad OWNER ivan;
CREATE DATABASE cad2 OWNER ivan;
CREATE DATABASE nocat OWNER ivan;
SQL
  local cad
  for cad in cad cad2; do
    as_owner "${psql[@]}" -d "$cad" >/dev/null <<SQL
CREATE EXTENSION postgis;
SET ROLE ivan;
CREATE SCHEMA mapinfo;
CREATE TABLE mapinfo.mapinfo_mapcatalog (spatialtype float, tablename char(32), ownername char(32),
  spatialcolumn char(32), db_x_ll float, db_y_ll float, db_x_ur float, db_y_ur float);
INSERT INTO mapinfo.mapinfo_mapcatalog (tablename, ownername, spatialcolumn)
  VALUES ('parcels', 'ivan', 'geom'), ('parcels_edit', 'ivan', 'geom');
CREATE TABLE parcels (id serial PRIMARY KEY, name varchar(40), area double precision, geom geometry(Polygon, 0));
INSERT INTO parcels (name, area, geom) VALUES
  ('Ділянка Іванова', 12.5, 'POLYGON((0 0,100 0,100 100,0 100,0 0))'),
  ('Петров', NULL, 'POLYGON((200 0,260 0,260 80,200 80,200 0))'),
  (NULL, 3, 'POLYGON((0 200,50 200,50 260,0 200))');
CREATE TABLE parcels_edit AS SELECT * FROM parcels;
ALTER TABLE parcels_edit ADD PRIMARY KEY (id);
CREATE TABLE victim (id int);
SQL
  done
  as_owner "${psql[@]}" -d cad2 >/dev/null <<'SQL'
INSERT INTO mapinfo.mapinfo_mapcatalog (tablename) VALUES ('parcels"; DROP TABLE victim; --');
SQL

  echo "export VELDMARK_TEST_PG_DIR=$dir"
  echo "export VELDMARK_TEST_PG_HOST=127.0.0.1"
  echo "export VELDMARK_TEST_PG_PORT=$port"
  echo "export VELDMARK_TEST_PG_DB=$db"
  echo "export VELDMARK_TEST_PG_USER=admin"
  echo "export VELDMARK_TEST_PG_PASSWORD=$password"
}

stop() {
  local dir="${VELDMARK_TEST_PG_DIR:-}"
  [ -n "$dir" ] && [ -d "$dir/data" ] || return 0
  case "$dir" in /tmp/veldmark-pg.*) ;; *) echo "postgis-test-server: not a test server: $dir" >&2; return 1 ;; esac
  as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
