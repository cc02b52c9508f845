#!/usr/bin/env bash
# Builds the program and the stand-in server, and starts them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
# cores, jobs, memory_mb and late_gc.
source scripts/build_jobs.sh
cmake --preset release >/dev/null
# Only what runs: the program with its application library, and the stand-in server. The
# tests and benchmarks are built by scripts/test.sh and the benchmark build.
cmake --build --preset release -j "$jobs" --target brenvalda_ops brenvalda_devserver

# Without a company server (BRENVALDA_SERVER unset) and without arguments, the stand-in
# server runs in the background with the demo company, and the program signs in through a
# one-time link for a demo user. The stand-in server stops when the program exits.
# The program takes a company server's address only on its sign-in page (or inside a one-time
# sign-in link given as an argument), so with BRENVALDA_SERVER it starts alone.
if [ -n "${BRENVALDA_SERVER:-}" ] || [ $# -gt 0 ]; then
  if [ $# -eq 0 ]; then
    echo "Starting without the stand-in server: enter the company server's address" \
      "(${BRENVALDA_SERVER}) on the sign-in page."
  fi
  exec build/release/bin/brenvalda_ops "$@"
fi
data="${BRENVALDA_DEVSERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/brenvalda-devserver}"
port="${BRENVALDA_DEVSERVER_PORT:-8787}"
user="${BRENVALDA_DEMO_USER:-anna.pilot}"
mkdir -p "$data"
link_file="$(mktemp "$data/signin.XXXXXX")"
rm -f "$link_file"
build/release/bin/brenvalda_devserver --data "$data" --port "$port" --seed-demo \
  --signin-user "$user" --signin-file "$link_file" >"$data/devserver.out" 2>"$data/devserver.log" &
server_pid=$!
trap 'rm -f "$link_file"; kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
# The first start seeds the demo company, which takes a while on a slow machine.
echo "Starting the demo company server..."
for _ in $(seq 1200); do
  [ -s "$link_file" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -s "$link_file" ]; then
  link="$(cat "$link_file")"
  rm -f "$link_file"
  echo "Demo company server at http://127.0.0.1:$port, signed in as $user (data and log: $data)"
  build/release/bin/brenvalda_ops "--signin=$link"
else
  echo "The demo company server did not start (see $data/devserver.log); starting without it." >&2
  build/release/bin/brenvalda_ops
fi
