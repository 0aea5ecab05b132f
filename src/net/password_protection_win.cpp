/*
 * Turns a proxy password into storable text and back through the Windows data protection calls.
 * Both directions wrap their input in a DATA_BLOB, run the system call and convert the result
 * before its system-allocated buffer is released. A failed call becomes a ProtectionError that
 * carries the system's error text.
 */
#include <windows.h>
// after windows.h, whose types it uses
#include <wincrypt.h>

#include <memory>

#include "net/base64.h"
#include "net/password_protection.h"
#include "net/socket_connection.h"

namespace vantrel {
namespace {

struct LocalFreer {
  void operator()(BYTE* p) const { LocalFree(p); }
};
using LocalBytes = std::unique_ptr<BYTE, LocalFreer>;

// The opened password as the system hands it out, zeroed before it goes back.
class TOpenedBlob {
 public:
  TOpenedBlob() = default;
  TOpenedBlob(const TOpenedBlob&) = delete;
  TOpenedBlob& operator=(const TOpenedBlob&) = delete;
  ~TOpenedBlob() {
    if (Blob.pbData == nullptr) return;
    SecureZeroMemory(Blob.pbData, Blob.cbData);
    LocalFree(Blob.pbData);
  }
  DATA_BLOB Blob{};
};

// Points at the caller's bytes without copying them, so they must outlive the blob; the const_cast
// is only for the API's non-const field.
DATA_BLOB BlobOf(std::string_view bytes) {
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

std::string LastErrorText() { return socket_os::ErrorText(static_cast<int>(GetLastError())); }

}  // namespace

std::string ProtectPassword(std::string_view password) {
  DATA_BLOB in = BlobOf(password);
  DATA_BLOB out{};
  // Bound to the current user (no machine flag); never asks anything on screen.
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    throw ProtectionError("无法加密代理密码：" + LastErrorText());
  }
  // Frees the system's buffer even if the encoding below throws.
  const LocalBytes owner(out.pbData);
  return std::string(ProtectedPasswordPrefix) +
         Base64Encode(std::string_view(reinterpret_cast<const char*>(out.pbData), out.cbData));
}

TSecret UnprotectPassword(std::string_view stored) {
  if (!IsProtectedPassword(stored)) return TSecret(stored);
  // Only the text after the prefix is decoded: "DPAPI:AQID" gives the bytes 01 02 03.
  const auto blob = Base64Decode(stored.substr(ProtectedPasswordPrefix.size()));
  if (!blob || blob->empty()) throw ProtectionError("保存的代理密码已损坏，请重新设置代理密码");
  DATA_BLOB in = BlobOf(*blob);
  TOpenedBlob out;
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.Blob)) {
    throw ProtectionError("无法解密保存的代理密码（可能由其他用户或其他电脑保存），请重新设置代理密码：" +
                          LastErrorText());
  }
  // The result is built before the destructor of out zeroes and frees these bytes.
  return TSecret(std::string_view(reinterpret_cast<const char*>(out.Blob.pbData), out.Blob.cbData));
}

}  // namespace vantrel
