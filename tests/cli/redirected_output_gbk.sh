#!/bin/bash
# The Windows programs under Wine with their output in files: what a Chinese message
# becomes there is GBK (code page 936), never UTF-8.
#
#   redirected_output_gbk.sh VANTREL_EXE MIDDLEWARE_EXE SAMPLE_BANK_INI WORK_DIR
set -u
cli="$1" sim="$2" ini="$3" work="$4"
rm -rf "$work"
mkdir -p "$work/home"
cp "$ini" "$work/home/Bank.ini"
failures=0

# Each case: program, the stream to read, the text it must hold, its arguments.
check() {
  local program="$1" stream="$2" text="$3"
  shift 3
  wine "$program" "$@" >"$work/out" 2>"$work/err" </dev/null
  local file="$work/$stream" gbk utf8
  gbk="$(printf '%s' "$text" | iconv -f UTF-8 -t GBK)"
  utf8="$text"
  if ! LC_ALL=C grep -qF "$gbk" "$file"; then
    echo "FAIL: $(basename "$program") $* wrote no \"$text\" in GBK to std$stream:" >&2
    od -c "$file" | head -20 >&2
    failures=$((failures + 1))
  elif LC_ALL=C grep -qF "$utf8" "$file"; then
    echo "FAIL: $(basename "$program") $* wrote \"$text\" in UTF-8 to std$stream" >&2
    failures=$((failures + 1))
  fi
}

check "$cli" out "用法：vantrel" --help
check "$cli" out "命令：" --help
check "$cli" err "未知的命令：nosuchcommand" nosuchcommand
check "$cli" out "客户端出入金" --home "$work/home" config get LabelCaption frmVantrel
check "$sim" out "资金中间件模拟器" --help
check "$sim" err "未知的选项：--no-such-option" --no-such-option

# Every line of a redirected output ends in CR LF (Notepad before Windows 10 shows an
# LF-only file as one line).
crlf() {
  local program="$1" stream="$2"
  shift 2
  wine "$program" "$@" >"$work/out" 2>"$work/err" </dev/null
  local file="$work/$stream" lines crlfs
  lines="$(tr -d '\r' <"$file" | wc -l)"
  crlfs="$(grep -c $'\r$' "$file")"
  if [ "$lines" -eq 0 ] || [ "$lines" != "$crlfs" ] || grep -q $'\r\r' "$file"; then
    echo "FAIL: $(basename "$program") $* std$stream: $lines lines, $crlfs end in CR LF" >&2
    failures=$((failures + 1))
  fi
}
crlf "$cli" out --help
crlf "$cli" err nosuchcommand
crlf "$cli" out --home "$work/home" requests
crlf "$sim" out --print-scenario
crlf "$sim" out --help
[ "$failures" -eq 0 ]
