#pragma once

// Passwords in memory. A TSecret holds its text in a buffer of its own (never in the
// object itself, as a short std::string would) that is zeroed before it is given back:
// when the secret is destroyed, assigned or moved from, and when it grows; clear()
// zeroes the text at once. It takes and gives text as std::string_view or std::string,
// so fields that hold a password read and assign like strings. A std::string made from
// it is an ordinary string again: keep such copies short-lived.

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

// Sets n bytes to zero in a way the compiler may not drop as a store nobody reads.
void WipeBytes(void* data, std::size_t n) noexcept;

// Zeroes every byte a string holds, its spare capacity included, and empties it.
void WipeString(std::string& text) noexcept;

// An allocator that zeroes each block before it hands it back to `Base`.
template <class T, class Base = std::allocator<T>>
class TWipingAllocator : public Base {
 public:
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TWipingAllocator<U, typename std::allocator_traits<Base>::template rebind_alloc<U>>;
  };

  TWipingAllocator() = default;
  template <class U, class B>
  TWipingAllocator(const TWipingAllocator<U, B>& other) noexcept : Base(static_cast<const B&>(other)) {}

  T* allocate(std::size_t n) { return std::allocator_traits<Base>::allocate(static_cast<Base&>(*this), n); }
  void deallocate(T* p, std::size_t n) noexcept {
    WipeBytes(p, n * sizeof(T));
    std::allocator_traits<Base>::deallocate(static_cast<Base&>(*this), p, n);
  }

  friend bool operator==(const TWipingAllocator& a, const TWipingAllocator& b) noexcept {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

template <class Allocator = TWipingAllocator<char>>
class TBasicSecret {
 public:
  TBasicSecret() = default;
  TBasicSecret(std::string_view text) { Assign(text); }
  TBasicSecret(const char* text) { Assign(text); }
  TBasicSecret(const std::string& text) { Assign(text); }
  // The string given up is zeroed as well.
  TBasicSecret(std::string&& text) {
    Assign(text);
    WipeString(text);
  }
  TBasicSecret(const TBasicSecret& other) { Assign(other.View()); }
  TBasicSecret(TBasicSecret&& other) noexcept : bytes_(std::move(other.bytes_)) { other.clear(); }
  ~TBasicSecret() { clear(); }

  TBasicSecret& operator=(const TBasicSecret& other) {
    Assign(other.View());
    return *this;
  }
  TBasicSecret& operator=(TBasicSecret&& other) noexcept {
    if (this != &other) {
      clear();
      bytes_.swap(other.bytes_);
    }
    return *this;
  }
  TBasicSecret& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  TBasicSecret& operator=(const char* text) {
    Assign(text);
    return *this;
  }
  TBasicSecret& operator=(const std::string& text) {
    Assign(text);
    return *this;
  }
  TBasicSecret& operator=(std::string&& text) {
    Assign(text);
    WipeString(text);
    return *this;
  }

  std::string_view View() const noexcept {
    return bytes_.empty() ? std::string_view() : std::string_view(bytes_.data(), bytes_.size() - 1);
  }
  operator std::string_view() const noexcept { return View(); }
  operator std::string() const { return std::string(View()); }

  bool empty() const noexcept { return bytes_.size() <= 1; }
  std::size_t size() const noexcept { return View().size(); }
  std::size_t length() const noexcept { return size(); }
  const char* data() const noexcept { return c_str(); }
  const char* c_str() const noexcept { return bytes_.empty() ? "" : bytes_.data(); }

  // Zeroes the text; the secret is empty afterwards.
  void clear() noexcept {
    WipeBytes(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

  friend bool operator==(const TBasicSecret& a, const TBasicSecret& b) noexcept {
    return a.View() == b.View();
  }
  friend bool operator==(const TBasicSecret& a, std::string_view b) noexcept { return a.View() == b; }
  friend bool operator==(const TBasicSecret& a, const char* b) noexcept { return a.View() == b; }
  friend bool operator==(const TBasicSecret& a, const std::string& b) noexcept { return a.View() == b; }
  // Never the text itself, so that a secret written to a log or a test's output shows nothing.
  friend std::ostream& operator<<(std::ostream& out, const TBasicSecret& secret) {
    return out << (secret.empty() ? "(empty)" : "(secret)");
  }

 private:
  // Into a new buffer (the text may lie in the old one); the old one is zeroed as it goes.
  void Assign(std::string_view text) {
    std::vector<char, Allocator> fresh;
    if (!text.empty()) {
      fresh.reserve(text.size() + 1);
      fresh.assign(text.begin(), text.end());
      fresh.push_back('\0');
    }
    clear();
    bytes_.swap(fresh);
  }

  std::vector<char, Allocator> bytes_;  // the text and a closing NUL; empty when the text is
};

using TSecret = TBasicSecret<>;

}  // namespace vantrel
