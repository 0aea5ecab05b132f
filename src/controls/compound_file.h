#pragma once

// A compound file (version 3, 512-byte sectors) holding one stream at the root, as Excel
// 97-2003 workbooks are stored: header, FAT (with DIFAT sectors when the FAT outgrows the
// header's 109 entries), one directory sector and the stream's sectors.
//
// There is no mini stream: a stream shorter than the 4096-byte cut-off is padded with
// zeros to that size, so it lives in ordinary sectors. The formats stored this way (BIFF)
// end with their own end record, and readers ignore what follows it.

#include <string>
#include <string_view>

namespace vantrel {

inline constexpr std::size_t CompoundSectorSize = 512;
inline constexpr std::size_t CompoundMiniStreamCutoff = 4096;

// The whole file. `streamName` is at most 31 UTF-16 units (ASCII here). Throws
// std::length_error for a stream the version-3 format cannot hold (over 4 GB).
std::string BuildCompoundFile(std::string_view streamName, std::string_view stream);

}  // namespace vantrel
