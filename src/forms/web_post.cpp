#include "forms/web_post.h"

#include <mutex>
#include <optional>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/temp_file.h"
#include "common/text.h"
#include "common/utf8.h"
#include "common/web_address.h"
#include "ui/application.h"

namespace vantrel {
namespace {

struct TPageRegistry {
  std::mutex Mutex;
  std::vector<std::string> Paths;
};

TPageRegistry& Registry() {
  static TPageRegistry registry;
  return registry;
}

std::string DecodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
               HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// True when the browser reads the bytes as characters that it writes back as the same
// bytes. For GBK: every code reads as a character whose code is that code again, and
// none is a private use character.
bool RoundTripsInCharset(std::string_view bytes, bool utf8) {
  if (utf8) return utf8::IsValid(bytes);
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return true;
  const std::string text = GbkToUtf8(bytes);
  const std::optional<std::string> back = TryUtf8ToGbk(text);
  if (!back || *back != bytes) return false;
  // The private use characters are where Windows puts the user-defined and unassigned
  // codes (and the byte 0xFF); browsers read several of them differently.
  for (const char32_t cp : utf8::Decode(text)) {
    if (cp >= 0xE000 && cp <= 0xF8FF) return false;
  }
  return true;
}

// A form's entries lose NUL characters and get every lone CR or LF as CR LF.
bool SurvivesFormEntry(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\0') return false;
    if (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
    if (c == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

void AppendCharRef(std::string& out, unsigned value) {
  out += "&#";
  out += std::to_string(value);
  out += ';';
}

// One ASCII byte inside a double-quoted attribute or text: markup characters and
// controls as references, the rest as it is.
void AppendEscapedAscii(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    case '\'':
      out += "&#39;";
      return;
    default:
      break;
  }
  const auto u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) {
    AppendCharRef(out, u);
  } else {
    out += c;
  }
}

// Field bytes, already checked to be valid in the page's character set, written as
// they are but for markup characters and controls, none of which can occur inside a
// GBK or UTF-8 multi-byte character.
std::string EscapeBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += c;
    } else {
      AppendEscapedAscii(out, c);
    }
  }
  return out;
}

// UTF-8 text as pure ASCII markup, the same in a page of either character set:
// characters from U+00A0 as numeric references. U+0080 to U+009F cannot be written
// so (a reference to them reads as a Windows-1252 character); in an address they are
// percent-encoded, as the browser would do.
std::string EscapeText(std::string_view utf8Text) {
  std::string out;
  for (const char32_t cp : utf8::Decode(utf8Text)) {
    if (cp < 0x80) {
      AppendEscapedAscii(out, static_cast<char>(cp));
    } else if (cp < 0xA0) {
      static constexpr char hex[] = "0123456789ABCDEF";
      for (const char b : utf8::Encode(cp)) {
        const auto u = static_cast<unsigned char>(b);
        out += '%';
        out += hex[u >> 4];
        out += hex[u & 0x0F];
      }
    } else {
      AppendCharRef(out, static_cast<unsigned>(cp));
    }
  }
  return out;
}

TPostPage Failure(TWebPostStatus status, std::string message) {
  TPostPage page;
  page.Status = status;
  page.Message = std::move(message);
  return page;
}

const char* const kTitle = "正在打开银行页面";
const char* const kWaitText = "正在转到银行页面，请稍候。页面没有自动打开时，请点击“继续”。";
const char* const kContinue = "继续";

std::string PageHead(const char* charset) {
  std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
  html += charset;
  html += "\">\n<title>";
  html += EscapeText(kTitle);
  html += "</title>\n</head>\n<body>\n";
  return html;
}

}  // namespace

void TPostEncoding::Set(std::string_view postCode) { name_ = AsciiUpper(postCode); }

TPostAddress SplitPostAddress(std::string_view address) {
  const size_t mark = address.find('?');
  if (mark == std::string_view::npos) return {std::string(), std::string(address)};
  return {std::string(address.substr(0, mark)), std::string(address.substr(mark + 1))};
}

std::vector<TFormField> DecodeFormBody(std::string_view body) {
  std::vector<TFormField> fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view piece = body.substr(start, end - start);
    if (!piece.empty()) {
      const size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        fields.push_back({DecodeComponent(piece), std::string()});
      } else {
        fields.push_back({DecodeComponent(piece.substr(0, eq)), DecodeComponent(piece.substr(eq + 1))});
      }
    }
    start = end + 1;
  }
  return fields;
}

TPostPage BuildPostPage(std::string_view target, std::string_view body, bool utf8) {
  if (!IsWebAddress(target)) {
    return Failure(TWebPostStatus::RefusedTarget, "银行页面地址无效：只能提交到 http 或 https 地址。");
  }
  const char* const charset = utf8 ? "utf-8" : "gbk";
  const std::string undeliverable =
      std::string("银行页面的参数无法按 ") + (utf8 ? "UTF-8" : "GBK") + " 编码原样提交。";

  TPostPage page;
  if (body.empty()) {
    // Nothing to post: the target itself, fetched as a link would.
    page.Html = PageHead(charset);
    page.Html += "<p>" + EscapeText(kWaitText) + "</p>\n<p><a id=\"go\" href=\"" + EscapeText(target) +
                 "\">" + EscapeText(kContinue) + "</a></p>\n";
    page.Html +=
        "<script>location.replace(document.getElementById(\"go\").href);</script>\n</body>\n</html>\n";
    return page;
  }

  std::string bytes;
  if (utf8) {
    if (!utf8::IsValid(body)) return Failure(TWebPostStatus::UndeliverableBody, undeliverable);
    bytes = std::string(body);
  } else {
    std::optional<std::string> gbk = TryUtf8ToGbk(body);
    if (!gbk) return Failure(TWebPostStatus::UndeliverableBody, undeliverable);
    bytes = std::move(*gbk);
  }

  page.Html = PageHead(charset);
  page.Html += "<form id=\"post\" method=\"post\" enctype=\"application/x-www-form-urlencoded\" action=\"" +
               EscapeText(target) + "\" accept-charset=\"" + charset + "\">\n";
  for (const TFormField& field : DecodeFormBody(bytes)) {
    for (const std::string* part : {&field.Name, &field.Value}) {
      if (!RoundTripsInCharset(*part, utf8) || !SurvivesFormEntry(*part)) {
        return Failure(TWebPostStatus::UndeliverableBody, undeliverable);
      }
    }
    page.Html += "<input type=\"hidden\" name=\"" + EscapeBytes(field.Name) + "\" value=\"" +
                 EscapeBytes(field.Value) + "\">\n";
  }
  // The button has no name, so it adds no field. The script calls the prototype's
  // submit: a field named "submit" hides the form's own.
  page.Html += "<p>" + EscapeText(kWaitText) + "</p>\n<p><button type=\"submit\">" + EscapeText(kContinue) +
               "</button></p>\n</form>\n";
  page.Html +=
      "<script>HTMLFormElement.prototype.submit.call(document.getElementById(\"post\"));</script>\n"
      "</body>\n</html>\n";
  return page;
}

TWebPostResult PostWebPage(std::string_view target, std::string_view body, const TPostEncoding& encoding,
                           TForm* owner) {
  TPostPage page = BuildPostPage(target, body, encoding.IsUtf8());
  TWebPostResult result;
  if (page.Status != TWebPostStatus::Ok) {
    result.Status = page.Status;
    result.Message = std::move(page.Message);
    return result;
  }
  try {
    result.PagePath = CreateTempFileWith("vantrel-post-", ".html", page.Html);
  } catch (const FileError& e) {
    result.Status = TWebPostStatus::PageNotWritten;
    result.Message = std::string("无法写入临时网页文件：") + e.what();
    return result;
  }
  {
    TPageRegistry& registry = Registry();
    const std::lock_guard lock(registry.Mutex);
    registry.Paths.push_back(result.PagePath);
  }
  Application().Services().OpenUrl(owner, FileUrlFromPath(result.PagePath));
  return result;
}

std::vector<std::string> PostedPages() {
  TPageRegistry& registry = Registry();
  const std::lock_guard lock(registry.Mutex);
  return registry.Paths;
}

void RemovePostedPages() {
  TPageRegistry& registry = Registry();
  const std::lock_guard lock(registry.Mutex);
  for (const std::string& path : registry.Paths) RemoveFile(path);
  registry.Paths.clear();
}

}  // namespace vantrel
