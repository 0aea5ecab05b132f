#include "common/key_sort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace vantrel {

namespace {

// Below this many rows a comparison sort is faster than eight counting passes.
constexpr std::size_t kRadixFloor = 256;

}  // namespace

void SortByKey(std::span<TKeyedRow> rows, std::vector<TKeyedRow>& scratch) {
  const std::size_t n = rows.size();
  if (n < 2) return;
  if (n < kRadixFloor) {
    // The rows come in ascending order within equal keys, so ordering by (key, row) is stable.
    std::sort(rows.begin(), rows.end(), [](const TKeyedRow& a, const TKeyedRow& b) {
      return a.Key != b.Key ? a.Key < b.Key : a.Row < b.Row;
    });
    return;
  }
  // One counting pass for all eight bytes.
  std::array<std::array<std::size_t, 256>, 8> counts{};
  for (const TKeyedRow& r : rows)
    for (unsigned b = 0; b < 8; ++b) ++counts[b][(r.Key >> (8 * b)) & 0xFF];
  if (scratch.size() < n) scratch.resize(n);
  TKeyedRow* from = rows.data();
  TKeyedRow* to = scratch.data();
  for (unsigned b = 0; b < 8; ++b) {
    std::array<std::size_t, 256>& count = counts[b];
    if (count[(from[0].Key >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
    std::size_t sum = 0;
    for (std::size_t& c : count) sum += std::exchange(c, sum);
    for (std::size_t i = 0; i < n; ++i) {
      const TKeyedRow r = from[i];
      to[count[(r.Key >> (8 * b)) & 0xFF]++] = r;
    }
    std::swap(from, to);
  }
  if (from != rows.data()) std::copy(from, from + n, rows.data());
}

}  // namespace vantrel
