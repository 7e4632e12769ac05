#!/usr/bin/env bash
# Installs what is missing, builds the release build, makes the demo database
# (once) and starts the cashier on it in the stand-alone edition;
# "--backoffice" starts the back office instead. Other arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
mkdir -p build
log=build/release-build.log
echo "Building the programs (release build; log in $log) ..."
if ! { cmake --preset release && cmake --build build/release -j"$(nproc)"; } >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "The build failed; the whole log is in $log." >&2
  exit 1
fi
bin=build/release/bin
demo=build/release/demo
mkdir -p "$demo"

# The demo database: a small shop with items, members, promotions and a few
# weeks of till bills. Its password is for the demo only. Beside it a marker
# says how the password was chosen (never the password itself).
marker="$demo/demo.db.password"
made_now=0
if [ ! -f "$demo/demo.db" ]; then
  made_now=1
  echo "Making the demo database $demo/demo.db ..."
  demo_password="${TOVIX_DEMO_PASSWORD:-tovix-demo}"
  rm -f "$demo/demo.db.new" "$demo/demo.db.new-wal" "$demo/demo.db.new-shm" "$marker"
  # The password goes through standard input and the environment, not the command line.
  printf '%s\n' "$demo_password" | "$bin/tovix-sql" --db "$demo/demo.db.new" --init >/dev/null
  TOVIX_DEMO_PASSWORD="$demo_password" "$bin/tovix-demo-data" --out "$demo/demo-data.sql"
  "$bin/tovix-sql" --db "$demo/demo.db.new" -i "$demo/demo-data.sql" >/dev/null
  rm -f "$demo/demo-data.sql"
  if [ -n "${TOVIX_DEMO_PASSWORD:-}" ]; then
    echo "made with TOVIX_DEMO_PASSWORD" >"$marker"
  else
    echo "made with the default demo password" >"$marker"
  fi
  mv "$demo/demo.db.new" "$demo/demo.db"
fi
case "$(cat "$marker" 2>/dev/null || true)" in
  "made with the default demo password") password_text="password \"tovix-demo\"" ;;
  "made with TOVIX_DEMO_PASSWORD") password_text="the password TOVIX_DEMO_PASSWORD held when the database was made" ;;
  *) password_text="the password it was made with (\"tovix-demo\" unless TOVIX_DEMO_PASSWORD was set then)" ;;
esac
echo "Demo database: $demo/demo.db"
echo "Users: ADMIN (管理员) and the cashiers 01 to 05, $password_text (demo only)."
if [ "$made_now" = 0 ] && [ -n "${TOVIX_DEMO_PASSWORD:-}" ]; then
  echo "TOVIX_DEMO_PASSWORD counts only when the database is made; delete $demo to make it again."
fi

if [ "${1:-}" = "--backoffice" ]; then
  shift
  echo "Starting the back office ..."
  exec "$bin/tovix-backoffice" --db "$demo/demo.db" "$@"
fi

# The till's local store and its clean spare live in the program folder.
for store in TOVIXZ TOVIXZBACK; do
  if [ ! -f "$bin/$store" ]; then
    echo "Making the local store $bin/$store ..."
    "$bin/tovix-sql" --db "$bin/$store" --init-local >/dev/null
  fi
done
echo "Starting the cashier (stand-alone edition) ..."
exec "$bin/tovix-cashier" --db "$demo/demo.db" "$@"
