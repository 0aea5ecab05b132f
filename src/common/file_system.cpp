/*
 * Cuts after the last slash of either kind: "a/b.ini" gives "a/".
 */
#include "common/file_system.h"

namespace vantrel {

std::string DirectoryOf(const std::string& path) {
  const auto pos = path.find_last_of("/\\");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

}  // namespace vantrel
