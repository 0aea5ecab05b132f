#include "protocol/operation_checks.h"

#include "common/text.h"
#include "common/utf8.h"

namespace vantrel {

std::string_view AmountRefusal(std::string_view text, std::optional<std::int64_t> fen) {
  if (!fen && !Trim(text).empty()) return AmountFormatRefusal;
  if (fen.value_or(0) <= 0) return AmountNotPositiveRefusal;
  return {};
}

std::string_view NewPasswordRefusal(std::string_view newPassword, std::string_view repeated) {
  if (utf8::Length(newPassword) < MinNewPasswordLength) return NewPasswordTooShortRefusal;
  if (newPassword != repeated) return NewPasswordsDifferRefusal;
  return {};
}

}  // namespace vantrel
