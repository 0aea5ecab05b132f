// The secret scan on planted files: each form a secret can leak in is reported, the
// look-alikes that are no leak are not.

#include "secret_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vantrel::secrets {
namespace {

// Parsed once, on the first call, and shared by the two tests that scan planted bytes. The lines
// also exercise the parser: a comment, a blank line, blanks around an entry, and each prefix. The
// input entry ending in .TXT has to match a planted file ending in .txt, so the name match must
// ignore case.
const std::vector<TSecret>& Secrets() {
  static const std::vector<TSecret> secrets = ParseSecretList(
      "# the tests' secrets\n"
      "123456\n"
      "  Pr0xy-only  \n"
      "代理 密码!\n"
      "planted: s3cret\n"
      "13572468\n"
      "\n"
      "pattern: KEY[0-9A-F]{16}\n"
      "input: session.txt\n"
      "input: 说明.TXT\n");
  return secrets;
}

// Writes the low byte of each unit first whatever the host's byte order, so u"1" (0x0031) becomes
// 31 00. No byte order mark is added; a case that wants one puts it in front.
std::string Utf16Le(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

// "代理 密码!" in GBK.
const std::string GbkProxyPassword = "\xB4\xFA\xC0\xED \xC3\xDC\xC2\xEB!";

// Bytes is a std::string because UTF-16 text holds zero bytes. A plain literal would end at the
// first of them, so rows that begin with zeros pass the length too.
struct TCase {
  const char* What;
  std::string Bytes;
  bool BankIni;
  const char* Secret;  // the one reported, or nullptr for no leak
};

TEST(SecretScan, ReportsEachFormOfALeakAndNoLookAlike) {
  // Each row is scanned with the full list, so a row can also fail by reporting some other secret.
  // In the field line the literal is split before "09:30", because a hex escape swallows all hex
  // digits that follow it. In the rich text account number the raw bytes show the secret between
  // "?" and a backslash, as if it were a whole token; only the decoded text, 6222020012345678,
  // shows that it is not.
  const TCase cases[] = {
      // Leaks.
      {"key=value", "CustMoneyPwd=123456\r\n", false, "123456"},
      {"name: value", "\xD7\xCA\xBD\xF0\xC3\xDC\xC2\xEB: 123456\r\n", false, "123456"},  // 资金密码 in GBK
      {"a log's field line",
       "\xCA\xB1    \xBC\xE4\xA3\xBA"
       "09:30\r\n\t123456\t\r\n",
       false, "123456"},
      {"the whole file", "123456", false, "123456"},
      {"in quotes", "value=\"Pr0xy-only\">", false, "Pr0xy-only"},
      {"GBK", "SocksPassword=" + GbkProxyPassword + "\r\n", true, "代理 密码!"},
      {"UTF-8", "密码 代理 密码!", false, "代理 密码!"},
      {"UTF-16LE", std::string("\xFF\xFE", 2) + Utf16Le(u"密码=123456"), false, "123456"},
      {"UTF-16LE at an odd offset", std::string("\x03", 1) + Utf16Le(u"\x0006Pr0xy-only"), false,
       "Pr0xy-only"},
      {"UTF-16LE Chinese", std::string("\0\0", 2) + Utf16Le(u"代理 密码!"), false, "代理 密码!"},
      {"rich text \\u escapes", "{\\rtf1\\ansi \\u20195?\\u29702? \\u23494?\\u30721?!\\par}", false,
       "代理 密码!"},
      {"rich text \\u escapes of digits", "{\\rtf1 \\uc0\\u49\\u50\\u51\\u52\\u53\\u54\\par}", false,
       "123456"},
      {"rich text \\'hh escapes", "{\\rtf1\\ansicpg936 \\'b4\\'fa\\'c0\\'ed \\'c3\\'dc\\'c2\\'eb!}", false,
       "代理 密码!"},
      {"HTML character references", "<input value=\"&#49;&#50;&#51;&#x34;&#x35;&#54;\">", false, "123456"},
      {"a key the middleware made up", "key KEY000000010A1B2C3D\n", false, "KEY[0-9A-F]{16}"},
      {"a planted password outside Bank.ini", "SocksPassword=s3cret\n", false, "s3cret"},
      {"DefaultKey outside [system]", "[MoneyServer1]\r\nDefaultKey=13572468\r\n", true, "13572468"},
      {"a session key in a log", "key 13572468\r\n", false, "13572468"},
      // No leaks.
      {"an account number", "CustBankAcctNo=6222020012345678\r\n", false, nullptr},
      {"a serial number", "SerialNo=20240131123456 S123456A\r\n", false, nullptr},
      {"amounts", "ChangeMoney=123456.00 Rate=0.123456\r\n", false, nullptr},
      {"trader-like", "A123456 123456B", false, nullptr},
      {"UTF-16LE account number", Utf16Le(u"6222020012345678"), false, nullptr},
      {"rich text account number", "{\\rtf1 \\u54?\\u50?\\u50?\\u50?\\u48?\\u50?\\u48?\\u48?123456\\u55?8}",
       false, nullptr},
      {"[system] DefaultKey", "[System]\r\nDefaultKey = 13572468\r\nPort=1\r\n", true, nullptr},
      {"a planted password in Bank.ini", "[SocksParam]\r\nSocksPassword=s3cret\r\n", true, nullptr},
      {"a longer word", "Pr0xy-only2 xPr0xy-only", false, nullptr},
      {"nothing", "", false, nullptr},
  };
  for (const TCase& c : cases) {
    const auto leaks = ScanBytes(c.Bytes, Secrets(), c.BankIni);
    if (c.Secret == nullptr) {
      EXPECT_TRUE(leaks.empty()) << c.What << ": " << (leaks.empty() ? "" : leaks[0].Context);
      continue;
    }
    // Needed beside the loop below, which checks nothing when there are no leaks. How many leaks
    // are found is left open; each must name the expected entry, which for a pattern is the
    // expression and not the key it matched.
    EXPECT_FALSE(leaks.empty()) << c.What;
    for (const TLeak& leak : leaks) EXPECT_EQ(leak.Secret, c.Secret) << c.What << ": " << leak.Context;
  }
}

TEST(SecretScan, ReadsTheFilesTheModuleWritesUnderEveryRoot) {
  namespace fs = std::filesystem;
  // The folder carries the test's name, so tests sharing the scratch root do not mix their files.
  const fs::path scratch =
      fs::path(VANTREL_SCAN_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Files left by a run that broke off would upset the exact file count below.
  fs::remove_all(scratch);
  const auto plant = [&](const std::string& relative, const std::string& bytes) {
    // The names are UTF-8 in this source. Going through u8string says so to the path; a narrow
    // string would be read in the system's code page on Windows and garble the Chinese name.
    const fs::path path = scratch / fs::path(std::u8string(relative.begin(), relative.end()));
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // scan starts. Binary mode keeps \r\n as given.
    std::ofstream(path, std::ios::binary) << bytes;
  };
  const std::string leak = "CustMoneyPwd=123456\r\n";
  // The module's files: each holds the secret.
  const std::set<std::string> leaking = {"a/home/logs/20240131.log",
                                         "a/home/logs/A00120240131.mlog",
                                         "a/home/logs/A001.journal",
                                         "a/home/Bank.ini",
                                         "a/home/Bank.ini.edit",
                                         "a/home/export.xls",
                                         "a/home/export.CSV",
                                         "a/home/saved.rtf",
                                         "a/home/logs/20240131.txt",
                                         "a/home/detail.TXT",
                                         "a/home/list.htm",
                                         "a/work/stdout.txt",
                                         "a/tmp/vantrel-post-0123abcd.html",
                                         "b/ops-password-message-boxes.txt"};
  for (const std::string& file : leaking) plant(file, leak);
  // A .log outside a logs folder, read for its rich text beginning; danted.log in the same folder
  // holds plain text and is not read.
  plant("a/home/saved.log", "{\\rtf1\\ansi " + leak + "}");  // the log page saved as rich text
  // The files named as inputs and the proxies' files hold it too, and are not read.
  for (const char* file : {"a/home/session.txt", "a/home/说明.txt", "a/home/tinyproxy.conf",
                           "a/home/danted.log", "a/home/shot.png"})
    plant(file, leak);
  // Read but clean, so it counts in Files and must not appear in Leaks.
  plant("a/home/logs/20240201.log", "nothing secret\r\n");

  // The third root is never created; it must add nothing and must not throw.
  const TScanResult result = ScanTrees({scratch / "a", scratch / "b", scratch / "missing"}, Secrets());
  // The 14 files of the set, saved.log and the clean log make 16. A skipped file that was read
  // after all would raise the count.
  EXPECT_EQ(result.Files, leaking.size() + 2);
  std::set<std::string> reported;
  // A set, since one file may give several leaks. generic_string gives forward slashes on Windows
  // as well.
  for (const TFileLeak& l : result.Leaks) reported.insert(fs::relative(l.File, scratch).generic_string());
  std::set<std::string> expected = leaking;
  expected.insert("a/home/saved.log");
  EXPECT_EQ(reported, expected);

  // Nothing to read is told apart from nothing found.
  fs::create_directories(scratch / "empty");
  EXPECT_EQ(ScanTrees({scratch / "empty"}, Secrets()).Files, 0u);
  // The checks above are all EXPECTs, so a failed one still reaches this cleanup.
  fs::remove_all(scratch);
}

TEST(SecretScan, TheTestsListParsesAndLeavesTheDefaultKeyOut) {
  std::ifstream in(VANTREL_SECRETS_FILE, std::ios::binary);
  // Without this stop an unreadable file would pass for an empty list, and the last check would
  // then hold for no reason.
  ASSERT_TRUE(in) << VANTREL_SECRETS_FILE;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<TSecret> secrets = ParseSecretList(text);
  std::set<std::string> listed;
  // Text is filled for every kind of entry, so the lookups below cover planted and pattern entries
  // too.
  for (const TSecret& s : secrets) listed.insert(s.Text);
  for (const char* secret : {"123456", "654321", "Pr0xy-only", "代理 密码!"})
    EXPECT_EQ(listed.count(secret), 1u) << secret;
  EXPECT_EQ(listed.count("40917253"), 0u);
  // The sample's Bank.ini keeps the default key and nothing else of the list.
  EXPECT_TRUE(ScanBytes("[system]\r\nDefaultKey=40917253\r\n", secrets, true).empty());
}

}  // namespace
}  // namespace vantrel::secrets
