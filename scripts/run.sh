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

if [ -x "$bin/TovixZ" ]; then
  exec "$bin/TovixZ" "$@"
elif [ -x "$bin/tovix-sql" ]; then
  echo "The cashier is not built yet; starting the database tool on an empty demo database."
  [ -f "$demo/demo.db" ] || "$bin/tovix-sql" --db "$demo/demo.db" --init
  exec "$bin/tovix-sql" --db "$demo/demo.db" "$@"
else
  echo "Nothing runnable is built yet: only libraries and tests exist so far."
fi
