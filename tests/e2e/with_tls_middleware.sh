#!/bin/bash
# Runs a command with the native middleware simulator serving TLS on a free local port
# with a certificate made here, and stops the simulator afterwards:
#
#   with_tls_middleware.sh SIMULATOR WORK_DIR COMMAND ARGS...
#
# The command gets "--tls-port PORT --tls-pin PIN --tls-log FILE" appended: the pin is
# computed from the certificate with openssl as the deployer's guide says, and FILE is
# the simulator's log of its sessions and requests.
set -u
sim="$1"
work="$2"
shift 2
command -v openssl >/dev/null || { echo "with_tls_middleware: openssl is not installed" >&2; exit 1; }
[ -x "$sim" ] || { echo "with_tls_middleware: no native simulator at $sim (build the native-asan preset first)" >&2; exit 1; }
mkdir -p "$work"
cert="$work/middleware-cert.pem" key="$work/middleware-key.pem" log="$work/middleware.log" out="$work/middleware.out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 -subj /CN=localhost \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout "$key" -out "$cert" 2>/dev/null ||
  { echo "with_tls_middleware: openssl could not make the certificate" >&2; exit 1; }
pin="sha256//$(openssl x509 -in "$cert" -pubkey -noout | openssl pkey -pubin -outform der |
  openssl dgst -sha256 -binary | openssl enc -base64)"
sim_pid=""
trap '[ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }' EXIT
: >"$log"
"$sim" --port 0 --tls-cert "$cert" --tls-key "$key" >"$out" 2>"$log" </dev/null &
sim_pid=$!
for _ in $(seq 100); do
  port="$(sed -n 's/^listening on [0-9.]*:\([0-9]*\).*/\1/p' "$out")"
  if [ -n "$port" ]; then
    "$@" --tls-port "$port" --tls-pin "$pin" --tls-log "$log"
    exit $?
  fi
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
echo "with_tls_middleware: the simulator did not start: $(cat "$log")" >&2
exit 1
