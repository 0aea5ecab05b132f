#pragma once

// Sorting rows by 64-bit keys, for the record set's indexes: a stable radix sort, one
// pass per key byte from the lowest, skipping the bytes on which all keys agree (keys
// that share a prefix, or numbers in a narrow range, cost only the passes over the bytes
// that differ). Equal keys keep the order they came in.

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel {

struct TKeyedRow {
  std::uint64_t Key = 0;
  std::uint32_t Row = 0;
};

// `scratch` is working memory, reused from call to call.
void SortByKey(std::span<TKeyedRow> rows, std::vector<TKeyedRow>& scratch);

}  // namespace vantrel
