#pragma once

// One counted reference to a COM object, released when the holder goes.

#include <unknwn.h>

#include <utility>

namespace vantrel {

template <typename T>
class TComRef {
 public:
  TComRef() = default;
  // Takes over one reference the caller already holds (a fresh object, an out parameter).
  explicit TComRef(T* adopted) : p_(adopted) {}
  TComRef(const TComRef& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  TComRef(TComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  TComRef& operator=(TComRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~TComRef() { Reset(); }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For an out parameter that hands over a reference; drops what was held.
  void** Put() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  // Another interface of the same object; empty when it has none.
  template <typename U>
  TComRef<U> As(REFIID iid) const {
    TComRef<U> out;
    if (p_) p_->QueryInterface(iid, out.Put());
    return out;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace vantrel
