// The secret type as its memory sees it: every block it hands back to the allocator
// below it is all zeros, whatever happened to the text before (grown, shrunk, copied,
// moved, cleared), and a text given up as a std::string is zeroed too.

#include "common/secret.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// What the allocator below the wiping one is handed back: how many blocks, and how many
// of them still held a non-zero byte.
struct TReturnedBlocks {
  static inline int Count = 0;
  static inline int Dirty = 0;
  static void Reset() { Count = Dirty = 0; }
};

template <class T>
struct TObservingAllocator {
  using value_type = T;
  TObservingAllocator() = default;
  template <class U>
  TObservingAllocator(const TObservingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    ++TReturnedBlocks::Count;
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n * sizeof(T); ++i) {
      if (bytes[i] != 0) {
        ++TReturnedBlocks::Dirty;
        break;
      }
    }
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const TObservingAllocator&, const TObservingAllocator&) { return true; }
};

using TObservedSecret = TBasicSecret<TWipingAllocator<char, TObservingAllocator<char>>>;

const std::string kShort = "123456";  // would fit in a std::string itself
const std::string kLong = "a funds password far longer than any inline buffer";

// The observer sees what a plain buffer leaves behind, so a clean result means something.
TEST(Secret, TheObserverSeesABufferThatIsNotWiped) {
  TReturnedBlocks::Reset();
  { std::vector<char, TObservingAllocator<char>> plain(kShort.begin(), kShort.end()); }
  EXPECT_EQ(TReturnedBlocks::Count, 1);
  EXPECT_EQ(TReturnedBlocks::Dirty, 1);
}

TEST(Secret, EveryBufferIsZeroedBeforeItIsGivenBack) {
  struct TCase {
    const char* Name;
    std::function<void()> Run;
    std::string Expected;  // the text of the secret the case reads at the end
  };
  std::string seen;
  const TCase cases[] = {
      {"a short text destroyed",
       [&] {
         TObservedSecret s = kShort;
         seen = s;
       },
       kShort},
      {"a long text destroyed",
       [&] {
         TObservedSecret s = kLong;
         seen = s;
       },
       kLong},
      {"grown from short to long",
       [&] {
         TObservedSecret s = kShort;
         s = kLong;
         seen = s;
       },
       kLong},
      {"shrunk from long to short",
       [&] {
         TObservedSecret s = kLong;
         s = kShort;
         seen = s;
       },
       kShort},
      {"assigned its own text",
       [&] {
         TObservedSecret s = kLong;
         s = s.View();
         seen = s;
       },
       kLong},
      {"copied, both destroyed",
       [&] {
         const TObservedSecret s = kLong;
         TObservedSecret copy = s;
         copy = s;
         seen = copy;
       },
       kLong},
      {"moved, both destroyed",
       [&] {
         TObservedSecret s = kLong;
         TObservedSecret moved = std::move(s);
         TObservedSecret other = kShort;
         other = std::move(moved);
         seen = other;
       },
       kLong},
      {"cleared",
       [&] {
         TObservedSecret s = kLong;
         s.clear();
         seen = s;
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TReturnedBlocks::Reset();
    seen.clear();
    c.Run();
    EXPECT_EQ(seen, c.Expected);
    EXPECT_GE(TReturnedBlocks::Count, 1);
    EXPECT_EQ(TReturnedBlocks::Dirty, 0);
  }
}

TEST(Secret, ClearZeroesTheTextAtOnce) {
  TSecret s = kLong;
  const char* bytes = s.c_str();
  s.clear();
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s, "");
  // The buffer is still the secret's: nothing of the text is left in it.
  for (std::size_t i = 0; i < kLong.size(); ++i) EXPECT_EQ(bytes[i], '\0') << i;
}

TEST(Secret, AStringGivenUpIsZeroed) {
  for (const std::string& text : {kShort, kLong}) {
    std::string given = text;
    const char* bytes = given.data();
    TSecret s(std::move(given));
    EXPECT_EQ(s, text);
    EXPECT_TRUE(given.empty());
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(bytes[i], '\0') << i;

    std::string assigned = text;
    const char* assignedBytes = assigned.data();
    TSecret t;
    t = std::move(assigned);
    EXPECT_EQ(t, text);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(assignedBytes[i], '\0') << i;
  }
}

// Fields that were strings keep reading and assigning like strings.
TEST(Secret, ReadsAndAssignsLikeAString) {
  TSecret s;
  EXPECT_TRUE(s.empty());
  EXPECT_STREQ(s.c_str(), "");
  s = std::string("654321");
  EXPECT_EQ(s, "654321");
  EXPECT_EQ(s.size(), 6u);
  const std::string copy = s;
  EXPECT_EQ(copy, "654321");
  const std::string_view view = s;
  EXPECT_EQ(view, "654321");
  EXPECT_STREQ(s.c_str(), "654321");
  const TSecret other = "654321";
  EXPECT_TRUE(s == other);
  EXPECT_FALSE(s == "123456");
}

}  // namespace
}  // namespace vantrel
