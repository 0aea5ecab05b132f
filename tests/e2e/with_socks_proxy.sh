#!/bin/bash
# Runs a command with a SOCKS 5 proxy (microsocks, no authentication) listening on a
# free local port, and stops the proxy afterwards:
#
#   with_socks_proxy.sh LOG_FILE COMMAND ARGS...
#
# The command gets "--proxy-port PORT --proxy-log LOG_FILE" appended; the proxy writes
# one line per relayed connection to LOG_FILE.
set -u
log_file="$1"
shift
command -v microsocks >/dev/null || { echo "with_socks_proxy: microsocks is not installed" >&2; exit 1; }
mkdir -p "$(dirname "$log_file")"
proxy_pid=""
trap '[ -n "$proxy_pid" ] && { kill "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null; }' EXIT
for _ in $(seq 20); do
  port=$((20000 + RANDOM % 40000))
  : >"$log_file"
  microsocks -i 127.0.0.1 -p "$port" >>"$log_file" 2>&1 </dev/null &
  proxy_pid=$!
  # Listening once a connection goes through; a port taken already ends microsocks.
  for _ in $(seq 50); do
    kill -0 "$proxy_pid" 2>/dev/null || break
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      "$@" --proxy-port "$port" --proxy-log "$log_file"
      exit $?
    fi
    sleep 0.1
  done
  kill "$proxy_pid" 2>/dev/null
  wait "$proxy_pid" 2>/dev/null
  proxy_pid=""
done
echo "with_socks_proxy: microsocks did not start" >&2
exit 1
