#!/usr/bin/env bash
# Whole-program benchmarks: yunjing against curl and wget on a local nginx.
#
#   scripts/bench.sh [--quick] [--runs N] [--cases a,b,c1,c2] [--binary PATH] [--json FILE]
#   scripts/bench.sh --serve    only start the site and the proxy, until Ctrl-C
#   --tcp-nopush off            nginx without TCP_CORK (Debian's nginx.conf has it on)
#
# Starts its own nginx on 127.0.0.1 at a free port (configuration, logs and
# site in a temporary folder) and a delaying proxy in front of it, writes the
# pictures and article pages, times whole processes and prints a table of
# medians. Everything it starts is stopped when it ends, however it ends.
# Without --binary it builds a Release yunjing in build-bench/.
# Needs nginx, curl and wget: scripts/setup.sh --bench installs them.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=7
cases="a,b,c1,c2"
binary=""
json=""
serve=0
tcp_nopush=on
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) runs=3 ;;
    --runs) runs="$2"; shift ;;
    --cases) cases="$2"; shift ;;
    --binary) binary="$2"; shift ;;
    --json) json="$2"; shift ;;
    --serve) serve=1 ;;
    --tcp-nopush) tcp_nopush="$2"; shift ;;
    -h | --help) sed -n '2,14s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "bench.sh: unknown argument $1" >&2; exit 64 ;;
  esac
  shift
done

case "$tcp_nopush" in on | off) ;; *) echo "bench.sh: --tcp-nopush takes on or off" >&2; exit 64 ;; esac
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
for tool in "$nginx_bin" curl wget python3; do
  command -v "$tool" >/dev/null ||
    { echo "bench.sh: $tool is missing; run scripts/setup.sh --bench" >&2; exit 1; }
done
[ -x /usr/bin/time ] || echo "bench.sh: without GNU time (Debian package time) no peak memory" >&2

if [ "$serve" -eq 0 ] && [ -z "$binary" ]; then
  "$repo/scripts/setup.sh" --bench
  cmake -S "$repo" -B "$repo/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DYUNJING_BUILD_TESTS=OFF -DYUNJING_BUILD_BENCH=OFF >/dev/null
  cmake --build "$repo/build-bench" --target yunjing
  binary="$repo/build-bench/app/yunjing"
fi
if [ "$serve" -eq 0 ]; then
  binary="$(realpath "$binary")"
  [ -x "$binary" ] || { echo "bench.sh: no program at $binary" >&2; exit 1; }
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/yunjing-bench.XXXXXX")"
nginx_pid=""
proxy_pid=""
runner_pid=""

stop_process() {  # pid: TERM, up to 5 s to end, then KILL
  local pid="$1"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    pkill -KILL -P "$pid" 2>/dev/null || true  # nginx's workers
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop_process "$runner_pid"
  stop_process "$proxy_pid"
  stop_process "$nginx_pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

wait_for_port() {  # port: true once something accepts on 127.0.0.1:port (5 s at most)
  for _ in $(seq 50); do
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' \
      "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# --- nginx, in the foreground of its own process, everything under $tmp ----------
mkdir -p "$tmp/nginx" "$tmp/site"
# Root's workers run as nobody: they must be able to read the site.
chmod 755 "$tmp"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user nobody nogroup;"

start_nginx() {  # port
  cat >"$tmp/nginx/nginx.conf" <<EOF
$user_line
worker_processes 1;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/error.log warn;
events { worker_connections 512; }
http {
  access_log $tmp/nginx/access.log;
  sendfile on;
  tcp_nopush $tcp_nopush;
  tcp_nodelay on;
  keepalive_requests 100000;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  types { text/html html; image/jpeg jpg; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$1;
    root $tmp/site;
  }
}
EOF
  "$nginx_bin" -p "$tmp/nginx/" -e "$tmp/nginx/error.log" -c "$tmp/nginx/nginx.conf" \
    -g 'daemon off;' &
  nginx_pid=$!
}

nginx_port=""
for _ in 1 2 3 4 5; do  # another program may take the free port first
  port="$(free_port)"
  start_nginx "$port"
  if wait_for_port "$port" && kill -0 "$nginx_pid" 2>/dev/null; then
    nginx_port="$port"
    break
  fi
  stop_process "$nginx_pid"
  nginx_pid=""
done
[ -n "$nginx_port" ] ||
  { echo "bench.sh: nginx did not start:" >&2; cat "$tmp/nginx/error.log" >&2; exit 1; }

# --- the delaying proxy: 40 ms round trip, one more for each new connection --------
: >"$tmp/proxy.port"  # exists before the background job opens it
python3 "$repo/bench/whole/delay_proxy.py" "$nginx_port" --rtt-ms 40 >"$tmp/proxy.port" &
proxy_pid=$!
proxy_port=""
for _ in $(seq 50); do
  proxy_port="$(head -n 1 "$tmp/proxy.port")"
  [ -n "$proxy_port" ] && break
  sleep 0.1
done
[ -n "$proxy_port" ] || { echo "bench.sh: the delaying proxy did not start" >&2; exit 1; }

echo "nginx (tcp_nopush $tcp_nopush) on 127.0.0.1:$nginx_port, delaying proxy on 127.0.0.1:$proxy_port, files in $tmp"
python3 "$repo/bench/whole/fixtures.py" "$tmp" "http://127.0.0.1:$nginx_port" \
  "http://127.0.0.1:$proxy_port"
if [ "$serve" -eq 1 ]; then
  echo "Pages: http://127.0.0.1:$nginx_port/{big,many}.html http://127.0.0.1:$proxy_port/delayed.html"
  echo "Address lists: $tmp/lists. Ctrl-C stops the site."
  wait "$nginx_pid" || true
  exit 0
fi
echo "$("$nginx_bin" -v 2>&1); $(curl --version | head -n 1 | cut -d' ' -f1-2);" \
  "$(wget --version | head -n 1 | cut -d' ' -f1-3); yunjing: $binary"

# In the background: a signal to this script must not wait for the cases to end.
python3 "$repo/bench/whole/run_cases.py" --yunjing "$binary" --root "$tmp" \
  --direct "http://127.0.0.1:$nginx_port" --delayed "http://127.0.0.1:$proxy_port" \
  --runs "$runs" --cases "$cases" ${json:+--json "$json"} &
runner_pid=$!
wait "$runner_pid"
# Every request the program sent was a whole one: nginx logs a malformed or
# empty request as 400.
bad=$(grep -c '" 400 ' "$tmp/nginx/access.log" || true)
echo "nginx access log: $(wc -l <"$tmp/nginx/access.log") requests, $bad answered 400"
