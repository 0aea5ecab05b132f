// Bank.ini as a deployment may have edited it: every kind of read over arbitrary bytes,
// then a write that must keep the file readable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static const fuzz::TScratchDir dir;
  static const std::string path = dir.Path() + "Bank.ini";
  WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size));
  TIniFile ini(path);
  // Every read parses the whole file again, so a large input is read in part: the
  // first sections and keys meet every kind of read.
  constexpr std::size_t kSectionsRead = 16;
  constexpr std::size_t kKeysRead = 16;
  std::size_t sectionsRead = 0;
  std::size_t keysRead = 0;
  for (const auto& section : ini.ReadSections()) {
    if (++sectionsRead > kSectionsRead) break;
    for (const auto& key : ini.ReadSectionKeys(section)) {
      if (++keysRead > kKeysRead) break;
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, -7);
      (void)ini.ReadBool(section, key, true);
    }
    (void)ini.ReadSectionValueList(section);
    (void)ini.ReadSectionEntries(section);
  }
  try {
    // What is written reads back, and erasing a section leaves the others alone.
    ini.WriteString("system", "Host", " 127.0.0.1 ");
    ini.EraseSection("SocksParam");
    if (ini.ReadString("system", "Host", "") != " 127.0.0.1 ") std::abort();
    if (ini.SectionExists("SocksParam")) std::abort();
  } catch (const FileError&) {
  } catch (const TextError&) {
  }
  return 0;
}
