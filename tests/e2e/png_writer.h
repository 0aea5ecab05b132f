#pragma once

// A minimal PNG writer for screenshots: 8-bit RGB, no compression (stored deflate
// blocks), so it needs no library.

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::e2e {

// `rgb` holds width * height pixels, rows top to bottom, 3 bytes each.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace vantrel::e2e
