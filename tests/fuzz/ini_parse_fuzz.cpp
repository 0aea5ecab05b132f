// Bank.ini as a deployment may have edited it: every kind of read over arbitrary bytes,
// then a write that must keep the file readable.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("vantrel-ini-fuzz-" + std::to_string(::getpid()) + ".ini"))
          .string();
  WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size));
  TIniFile ini(path);
  for (const auto& section : ini.ReadSections()) {
    for (const auto& key : ini.ReadSectionKeys(section)) {
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, -7);
      (void)ini.ReadBool(section, key, true);
    }
    (void)ini.ReadSectionValueList(section);
    (void)ini.ReadSectionEntries(section);
  }
  try {
    ini.WriteString("system", "Host", "127.0.0.1");
    ini.EraseSection("SocksParam");
  } catch (const FileError&) {
  } catch (const TextError&) {
  }
  (void)ini.ReadString("system", "Host", "");
  return 0;
}
