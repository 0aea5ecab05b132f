#pragma once

// A list of equally sized pictures (16 x 16 icons by default) that buttons, tool bars
// and menus refer to by index. A picture is Width x Height pixels, 0xAARRGGBB, rows
// from the top; an empty picture is transparent.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/component.h"

namespace vantrel {

class TImageList : public TComponent {
 public:
  TImageList(TForm& owner, std::string name);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Clears the pictures.
  void SetSize(int width, int height);

  int Count() const { return static_cast<int>(images_.size()); }
  // Returns the new picture's index; a picture of the wrong size is refused (-1).
  int Add(std::vector<std::uint32_t> pixels);
  // Transparent pictures up to `count` in all.
  void Reserve(int count);
  // Puts a picture at an existing index; false (nothing changes) for a wrong size or
  // index.
  bool Replace(int index, std::vector<std::uint32_t> pixels);
  // Empty when there is no such picture.
  const std::vector<std::uint32_t>& Pixels(int index) const;
  // Bumped by every change, so backends know to rebuild their copy.
  int Revision() const { return revision_; }

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<std::vector<std::uint32_t>> images_;
  int revision_ = 0;
};

}  // namespace vantrel
