#!/usr/bin/env bash
# Builds the optimised native preset (native-release: the benchmarks measure optimised
# code, the test presets are debug builds) and runs every benchmark program, then prints
# each goal beside its measured value. Arguments go to every program (default: three
# repetitions, of which each goal takes the fastest, since other work on the machine only
# ever slows a run down). Nothing here is a test: a missed goal does not fail the run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESET="${VANTREL_BENCH_PRESET:-native-release}"
JOBS="${VANTREL_JOBS:-$(nproc)}"
PROGRAMS=(reply_decode_bench db_grid_bench record_set_bench round_trip_bench host_check_bench text_bench grid_export_bench cli_output_bench settings_bench)

[ $# -gt 0 ] || set -- --benchmark_repetitions=3
cd "$ROOT"
echo "== building $PRESET" >&2
cmake --preset "$PRESET" >/dev/null
cmake --build --preset "$PRESET" -j"$JOBS" --target "${PROGRAMS[@]}" >/dev/null

BIN="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$ROOT/build/$PRESET/CMakeCache.txt" 2>/dev/null)"
BIN="${BIN:-$ROOT/build/$PRESET}/bench"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT

for program in "${PROGRAMS[@]}"; do
  echo "== $program" >&2
  "$BIN/$program" "$@" | tee "$OUT/$program.txt"
done

echo
echo "Goals, measured in this run ($(nproc) cores, $(date '+%Y-%m-%d %H:%M')):"
printf '| %-18s | %-64s | %-13s | %-10s | %-7s |\n' "Benchmark" "Measure" "Measured" "Goal" "Result"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..20})" "$(printf -- '-%.0s' {1..66})" \
  "$(printf -- '-%.0s' {1..15})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..9})"
for program in "${PROGRAMS[@]}"; do
  { grep '^GOAL |' "$OUT/$program.txt" || true; } | while IFS='|' read -r _ what measured goal result; do
    trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
    printf '| %-18s | %-64s | %-13s | %-10s | %-7s |\n' "$program" "$(trim "$what")" "$(trim "$measured")" \
      "$(trim "$goal")" "$(trim "$result")"
  done
done
