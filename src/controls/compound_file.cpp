/*
 * Lays out the whole file in one string. The sector counts are settled first, a zero-filled buffer
 * of the final size is made, and each part is then written into it at a computed offset. After the
 * header come the FAT sectors, the DIFAT sectors, one directory sector and the stream, so every
 * start is the sum of the counts before it. Bytes that no step writes stay zero, and the padding
 * of a short stream relies on that.
 */
#include "controls/compound_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vantrel {
namespace {

constexpr std::uint32_t FreeSect = 0xFFFFFFFF;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FatSect = 0xFFFFFFFD;
constexpr std::uint32_t DifSect = 0xFFFFFFFC;
constexpr std::uint32_t NoStream = 0xFFFFFFFF;
constexpr std::size_t EntriesPerSector = CompoundSectorSize / 4;  // 128
constexpr std::size_t HeaderDifatEntries = 109;

// Both writers overwrite bytes of a string that already has its full size, low byte first whatever
// the host's own order. The caller must keep the offset plus the width inside the buffer.
void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::size_t CeilDiv(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// One 128-byte directory entry.
void PutEntry(std::string& out, std::size_t at, std::string_view name, std::uint8_t type, std::uint32_t child,
              std::uint32_t start, std::uint32_t size) {
  // Each name byte becomes one UTF-16 unit, which is right only for ASCII. The terminating zero
  // unit is already in the buffer.
  for (std::size_t i = 0; i < name.size(); ++i) Put16(out, at + 2 * i, static_cast<unsigned char>(name[i]));
  // The length is in bytes and counts the terminator: "Root Entry" gives 2 * (10 + 1) = 22.
  Put16(out, at + 0x40, static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
  out[at + 0x42] = static_cast<char>(type);
  out[at + 0x43] = 1;  // black: a tree of one node per level is a valid red-black tree
  Put32(out, at + 0x44, NoStream);
  Put32(out, at + 0x48, NoStream);
  Put32(out, at + 0x4C, child);
  Put32(out, at + 0x74, start);
  Put32(out, at + 0x78, size);
}

}  // namespace

std::string BuildCompoundFile(std::string_view streamName, std::string_view stream) {
  // 31 units and the terminator fill the 64-byte name field, so a longer name would run into the
  // length that follows it.
  if (streamName.empty() || streamName.size() > 31) throw std::invalid_argument("bad compound stream name");
  if (stream.size() > 0xFFFFFFFFu - CompoundSectorSize) throw std::length_error("stream too large");
  // The padded size is also the one recorded in the directory: 1000 bytes are declared as 4096 and
  // take 8 sectors.
  const std::size_t streamSize = std::max(stream.size(), CompoundMiniStreamCutoff);
  const std::size_t streamSectors = CeilDiv(streamSize, CompoundSectorSize);

  // The FAT covers itself, the DIFAT sectors, the directory and the stream.
  std::size_t fatSectors = 1;
  std::size_t difatSectors = 0;
  // The FAT also has entries for its own sectors, so its size is raised until it covers itself.
  // With 127 stream sectors the first total is 1 + 0 + 1 + 127 = 129, which needs 2 FAT sectors;
  // the next total, 130, still needs 2 and the loop ends.
  for (;;) {
    const std::size_t total = fatSectors + difatSectors + 1 + streamSectors;
    const std::size_t needFat = CeilDiv(total, EntriesPerSector);
    const std::size_t needDifat =
        needFat > HeaderDifatEntries ? CeilDiv(needFat - HeaderDifatEntries, EntriesPerSector - 1) : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  const std::size_t firstDifat = fatSectors;
  const std::size_t dirSector = fatSectors + difatSectors;
  const std::size_t firstStream = dirSector + 1;
  const std::size_t totalSectors = firstStream + streamSectors;

  std::string out((1 + totalSectors) * CompoundSectorSize, '\0');
  // Sector numbers start after the header, so sector 0 lies at offset 512.
  auto sectorAt = [](std::size_t sector) { return (sector + 1) * CompoundSectorSize; };

  // Header.
  static constexpr unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(Signature[i]);
  Put16(out, 0x18, 0x003E);  // minor version
  Put16(out, 0x1A, 0x0003);  // major version 3
  Put16(out, 0x1C, 0xFFFE);  // little-endian
  Put16(out, 0x1E, 9);       // 2^9 = 512-byte sectors
  Put16(out, 0x20, 6);       // 2^6 = 64-byte mini sectors
  Put32(out, 0x28, 0);       // directory sector count: always 0 in version 3
  Put32(out, 0x2C, static_cast<std::uint32_t>(fatSectors));
  Put32(out, 0x30, static_cast<std::uint32_t>(dirSector));
  Put32(out, 0x38, static_cast<std::uint32_t>(CompoundMiniStreamCutoff));
  Put32(out, 0x3C, EndOfChain);  // no mini FAT
  Put32(out, 0x40, 0);
  Put32(out, 0x44, difatSectors ? static_cast<std::uint32_t>(firstDifat) : EndOfChain);
  Put32(out, 0x48, static_cast<std::uint32_t>(difatSectors));
  for (std::size_t i = 0; i < HeaderDifatEntries; ++i)
    Put32(out, 0x4C + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(i) : FreeSect);

  // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
  for (std::size_t d = 0; d < difatSectors; ++d) {
    const std::size_t at = sectorAt(firstDifat + d);
    for (std::size_t k = 0; k < EntriesPerSector - 1; ++k) {
      // The header already lists FAT sectors 0 to 108, so the first slot here names FAT sector
      // 109.
      const std::size_t fat = HeaderDifatEntries + d * (EntriesPerSector - 1) + k;
      Put32(out, at + 4 * k, fat < fatSectors ? static_cast<std::uint32_t>(fat) : FreeSect);
    }
    Put32(out, at + CompoundSectorSize - 4,
          d + 1 < difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : EndOfChain);
  }

  // FAT.
  std::vector<std::uint32_t> fat(fatSectors * EntriesPerSector, FreeSect);
  for (std::size_t i = 0; i < fatSectors; ++i) fat[i] = FatSect;
  for (std::size_t i = 0; i < difatSectors; ++i) fat[firstDifat + i] = DifSect;
  fat[dirSector] = EndOfChain;
  for (std::size_t i = 0; i < streamSectors; ++i)
    fat[firstStream + i] =
        i + 1 < streamSectors ? static_cast<std::uint32_t>(firstStream + i + 1) : EndOfChain;
  // The FAT sectors lie side by side from sector 0, so the table is written as one run across
  // their borders.
  for (std::size_t i = 0; i < fat.size(); ++i) Put32(out, sectorAt(0) + 4 * i, fat[i]);

  // Directory: the root, the stream, two unused entries.
  const std::size_t dir = sectorAt(dirSector);
  // Child 1 is the index of the stream's entry. The root has no data of its own because there is
  // no mini stream.
  PutEntry(out, dir, "Root Entry", 5, 1, EndOfChain, 0);
  PutEntry(out, dir + 128, streamName, 2, NoStream, static_cast<std::uint32_t>(firstStream),
           static_cast<std::uint32_t>(streamSize));
  for (std::size_t e = 2; e < 4; ++e) {
    Put32(out, dir + 128 * e + 0x44, NoStream);
    Put32(out, dir + 128 * e + 0x48, NoStream);
    Put32(out, dir + 128 * e + 0x4C, NoStream);
  }

  // As many bytes are replaced as are put in, so the buffer keeps its size and the zeros after a
  // short stream remain.
  out.replace(sectorAt(firstStream), stream.size(), stream);
  return out;
}

}  // namespace vantrel
