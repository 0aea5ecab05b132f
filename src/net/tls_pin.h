#pragma once

// Public key pins as curl writes them for --pinnedpubkey: "sha256//" and the base64 of
// the SHA-256 of the DER SubjectPublicKeyInfo, several separated by ";".

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The pin of a key digest (32 bytes).
std::string TlsPinOf(std::string_view keyDigest);

// The digests of a pin list; throws TNetError (Tls) naming the entry that is no pin.
std::vector<std::string> ParseTlsPins(std::string_view pins);

}  // namespace vantrel
