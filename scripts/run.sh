#!/usr/bin/env bash
# Installs what is missing, builds the release build, makes the demo database
# (once) and starts the newest runnable part of the system on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)"
bin=build/release/bin
demo=build/release/demo
mkdir -p "$demo"

# The demo database: a small shop with items, members, promotions and a few
# weeks of till bills. Its password is for the demo only.
demo_password="${TOVIX_DEMO_PASSWORD:-tovix-demo}"
if [ ! -f "$demo/demo.db" ] && [ -x "$bin/tovix-sql" ] && [ -x "$bin/tovix-demo-data" ]; then
  echo "Making the demo database $demo/demo.db ..."
  rm -f "$demo/demo.db.new" "$demo/demo.db.new-wal" "$demo/demo.db.new-shm"
  "$bin/tovix-sql" --db "$demo/demo.db.new" --init --admin-password "$demo_password"
  "$bin/tovix-demo-data" --password "$demo_password" --out "$demo/demo-data.sql"
  "$bin/tovix-sql" --db "$demo/demo.db.new" -i "$demo/demo-data.sql"
  mv "$demo/demo.db.new" "$demo/demo.db"
fi
if [ -f "$demo/demo.db" ]; then
  echo "Demo database: $demo/demo.db; users ADMIN (管理员) and cashiers 01 to 05,"
  echo "password \"$demo_password\" (demo only; set TOVIX_DEMO_PASSWORD before the first run to change it)."
fi

if [ -x "$bin/TovixZ" ]; then
  exec "$bin/TovixZ" "$@"
elif [ -x "$bin/tovix-backoffice" ] && [ -f "$demo/demo.db" ]; then
  echo "The cashier is not built yet; starting the back office on the demo database."
  exec "$bin/tovix-backoffice" --db "$demo/demo.db" "$@"
elif [ -x "$bin/tovix-sql" ]; then
  echo "The cashier is not built yet; starting the database tool on an empty demo database."
  [ -f "$demo/demo.db" ] || "$bin/tovix-sql" --db "$demo/demo.db" --init --admin-password "$demo_password"
  exec "$bin/tovix-sql" --db "$demo/demo.db" "$@"
else
  echo "Nothing runnable is built yet: only libraries and tests exist so far."
fi
