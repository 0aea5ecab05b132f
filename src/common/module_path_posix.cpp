/*
 * Takes the directory of the running executable as the module's own.
 */
#include "common/file_system.h"
#include "common/paths.h"

namespace vantrel {

std::string GetModulePath() { return DirectoryOf(ExecutablePath()); }

}  // namespace vantrel
