#include "ui/font.h"

#include <cstdlib>

namespace vantrel {

int TFont::Size() const {
  // Height in pixels at 96 DPI to points: 72 points per 96 pixels, rounded.
  const int pixels = std::abs(Height);
  return (pixels * 72 + 48) / 96;
}

void TFont::SetSize(int points) { Height = -((points * 96 + 36) / 72); }

}  // namespace vantrel
