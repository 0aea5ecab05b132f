#!/usr/bin/env bash
# Builds the release zip:
#   make_package.sh ZIP CMAKE STRIP DLL CLI SIMULATOR BANK_INI GUIDE
# The zip holds one folder named as the zip: Vantrel.dll, the sample Bank.ini byte for byte
# (GBK, CR LF), vantrel.exe and vantrel-middleware.exe (symbols stripped), the deployer's
# guide 部署说明.txt (UTF-8 with a byte order mark and CR LF, as Notepad wants it) and
# SHA256SUMS.txt, the SHA-256 of every other file as sha256sum writes it (lines ended by CR LF). CMake writes the
# zip: it stores the names as UTF-8 with the zip's UTF-8 flag (Info-ZIP's zip 3.0 sets no
# flag), so unpackers show the guide's Chinese name.
set -euo pipefail

if [ $# -ne 8 ]; then
  echo "usage: make_package.sh ZIP CMAKE STRIP DLL CLI SIMULATOR BANK_INI GUIDE" >&2
  exit 2
fi
zip_path="$1" cmake="$2" strip="$3" dll="$4" cli="$5" sim="$6" ini="$7" guide="$8"
name="$(basename "$zip_path" .zip)"
guide_name="部署说明.txt"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
dir="$work/$name"
mkdir -p "$dir" "$(dirname "$zip_path")"

cp "$dll" "$dir/Vantrel.dll"
cp "$cli" "$dir/vantrel.exe"
cp "$sim" "$dir/vantrel-middleware.exe"
# The export table and relocations are not symbols: the DLL keeps both.
"$strip" --strip-all "$dir/Vantrel.dll" "$dir/vantrel.exe" "$dir/vantrel-middleware.exe"
cp "$ini" "$dir/Bank.ini"
{
  printf '\xEF\xBB\xBF'
  sed -e 's/\r$//' -e 's/$/\r/' "$guide"
} >"$dir/$guide_name"

files=(Vantrel.dll Bank.ini vantrel.exe vantrel-middleware.exe "$guide_name")
# CR LF, for Notepad; sha256sum -c reads it all the same.
(cd "$dir" && sha256sum -- "${files[@]}" | sed 's/$/\r/' >SHA256SUMS.txt)

# Fixed times when the build asks for reproducible output.
mtime=()
[ -n "${SOURCE_DATE_EPOCH:-}" ] && mtime=("--mtime=@$SOURCE_DATE_EPOCH")
tmp_zip="$zip_path.tmp.zip"
rm -f "$tmp_zip"
# The names reach the archive as UTF-8 only under a UTF-8 locale.
(cd "$work" && LC_ALL=C.UTF-8 "$cmake" -E tar cf "$tmp_zip" --format=zip "${mtime[@]}" \
  "${files[@]/#/$name/}" "$name/SHA256SUMS.txt")
mv -f "$tmp_zip" "$zip_path"
