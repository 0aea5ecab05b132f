/*
 * Turns JSON text into a tree of TJson nodes by recursive descent and gives tests checked access
 * to that tree. ParseJson builds one TParser per text; Document reads a value, which calls itself
 * for nested arrays and objects, then insists that only whitespace is left. All parsing steps
 * share one cursor and move it forward only. A syntax error throws from wherever it is met, so no
 * partial tree reaches the caller.
 */
#include "json_reader.h"

#include <cstdlib>
#include <stdexcept>

namespace vantrel::clitest {
namespace {

class TParser {
 public:
  explicit TParser(std::string_view text) : text_(text) {}

  TJson Document() {
    TJson value = Value();
    SkipSpace();
    if (pos_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  // The offset is a byte position of the cursor, which may already stand past the offending
  // character: for a bad escape or hex digit it points just after it.
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(pos_));
  }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool Take(std::string_view word) {
    // Near the end of the text substr returns a shorter view, which then compares unequal, so no
    // separate length check is needed. On a mismatch the cursor stays put.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  TJson Value() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("missing value");
    TJson value;
    const char c = text_[pos_];
    if (c == '{') {
      value.Kind = TJson::TKind::Object;
      ++pos_;
      SkipSpace();
      if (Take("}")) return value;
      // The empty object is handled above, so each pass must find a member. After a comma another
      // name is required, and {"a":1,} fails.
      do {
        SkipSpace();
        if (pos_ >= text_.size() || text_[pos_] != '"') Fail("member name expected");
        std::string key = String();
        SkipSpace();
        if (!Take(":")) Fail("':' expected");
        // Duplicate names are kept as separate members. The key is moved only after the nested
        // Value() has returned.
        value.Members.emplace_back(std::move(key), Value());
        SkipSpace();
      } while (Take(","));
      if (!Take("}")) Fail("'}' expected");
    } else if (c == '[') {
      value.Kind = TJson::TKind::Array;
      ++pos_;
      SkipSpace();
      if (Take("]")) return value;
      do {
        value.Items.push_back(Value());
        SkipSpace();
      } while (Take(","));
      if (!Take("]")) Fail("']' expected");
    } else if (c == '"') {
      value.Kind = TJson::TKind::String;
      value.String = String();
    } else if (Take("true")) {
      value.Kind = TJson::TKind::Bool;
      value.Bool = true;
    } else if (Take("false")) {
      value.Kind = TJson::TKind::Bool;
    } else if (Take("null")) {
      value.Kind = TJson::TKind::Null;
    } else {
      // Whatever matched no other kind ends here, so a stray letter, or the ']' in [1,], is
      // reported as "bad number".
      value.Kind = TJson::TKind::Number;
      value.Number = Number();
    }
    return value;
  }

  double Number() {
    const size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    const size_t intStart = pos_;
    const size_t intDigits = digits();
    // A lone 0 passes, but 012 has three digits starting with 0 and is refused, as is a bare minus
    // sign.
    if (intDigits == 0 || (intDigits > 1 && text_[intStart] == '0')) Fail("bad number");
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) Fail("bad fraction");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (digits() == 0) Fail("bad exponent");
    }
    // strtod needs a terminated string, which a view into the text is not, hence the copy of just
    // the checked characters.
    return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  }

  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      value <<= 4;
      if (h >= '0' && h <= '9')
        value |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        value |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        value |= static_cast<unsigned>(h - 'A' + 10);
      else
        Fail("bad hex digit");
    }
    return value;
  }

  // Example: 0x20AC takes the three-byte branch and becomes E2 82 AC.
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Expects the cursor on the opening quote and leaves it just past the closing one.
  std::string String() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unclosed string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is
      // signed and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unclosed escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (!Take("\\u")) Fail("lone high surrogate");
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("bad low surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            Fail("lone low surrogate");
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  std::string_view text_;
  // Never exceeds text_.size(); Take relies on this, since substr throws for a start beyond the
  // end.
  size_t pos_ = 0;
};

}  // namespace

// Searches in text order, so the first of duplicate names wins. The reference points into this
// node and lives no longer than it.
const TJson& TJson::operator[](std::string_view key) const {
  if (Kind != TKind::Object) throw std::runtime_error("JSON: not an object, no member " + std::string(key));
  for (const auto& [name, value] : Members)
    if (name == key) return value;
  throw std::runtime_error("JSON: no member " + std::string(key));
}

// Gives an empty list, not an exception, for a node that is no object.
std::vector<std::string> TJson::Keys() const {
  std::vector<std::string> keys;
  for (const auto& member : Members) keys.push_back(member.first);
  return keys;
}

std::vector<std::string> TJson::Strings() const {
  if (Kind != TKind::Array) throw std::runtime_error("JSON: not an array");
  std::vector<std::string> out;
  for (const auto& item : Items) {
    if (item.Kind != TKind::String) throw std::runtime_error("JSON: array item is no string");
    out.push_back(item.String);
  }
  return out;
}

TJson ParseJson(std::string_view text) { return TParser(text).Document(); }

}  // namespace vantrel::clitest
