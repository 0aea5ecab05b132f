/*
 * Runs IsWebAddress over a table of addresses and compares each answer with the expected one; an
 * address passes only with an http or https scheme, in either letter case, followed by two slashes
 * and a host.
 */
#include "common/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
  struct TCase {
    std::string Address;
    bool Web;
  };
  const TCase cases[] = {
      {"http://127.0.0.1:8080/ebank/pay.do?a=1", true},
      {"HTTPS://Bank.Example", true},
      {"hTTp://bank.example?x=1", true},
      {"https://user:pw@bank.example:443/p", true},
      {"http://[::1]:8080/p", true},
      {"http://bank.example#top", true},
      {"", false},
      {"http://", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"http://?a=1", false},
      {"http://#x", false},
      {"http://:8080/p", false},
      {"http://user@/p", false},
      {"http://[]/p", false},
      {"http://\\\\server\\share", false},
      {"http:/bank.example/p", false},
      {"//bank.example/p", false},
      {"/ebank/pay.do", false},
      {"bank.example/pay.do", false},
      {"javascript:alert(1)", false},
      {"javascript://bank.example/%0Aalert(1)", false},
      {"file:///etc/passwd", false},
      {"file://server/share/x.html", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://bank.example/p", false},
      {" http://bank.example/", false},
      {"http://bank.example/a b", false},
      {"http://bank.example/\r\nx", false},
      {std::string("http://bank.example/\0x", 22), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsWebAddress(c.Address), c.Web) << c.Address;
}

}  // namespace
}  // namespace vantrel
