#pragma once

// The checks of a trader's input that the funds form's pages and the command-line client
// both apply before an operation goes out, with the text that tells why it cannot.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

inline constexpr std::string_view AmountFormatRefusal = "金额格式不正确，最多两位小数!";
inline constexpr std::string_view AmountNotPositiveRefusal = "划转金额不能小于或等于零!";
inline constexpr std::string_view NewPasswordTooShortRefusal = "为了您资金的安全,新密码不能小于6位!";
inline constexpr std::string_view NewPasswordsDifferRefusal = "输入的两次新密码不匹配,请重试!";
inline constexpr std::size_t MinNewPasswordLength = 6;

// What the one read-only query with the new password (the market funds) found out after
// a password change whose reply was lost: it is never sent again by itself.
inline constexpr std::string_view NewPasswordTaken = "经核实，新的资金密码已经生效。";
inline constexpr std::string_view OldPasswordKept = "经核实，资金密码没有修改，原密码仍然有效。";
inline constexpr std::string_view LogInAgain = "无法核实资金密码是否已经修改，请重新登录后再办理业务。";

// Why the amount of an operation that moves money cannot go out, empty when it can:
// `fen` is the exact reading of `text` (nothing when the text is no exact amount).
std::string_view AmountRefusal(std::string_view text, std::optional<std::int64_t> fen);

// Why a new funds password cannot be taken, empty when it can: at least six characters,
// typed the same twice.
std::string_view NewPasswordRefusal(std::string_view newPassword, std::string_view repeated);

}  // namespace vantrel
