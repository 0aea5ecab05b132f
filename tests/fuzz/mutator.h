#pragma once

// The mutations of the fuzz driver: small changes to corpus entries of the kinds that
// break parsers of outside input (flipped bits, separators and bounds bytes, lost or
// doubled pieces, spliced entries, numbers out of range). Deterministic for a seed, so
// that a run can be repeated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::fuzz {

// splitmix64: small, fast and the same on every platform and library.
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // 0 .. bound-1; 0 when bound is 0.
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

class TMutator {
 public:
  // `pool` holds the corpus entries (not empty); a mutant never grows beyond maxSize.
  TMutator(std::uint64_t seed, const std::vector<std::string>& pool, std::size_t maxSize);

  // A new input: a pool entry (or a recent mutant) with one to four mutations stacked.
  std::string Next();

 private:
  void MutateOnce(std::string& data);
  void FlipBit(std::string& data);
  void SetInterestingByte(std::string& data);
  void SetRandomByte(std::string& data);
  void InsertBytes(std::string& data);
  void DeleteRange(std::string& data);
  void Splice(std::string& data);
  void InsertChunkOfOther(std::string& data);
  void RepeatChunk(std::string& data);
  void TweakNumber(std::string& data);
  void TweakByteValue(std::string& data);
  const std::string& Other();

  TRandom random_;
  const std::vector<std::string>& pool_;
  std::size_t maxSize_;
  // Mutants are sometimes mutated again, so that changes accumulate.
  std::vector<std::string> recent_;
  std::size_t recentNext_ = 0;
};

}  // namespace vantrel::fuzz
