#include "ui/image_list.h"

#include <algorithm>

namespace vantrel {

TImageList::TImageList(TForm& owner, std::string name) : TComponent(&owner, std::move(name)) {}

void TImageList::SetSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  images_.clear();
  ++revision_;
}

int TImageList::Add(std::vector<std::uint32_t> pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return -1;
  images_.push_back(std::move(pixels));
  ++revision_;
  return Count() - 1;
}

void TImageList::Reserve(int count) {
  if (count <= Count()) return;
  images_.resize(count);
  ++revision_;
}

bool TImageList::Replace(int index, std::vector<std::uint32_t> pixels) {
  if (index < 0 || index >= Count()) return false;
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return false;
  images_[index] = std::move(pixels);
  ++revision_;
  return true;
}

const std::vector<std::uint32_t>& TImageList::Pixels(int index) const {
  static const std::vector<std::uint32_t> kNone;
  if (index < 0 || index >= Count()) return kNone;
  return images_[index];
}

}  // namespace vantrel
