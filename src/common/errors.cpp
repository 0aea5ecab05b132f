/*
 * Rethrows the stored exception to find its type; the pointer must not be null.
 */
#include "common/errors.h"

namespace vantrel {

std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "未知错误";
  }
}

}  // namespace vantrel
