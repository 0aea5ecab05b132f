/*
 * Turns an absolute local path into a file address: backslashes become slashes, the start of the
 * path picks the prefix, and each byte is then copied or percent-encoded.
 */
#include "common/temp_file.h"

namespace vantrel {
namespace {

// Characters a path segment of a file address can hold literally.
bool KeepsInFileUrl(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case ':':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string FileUrlFromPath(std::string_view path) {
  std::string slashed(path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  std::string url;
  // Must be tested before the single slash, which a share path also starts with.
  if (slashed.starts_with("//")) {
    url = "file:";  // a share: file://server/share/...
  } else if (slashed.starts_with("/")) {
    url = "file://";
  } else {
    url = "file:///";  // a drive letter
  }
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : slashed) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeepsInFileUrl(c)) {
      url += ch;
    } else {
      // A space (0x20) becomes "%20". A percent sign is not in the kept set, so it becomes "%25"
      // and cannot be mistaken for an escape.
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 0x0F];
    }
  }
  return url;
}

}  // namespace vantrel
