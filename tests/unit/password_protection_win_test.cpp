// The stored proxy password against the system's own data protection.

#include <windows.h>

#include "net/password_protection.h"
// after windows.h, whose types it uses
#include <gtest/gtest.h>
#include <wincrypt.h>

#include <optional>
#include <string>

#include "net/base64.h"

namespace vantrel {
namespace {

// Calls the system directly, so a stored value is checked without the library's own decryption.
// Gives nullopt when the system refuses the blob; with CRYPTPROTECT_UI_FORBIDDEN it fails instead
// of showing a prompt.
std::optional<std::string> OpenWithSystem(const std::string& blob) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  // Copied by length, so an embedded nul survives, and before LocalFree releases the system's
  // buffer.
  std::string clear(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return clear;
}

// Passes no extra entropy, and neither does OpenWithSystem: both sides have to agree on it or the
// blob does not open.
std::string ProtectWithSystem(const std::string& clear) {
  DATA_BLOB in{static_cast<DWORD>(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
  DATA_BLOB out{};
  EXPECT_TRUE(CryptProtectData(&in, L"test", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
  std::string blob(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return blob;
}

// Covers the empty password, a trailing space, non-ASCII text, a long value and a nul inside; the
// explicit length 6 keeps the part after that nul.
const std::string Passwords[] = {
    "", "a", "p@ss word ", "代理密码123", std::string(300, 'x'), std::string("nul\0in", 6)};

TEST(PasswordProtectionWin, StoredFormIsPrefixAndBase64OfASystemBlob) {
  for (const std::string& password : Passwords) {
    SCOPED_TRACE(password);
    const std::string stored = ProtectPassword(password);
    ASSERT_TRUE(stored.starts_with("DPAPI:"));
    EXPECT_TRUE(IsProtectedPassword(stored));
    // Skips the six characters of "DPAPI:".
    const auto blob = Base64Decode(stored.substr(6));
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(OpenWithSystem(*blob), password);
    EXPECT_EQ(UnprotectPassword(stored), password);
  }
}

TEST(PasswordProtectionWin, OpensABlobTheSystemProtected) {
  const std::string stored = "DPAPI:" + Base64Encode(ProtectWithSystem("from elsewhere"));
  EXPECT_EQ(UnprotectPassword(stored), "from elsewhere");
}

TEST(PasswordProtectionWin, DamagedValuesAreRefusedWithAReason) {
  const std::string blob = ProtectWithSystem("secret");
  std::string flipped = blob;
  // XOR with a nonzero value changes the byte whatever it was.
  flipped.back() = static_cast<char>(flipped.back() ^ 0x55);  // the blob's signature
  for (const std::string& stored :
       {std::string("DPAPI:"), std::string("DPAPI:not base64!"), std::string("DPAPI:QUJD"),
        "DPAPI:" + Base64Encode(flipped), "DPAPI:" + Base64Encode(blob.substr(0, blob.size() - 8))}) {
    SCOPED_TRACE(stored);
    try {
      UnprotectPassword(stored);
      // Reached only when nothing was thrown; an exception of another type passes the handler and
      // fails the test too.
      ADD_FAILURE() << "a damaged value was opened";
    } catch (const ProtectionError& e) {
      EXPECT_GT(std::string(e.what()).size(), 0u);
    }
  }
}

TEST(PasswordProtectionWin, ClearValuesPassUnchanged) {
  // Without the prefix a value counts as clear text, even an empty one, whereas the bare prefix
  // above is refused.
  EXPECT_EQ(UnprotectPassword("plain"), "plain");
  EXPECT_EQ(UnprotectPassword(""), "");
}

}  // namespace
}  // namespace vantrel
