// Posting a bank's parameters through a self-submitting page: the address split, the
// form decoding, the page's fields and escaping, refused targets and bodies, the post
// encoding setting, the page file and its removal at unload.

#include "forms/web_post.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/temp_file.h"
#include "common/text.h"
#include "posted_pages_support.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// The fields as a browser reads them from the page: name and value attributes of the
// hidden inputs, with the references the page uses resolved (numeric ones only for ASCII).
std::vector<TFormField> HiddenFields(const std::string& html) {
  // Resolves references in a single pass, so "&amp;lt;" comes out as the text "&lt;" and not as
  // "<". A page that escaped a value twice or not at all therefore gives a different field and
  // fails the comparison.
  const auto unescape = [](std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '&') {
        out += text[i];
        continue;
      }
      const size_t end = text.find(';', i);
      const std::string ref = text.substr(i + 1, end - i - 1);
      if (ref == "amp")
        out += '&';
      else if (ref == "lt")
        out += '<';
      else if (ref == "gt")
        out += '>';
      else if (ref == "quot")
        out += '"';
      else if (ref.size() > 1 && ref[0] == '#')
        out += static_cast<char>(std::stoi(ref.substr(1)));
      else
        ADD_FAILURE() << "unexpected reference &" << ref << ";";
      // Leaves i on the semicolon, and the loop's own step moves past it. For "a&amp;b", i goes
      // from 1 to 5 and the next character read is the b at 6.
      i = end;
    }
    return out;
  };
  std::vector<TFormField> fields;
  // Neither attribute may hold a raw quote, so a value whose quote was left unescaped does not
  // match and its field is missing from the result. Matches come in page order, which keeps
  // duplicates and their sequence visible to the tests.
  const std::regex input(R"re(<input type="hidden" name="([^"]*)" value="([^"]*)">)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), input); it != std::sregex_iterator(); ++it) {
    fields.push_back({unescape((*it)[1].str()), unescape((*it)[2].str())});
  }
  return fields;
}

class WebPost : public ::testing::Test {
 protected:
  // Clears the pages a test has posted, so that PostedPages starts empty for the next one. The
  // calls stand in the same order as in the removal test below.
  void TearDown() override {
    KeepPostedPages();
    RemovePostedPages();
  }
  // PostWebPage is not passed a backend, yet the addresses it opens are read back from this one,
  // so it has to exist before a test posts.
  THeadlessBackend ui;
  TPostEncoding encoding;
};

// Later question marks belong to the body. With no question mark at all the whole text is the body
// and the target is empty, which BuildPostPage then refuses.
TEST(WebPostAddress, SplitsAtTheFirstQuestionMark) {
  struct TCase {
    const char* address;
    const char* target;
    const char* body;
  };
  const TCase cases[] = {
      {"https://bank.example/pay?a=1&b=2", "https://bank.example/pay", "a=1&b=2"},
      {"https://bank.example/pay?a=1?b=2", "https://bank.example/pay", "a=1?b=2"},
      {"https://bank.example/pay?", "https://bank.example/pay", ""},
      {"a=1&b=2", "", "a=1&b=2"},
      {"", "", ""},
  };
  for (const TCase& c : cases) {
    const TPostAddress split = SplitPostAddress(c.address);
    EXPECT_EQ(split.Target, c.target) << c.address;
    EXPECT_EQ(split.Body, c.body) << c.address;
  }
}

// The body is cut at "&" and at the first "=" before anything is decoded, so "%3D%26" can be the
// name "=&". Malformed escapes such as "%zz" stay as written, and empty pieces between ampersands
// are dropped while an empty name with a value is kept. Bytes are not checked against a charset
// here; BuildPostPage does that.
TEST(WebPostBody, DecodesEachPairOnceInOrderWithDuplicates) {
  struct TCase {
    const char* body;
    std::vector<TFormField> fields;
  };
  const TCase cases[] = {
      {"a=1&b=2&a=3", {{"a", "1"}, {"b", "2"}, {"a", "3"}}},
      // Once: an encoded percent sign stays a percent sign followed by its digits.
      {"sig=ab%252B%41", {{"sig", "ab%2BA"}}},
      {"s=a+b%2Bc", {{"s", "a b+c"}}},
      {"e=a=b&f", {{"e", "a=b"}, {"f", ""}}},
      {"%3D%26=%26%3d", {{"=&", "&="}}},
      {"k=%zz%4&m=100%", {{"k", "%zz%4"}, {"m", "100%"}}},
      {"&&a=&=v&", {{"a", ""}, {"", "v"}}},
      {"c=%E4%B8%AD%d5%c5", {{"c", "\xE4\xB8\xAD\xD5\xC5"}}},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeFormBody(c.body), c.fields) << c.body;
}

// Only the exact name "UTF8" after upper-casing selects UTF-8. "UTF-8" with its hyphen does not,
// and an empty setting stays empty instead of returning to the default.
TEST_F(WebPost, PostEncodingIsTheUpperCasedSetting) {
  EXPECT_EQ(encoding.Name(), "UTF8");
  struct TCase {
    const char* setting;
    const char* kept;
    bool utf8;
  };
  const TCase cases[] = {{"utf8", "UTF8", true},
                         {"UTF8", "UTF8", true},
                         {"UTF-8", "UTF-8", false},
                         {"gbk", "GBK", false},
                         {"", "", false}};
  for (const TCase& c : cases) {
    encoding.Set(c.setting);
    EXPECT_EQ(encoding.Name(), c.kept) << c.setting;
    EXPECT_EQ(encoding.IsUtf8(), c.utf8) << c.setting;
  }
}

TEST(WebPostPage, HoldsEveryPairDecodedOnceAndEscaped) {
  // In the first value "%25" becomes "%" and the "2B" after it stays text, giving "ab%2B/="; a
  // second decoding would turn that into "ab+/=". A field named submit hides the form's submit
  // method in a browser, so the page has to cope with that name.
  const std::string body = "sig=ab%252B%2F%3D&memo=%3Cb%3E%22x%22+%26+'y'&sig=2&submit=%E5%BC%A0&t=a%0D%0Ab";
  const TPostPage page = BuildPostPage("https://bank.example/pay?x=1&y=\"2\"", body, true);
  ASSERT_EQ(page.Status, TWebPostStatus::Ok) << page.Message;
  const std::vector<TFormField> expected = {{"sig", "ab%2B/="},
                                            {"memo", "<b>\"x\" & 'y'"},
                                            {"sig", "2"},
                                            {"submit", "\xE5\xBC\xA0"},
                                            {"t", "a\r\nb"}};
  EXPECT_EQ(HiddenFields(page.Html), expected);
  // Markup from the bank is text in the page, never markup.
  EXPECT_EQ(page.Html.find("<b>"), std::string::npos);
  // The target keeps its own query, escaped for the attribute; the body's pairs are not merged
  // into it.
  EXPECT_NE(page.Html.find("action=\"https://bank.example/pay?x=1&amp;y=&quot;2&quot;\""), std::string::npos);
  // A browser reads the page by the first charset and encodes the form by accept-charset, so both
  // must name the same one for the bytes to arrive as given.
  EXPECT_NE(page.Html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.Html.find("method=\"post\""), std::string::npos);
  EXPECT_NE(page.Html.find("accept-charset=\"utf-8\""), std::string::npos);
  // The tag has no name attribute, so pressing the button adds no extra field to what the bank
  // receives.
  EXPECT_NE(page.Html.find("<button type=\"submit\">"), std::string::npos);
}

TEST(WebPostPage, GbkPageCarriesTheBodyInGbk) {
  // Raw Chinese text is written in GBK, encoded GBK bytes are decoded into the same bytes.
  const TPostPage page = BuildPostPage("http://127.0.0.1/p", "name=张三&code=%D5%C5%C8%FD&euro=%80", false);
  ASSERT_EQ(page.Status, TWebPostStatus::Ok) << page.Message;
  // Both spellings of the name must end as the same four bytes, D5 C5 C8 FD. Converting the
  // already encoded ones again would spoil them. The single byte 80 passes through as it is.
  const std::vector<TFormField> expected = {
      {"name", Utf8ToGbk("张三")}, {"code", Utf8ToGbk("张三")}, {"euro", "\x80"}};
  EXPECT_EQ(HiddenFields(page.Html), expected);
  EXPECT_NE(page.Html.find("<meta charset=\"gbk\">"), std::string::npos);
  EXPECT_NE(page.Html.find("accept-charset=\"gbk\""), std::string::npos);
}

TEST(WebPostPage, RefusesWhatCannotReachTheTargetUnchanged) {
  struct TCase {
    const char* target;
    const char* body;
    bool utf8;
    TWebPostStatus status;
  };
  // Browsers turn a lone CR or LF in a form value into CR LF, which would alter the data, so
  // "a%0Ab" is refused while a complete "%0D%0A" passes. Names are held to the same rules as
  // values, and the flag decides whether bytes are judged as UTF-8 or as GBK.
  const TCase cases[] = {
      {"ftp://bank.example/pay", "a=1", true, TWebPostStatus::RefusedTarget},
      {"javascript:alert(1)", "a=1", true, TWebPostStatus::RefusedTarget},
      {"file:///etc/passwd", "a=1", true, TWebPostStatus::RefusedTarget},
      {"", "a=1&b=2", true, TWebPostStatus::RefusedTarget},
      {"http://", "a=1", true, TWebPostStatus::RefusedTarget},
      {" http://bank.example/", "a=1", true, TWebPostStatus::RefusedTarget},
      {"//bank.example/pay", "a=1", true, TWebPostStatus::RefusedTarget},
      {"http:///etc/passwd", "a=1", true, TWebPostStatus::RefusedTarget},  // no host
      {"HTTPS://Bank.Example/pay", "a=1", true, TWebPostStatus::Ok},
      {"http://127.0.0.1:8080/p", "", true, TWebPostStatus::Ok},
      {"http://b/", "v=%FF", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=%C0%80", true, TWebPostStatus::UndeliverableBody},     // overlong
      {"http://b/", "v=%ED%A0%80", true, TWebPostStatus::UndeliverableBody},  // surrogate
      {"http://b/", "v=%00", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=a%0Ab", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=a%0D", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "%FF=v", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=\xFF", true, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=😀", false, TWebPostStatus::UndeliverableBody},    // no GBK form
      {"http://b/", "v=%81", false, TWebPostStatus::UndeliverableBody},  // lead byte alone
      {"http://b/", "v=%FF", false, TWebPostStatus::UndeliverableBody},
      {"http://b/", "v=%AA%A1", false, TWebPostStatus::UndeliverableBody},  // user-defined area
      {"http://b/", "v=%D5%C5%0D%0A", false, TWebPostStatus::Ok},
  };
  for (const TCase& c : cases) {
    const TPostPage page = BuildPostPage(c.target, c.body, c.utf8);
    EXPECT_EQ(page.Status, c.status) << c.target << " " << c.body;
    // A page carries either its HTML or a message, never both, so a refused post leaves nothing
    // that could be opened.
    EXPECT_EQ(page.Html.empty(), c.status != TWebPostStatus::Ok) << c.target << " " << c.body;
    EXPECT_EQ(page.Message.empty(), c.status == TWebPostStatus::Ok) << c.target << " " << c.body;
  }
}

// A link keeps the query that is already in the target, whereas a form sent with GET would replace
// it.
TEST(WebPostPage, EmptyBodyGoesToTheTargetWithoutAForm) {
  const TPostPage page = BuildPostPage("https://bank.example/login?from=a&to=b", "", true);
  ASSERT_EQ(page.Status, TWebPostStatus::Ok);
  EXPECT_EQ(page.Html.find("<form"), std::string::npos);
  EXPECT_NE(page.Html.find("href=\"https://bank.example/login?from=a&amp;to=b\""), std::string::npos);
}

TEST_F(WebPost, WritesAPageOpensItsAddressAndRemovesItAtUnload) {
  encoding.Set("GBK");
  const TWebPostResult first = PostWebPage("http://127.0.0.1/pay", "a=%D5%C5&a=2", encoding);
  const TWebPostResult second = PostWebPage("http://127.0.0.1/pay", "b=1", encoding);
  ASSERT_TRUE(first.Ok()) << first.Message;
  ASSERT_TRUE(second.Ok()) << second.Message;
  // Two posts with the same target need separate files, or the second would overwrite a page the
  // browser may still be loading.
  EXPECT_NE(first.PagePath, second.PagePath);
  for (const std::string& path : {first.PagePath, second.PagePath}) {
    const std::string name = path.substr(DirectoryOf(path).size());
    EXPECT_TRUE(name.starts_with("vantrel-post-") && name.ends_with(".html")) << path;
  }
  // The file must hold exactly what BuildPostPage returns; the flag is false because the setting
  // is GBK.
  EXPECT_EQ(ReadWholeFile(first.PagePath), BuildPostPage("http://127.0.0.1/pay", "a=%D5%C5&a=2", false).Html);
  EXPECT_EQ(ui.OpenedUrls(),
            (std::vector<std::string>{FileUrlFromPath(first.PagePath), FileUrlFromPath(second.PagePath)}));
  EXPECT_EQ(PostedPages(), (std::vector<std::string>{first.PagePath, second.PagePath}));

  KeepPostedPages();
  RemovePostedPages();
  EXPECT_FALSE(FileExists(first.PagePath));
  EXPECT_FALSE(FileExists(second.PagePath));
  EXPECT_TRUE(PostedPages().empty());
  RemovePostedPages();  // again: nothing left, nothing fails
}

// Refusal has to come before any file is written or address opened, whether the target or the body
// is at fault.
TEST_F(WebPost, RefusedPostWritesAndOpensNothing) {
  for (const char* target : {"mailto:a@b.example", "c:\\windows\\system32\\calc.exe", ""}) {
    const TWebPostResult result = PostWebPage(target, "a=1", encoding);
    EXPECT_EQ(result.Status, TWebPostStatus::RefusedTarget) << target;
    EXPECT_FALSE(result.Message.empty());
  }
  // The emoji has a valid UTF-8 form, so the body is undeliverable only once the setting is GBK.
  encoding.Set("GBK");
  EXPECT_EQ(PostWebPage("http://127.0.0.1/", "a=😀", encoding).Status, TWebPostStatus::UndeliverableBody);
  EXPECT_TRUE(ui.OpenedUrls().empty());
  EXPECT_TRUE(PostedPages().empty());
}

// A raw "#" or "?" would end the path and a raw "%" would start an escape, so these and the space
// are encoded while Chinese text stays. A drive path gets a third slash before its letter; a share
// path puts the server in the host's place.
TEST(WebPostFileUrl, EncodesOnlyWhatWouldBreakTheAddress) {
  struct TCase {
    const char* path;
    const char* url;
  };
  const TCase cases[] = {
      {"/tmp/vantrel-post-Ab1.html", "file:///tmp/vantrel-post-Ab1.html"},
      {"/tmp/a b#1%?.html", "file:///tmp/a%20b%231%25%3F.html"},
      {"C:\\Users\\张三\\Temp\\p.html", "file:///C:/Users/张三/Temp/p.html"},
      {"\\\\server\\share\\p.html", "file://server/share/p.html"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FileUrlFromPath(c.path), c.url) << c.path;
}

}  // namespace
}  // namespace vantrel
