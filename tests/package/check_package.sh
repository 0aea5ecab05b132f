#!/bin/bash
# Checks the release zip as a deployer receives it:
#
#   check_package.sh ZIP SAMPLE_BANK_INI OBJDUMP WORK_DIR
#
# Its file list, the checksums, the sample Bank.ini byte for byte, the guide's form, that
# the programs and the DLL import only system DLLs; then, unpacked, the packaged simulator
# and the packaged vantrel.exe under Wine: a login and a query through the Bank.ini beside
# the program (its port set to the simulator's), and the server check.
set -u
zip="$1" sample_ini="$2" objdump="$3" work="$4"
name="$(basename "$zip" .zip)"
guide="部署说明.txt"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[ -f "$zip" ] || { echo "FAIL: no package at $zip" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

# The file list, exactly.
expected="$(printf '%s\n' "$name/Bank.ini" "$name/SHA256SUMS.txt" "$name/Vantrel.dll" \
  "$name/vantrel-middleware.exe" "$name/vantrel.exe" "$name/$guide" | LC_ALL=C sort)"
actual="$(unzip -Z1 "$zip" | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "the zip holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"

# Names beyond ASCII stored as UTF-8 with the UTF-8 flag (bit 11), so that unpackers show
# the guide's name.
python3 - "$zip" <<'PY' || fail "a name in the zip is not flagged as UTF-8"
import sys, zipfile
bad = [i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist() if not i.filename.isascii() and not i.flag_bits & 0x800]
print("\n".join(bad), file=sys.stderr)
sys.exit(1 if bad else 0)
PY

unzip -q "$zip" -d "$work" || { echo "FAIL: unzip" >&2; exit 1; }
dir="$work/$name"
[ -d "$dir" ] || { echo "FAIL: no folder $name in the zip" >&2; exit 1; }

# The checksums: one line per other file, each one right.
sums="$(cd "$dir" && sed -e 's/^[0-9a-f]\{64\}  //' -e 's/\r$//' SHA256SUMS.txt | LC_ALL=C sort)"
others="$(cd "$dir" && ls -1 | grep -vx SHA256SUMS.txt | LC_ALL=C sort)"
[ "$sums" = "$others" ] || fail "SHA256SUMS.txt lists"$'\n'"$sums"$'\n'"instead of"$'\n'"$others"
(cd "$dir" && sha256sum --quiet --strict -c SHA256SUMS.txt) || fail "a checksum does not match"
[ "$(tr -d '\r' <"$dir/SHA256SUMS.txt" | wc -l)" = "$(grep -c $'\r$' "$dir/SHA256SUMS.txt")" ] ||
  fail "a line of SHA256SUMS.txt lacks CR LF"

cmp -s "$dir/Bank.ini" "$sample_ini" || fail "Bank.ini is not the sample config/Bank.ini"

# The guide: UTF-8 with a byte order mark, every line ended by CR LF.
[ "$(head -c 3 "$dir/$guide" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "the guide has no byte order mark"
iconv -f UTF-8 -t UTF-8 "$dir/$guide" >/dev/null 2>&1 || fail "the guide is not UTF-8"
[ "$(tr -d '\r' <"$dir/$guide" | wc -l)" = "$(grep -c $'\r$' "$dir/$guide")" ] || fail "a line of the guide lacks CR LF"
grep -q "Bank.ini" "$dir/$guide" || fail "the guide does not speak of Bank.ini"

# Only system DLLs, so the programs run on a bare Windows; the DLL keeps its exports.
system_dlls='^(kernel32|user32|gdi32|advapi32|comctl32|comdlg32|crypt32|imm32|msimg32|msvcrt|ole32|oleaut32|secur32|shell32|shlwapi|ws2_32|winmm|version)\.dll$'
for f in Vantrel.dll vantrel.exe vantrel-middleware.exe; do
  imports="$(LC_ALL=C "$objdump" -p "$dir/$f" | sed -n 's/^[[:space:]]*DLL Name: //p')"
  [ -n "$imports" ] || fail "$f: no import table read"
  for dll in $imports; do
    echo "$dll" | tr 'A-Z' 'a-z' | grep -qE "$system_dlls" || fail "$f imports $dll"
  done
done
exports="$(LC_ALL=C "$objdump" -p "$dir/Vantrel.dll" | sed -n '/Ordinal\/Name Pointer/,/^$/ s/^[[:space:]]*\[ *[0-9]*\] //p' | LC_ALL=C sort | tr '\n' ' ')"
[ "$exports" = "OpenVantrel OpenVantrelEx SetVantrelVerify " ] || fail "Vantrel.dll exports: $exports"

# The packaged programs under Wine, from the unpacked folder.
sim_pid=""
trap '[ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }' EXIT
wine "$dir/vantrel-middleware.exe" --port 0 >"$work/simulator.out" 2>"$work/simulator.log" </dev/null &
sim_pid=$!
port=""
for _ in $(seq 200); do
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)\r\{0,1\}$/\1/p' "$work/simulator.out")"
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "FAIL: the packaged simulator did not start" >&2
  cat "$work/simulator.out" "$work/simulator.log" >&2
  exit 1
fi
# Bank.ini stays GBK with CR LF: only the digits of the two ports change.
LC_ALL=C sed -i -e "/^\[system\]/,/^\[/ s/^Port=[0-9]*/Port=$port/" \
  -e "/^\[MoneyServer1\]/,/^\[/ s/^Port=[0-9]*/Port=$port/" "$dir/Bank.ini"

# No --home: the program reads the Bank.ini beside it, as the DLL does.
printf 'login A001 123456\nrequest TQueryMarketMoney CustTradeID=A001 CustMoneyPwd=123456\n' >"$work/session.txt"
(cd "$work" && wine "$dir/vantrel.exe" --format json session <session.txt >session.out 2>session.err)
status=$?
session="$(iconv -f GBK -t UTF-8 "$work/session.out" 2>&1)"
if [ "$status" -ne 0 ] || [ "$(grep -c '"ok":true' <<<"$session")" -ne 2 ] || ! grep -q '登录成功' <<<"$session"; then
  fail "the session through the packaged vantrel.exe (exit $status):"$'\n'"$session"$'\n'"$(iconv -f GBK -t UTF-8 "$work/session.err")"
fi
grep -q "#1 90001 A001 -> 00000" "$work/simulator.log" || fail "the simulator saw no login:"$'\n'"$(iconv -f GBK -t UTF-8 "$work/simulator.log")"
ls "$dir"/logs/A001*.mlog >/dev/null 2>&1 || fail "no transfer log of A001 in the logs folder beside the program"

(cd "$work" && wine "$dir/vantrel.exe" probe --timeout 2 >probe.out 2>probe.err </dev/null)
status=$?
[ "$status" -eq 0 ] || fail "probe (exit $status):"$'\n'"$(iconv -f GBK -t UTF-8 "$work/probe.out" "$work/probe.err")"

[ "$failures" -eq 0 ] || exit 1
echo "package $name: file list, checksums, imports and a session under Wine are right"
