/*
 * Without a system data protection to call, clear-text values still pass through, while encrypting
 * or opening a protected value throws.
 */
#include "net/password_protection.h"

namespace vantrel {

std::string ProtectPassword(std::string_view) {
  throw ProtectionError("本系统没有 Windows 数据保护，无法加密保存代理密码");
}

TSecret UnprotectPassword(std::string_view stored) {
  if (!IsProtectedPassword(stored)) return TSecret(stored);
  throw ProtectionError("代理密码由 Windows 数据保护加密保存，本系统无法解密，请重新设置代理密码");
}

}  // namespace vantrel
