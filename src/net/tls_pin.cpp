/*
 * Turns 32-byte public key digests into pin text, and splits a pin list back into raw digests,
 * rejecting the whole list at its first bad entry.
 */
#include "net/tls_pin.h"

#include "common/text.h"
#include "net/base64.h"
#include "net/net_error.h"

namespace vantrel {
namespace {

constexpr std::string_view PinPrefix = "sha256//";
constexpr std::size_t DigestSize = 32;

}  // namespace

std::string TlsPinOf(std::string_view keyDigest) { return std::string(PinPrefix) + Base64Encode(keyDigest); }

std::vector<std::string> ParseTlsPins(std::string_view pins) {
  std::vector<std::string> digests;
  while (!pins.empty()) {
    const std::size_t end = pins.find(';');
    const std::string_view entry = Trim(pins.substr(0, end));
    // Moves past the entry before it is judged, so skipping the blank one in "a;;b" still advances
    // the loop; the last entry leaves an empty view, which ends it.
    pins = end == std::string_view::npos ? std::string_view() : pins.substr(end + 1);
    if (entry.empty()) continue;
    std::optional<std::string> digest;
    if (entry.substr(0, PinPrefix.size()) == PinPrefix) digest = Base64Decode(entry.substr(PinPrefix.size()));
    if (!digest || digest->size() != DigestSize)
      throw TNetError(TNetError::TKind::Tls, "TlsPin 中的“" + std::string(entry) +
                                                 "”不是公钥指纹（应为 sha256// 加 44 个字符的 base64）");
    digests.push_back(std::move(*digest));
  }
  return digests;
}

}  // namespace vantrel
