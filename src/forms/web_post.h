#pragma once

// Posting a bank's parameters to its page in the user's default browser.
//
// The bank hands out an address "target?name=value&name=value..." whose parameters
// must reach the target as a form post, as the very bytes they stand for (a signed
// parameter string breaks if anything encodes it a second time). The browser encodes
// a form itself, so each pair is percent-decoded once into a hidden field of a page
// that submits itself as it loads; the page is written to the user's temporary folder
// and opened with the system shell. Nothing of the address but that page reaches the
// shell. The pages are removed when the library unloads (RemovePostedPages).

#include <string>
#include <string_view>
#include <vector>

#include "common/bank_settings.h"

namespace vantrel {

class TForm;

// The session's post encoding: the default of [system] "Post_Code" until a form reads it.
class TPostEncoding {
 public:
  const std::string& Name() const { return name_; }
  // Keeps the setting upper-cased: "utf8" counts as "UTF8", while "UTF-8" (or anything
  // else) means the product's code page, GBK.
  void Set(std::string_view postCode);
  bool IsUtf8() const { return name_ == "UTF8"; }

 private:
  std::string name_ = SettingDefaultString("system", "Post_Code");
};

struct TPostAddress {
  std::string Target;
  std::string Body;
};

// Splits at the first "?": the target before it, the body after it. Without a "?"
// the target is empty and the whole text is the body.
TPostAddress SplitPostAddress(std::string_view address);

// One pair of a form body, as bytes in the body's character set.
struct TFormField {
  std::string Name;
  std::string Value;
  bool operator==(const TFormField&) const = default;
};

// The pairs of an application/x-www-form-urlencoded body, in order, duplicates kept:
// split at every "&" (empty pieces are skipped), each piece at its first "=" (without
// one the piece is the name and the value is empty). Then, once: "+" is a space, as in
// every form body, and "%XX" is the byte XX; a "%" without two hex digits stays as is.
std::vector<TFormField> DecodeFormBody(std::string_view body);

enum class TWebPostStatus {
  Ok,                 // the page is built (PostWebPage: written and opened)
  RefusedTarget,      // no web address (IsWebAddress): nothing written, nothing opened
  UndeliverableBody,  // the body cannot reach the target as its bytes in the post encoding
  PageNotWritten,     // the temporary folder refused the page
};

// The page, as bytes in the post encoding's character set, or why there is none.
struct TPostPage {
  TWebPostStatus Status = TWebPostStatus::Ok;
  std::string Html;
  std::string Message;  // for the user, when Status is not Ok
};

// Builds the page that posts `body` (UTF-8 text, sent as UTF-8 when `utf8`, else as
// GBK) to `target`. An empty body makes a page that goes to the target with a plain
// GET instead. A body is undeliverable when it has characters without a form in the
// character set, or a field that decodes to bytes the browser cannot send unchanged:
// bytes invalid in the character set, a NUL, or a CR or LF outside a CR LF pair (the
// browser turns those into CR LF).
TPostPage BuildPostPage(std::string_view target, std::string_view body, bool utf8);

struct TWebPostResult {
  TWebPostStatus Status = TWebPostStatus::Ok;
  std::string PagePath;  // the page written, when Ok
  std::string Message;   // for the user, when not Ok
  bool Ok() const { return Status == TWebPostStatus::Ok; }
};

// Sends `body` to `target` in the user's default browser, in the given post encoding: builds the page, writes
// it to a new file of unguessable name in the user's temporary folder, keeps its path for RemovePostedPages
// and hands the file's address to the shell's open (owned by `owner`, which may be null). Nothing is written
// or opened unless the page could be built. Errors of the browser or the shell are not seen here.
TWebPostResult PostWebPage(std::string_view target, std::string_view body, const TPostEncoding& encoding,
                           TForm* owner = nullptr);

// The pages written so far and not yet removed.
std::vector<std::string> PostedPages();

// Deletes every page written so far; the library's unload calls it. Safe to call at
// any time and more than once.
void RemovePostedPages();

}  // namespace vantrel
