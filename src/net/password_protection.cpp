/*
 * Recognises a protected value by its prefix alone, case included.
 */
#include "net/password_protection.h"

namespace vantrel {

bool IsProtectedPassword(std::string_view stored) { return stored.starts_with(ProtectedPasswordPrefix); }

}  // namespace vantrel
