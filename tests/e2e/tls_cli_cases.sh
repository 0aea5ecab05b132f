#!/bin/bash
# The Windows vantrel.exe under Wine (Schannel) against the TLS simulator that
# with_tls_middleware.sh started, one Bank.ini per case:
#
#   with_tls_middleware.sh SIM WORK tls_cli_cases.sh EMULATOR VANTREL.EXE WORK
#
# (the wrapper appends --tls-port PORT --tls-pin PIN --tls-log FILE). The right pin logs
# in; a wrong pin, and a certificate no root of the system's store vouches for (without a
# pin), are refused with their reasons and the simulator answers no request for them.
set -u
emulator="$1" cli="$2" work="$3"
shift 3
port="" pin="" simlog=""
while [ $# -gt 1 ]; do
  case "$1" in
    --tls-port) port="$2" ;;
    --tls-pin) pin="$2" ;;
    --tls-log) simlog="$2" ;;
  esac
  shift 2
done
[ -n "$port" ] && [ -n "$pin" ] && [ -n "$simlog" ] || { echo "tls_cli_cases: run through with_tls_middleware.sh" >&2; exit 2; }
failed=0

# NAME PIN EXPECTED: a login with [system] UseTls=1 and TlsPin=PIN; EXPECTED is "ok" or
# a part of the message it must fail with.
run_case() {
  local name="$1" casepin="$2" expected="$3" dir="$work/$1"
  mkdir -p "$dir"
  printf '[system]\r\nHost=127.0.0.1\r\nPort=%s\r\nUseTls=1\r\nTlsPin=%s\r\n' "$port" "$casepin" >"$dir/Bank.ini"
  local before
  before="$(grep -c -- ' -> ' "$simlog")"
  echo "login A001 123456" | "$emulator" "$cli" --home "$dir" --format json session >"$dir/out.txt" 2>"$dir/err.txt"
  local status=$?
  # The console output is GBK or UTF-8: the reason is looked for in both readings.
  local out
  out="$(cat "$dir/out.txt"; iconv -f GBK -t UTF-8 "$dir/out.txt" 2>/dev/null)"
  local after
  after="$(grep -c -- ' -> ' "$simlog")"
  if [ "$expected" = ok ]; then
    if [ "$status" -ne 0 ] || [ "$after" -ne $((before + 1)) ]; then
      echo "FAILED $name: exit $status, requests served $((after - before)); $out" >&2
      failed=1
      return
    fi
  elif [ "$status" -ne 1 ] || ! grep -qF -- "$expected" <<<"$out" || [ "$after" -ne "$before" ]; then
    echo "FAILED $name: exit $status, requests served $((after - before)), expected \"$expected\"; $out" >&2
    failed=1
    return
  fi
  echo "passed $name"
}

run_case right-pin "$pin" ok
run_case wrong-pin "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=" "证书公钥与 TlsPin 不符（服务器的公钥指纹为 $pin）"
run_case untrusted "" "服务器证书不受信任"
echo "simulator: $(grep -m1 'TLS 会话' "$simlog")"
exit "$failed"
