// The proxy settings and the read time-out as the library reads them from Bank.ini.

#include "net/socks_param.h"

#include <gtest/gtest.h>

#include <string>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/password_protection.h"
#include "net/read_timeout.h"
#include "test_support.h"

namespace vantrel {
namespace {

// Points AppPath at a fresh folder, with fresh proxy settings.
class SettingsFile : public ::testing::Test {
 protected:
  // The old path is saved before the body replaces it. It is global to the process, and the
  // destructor restores it while dir_ still exists.
  SettingsFile() : oldAppPath_(AppPath()) { SetAppPath(dir_.Path()); }
  ~SettingsFile() override { SetAppPath(oldAppPath_); }
  // The file name is appended directly, so dir_.Path() has to end with a separator.
  void WriteBankIni(const std::string& utf8) { WriteFileAtomic(dir_.Path() + "Bank.ini", Utf8ToGbk(utf8)); }

  TempDir dir_;
  // New for each test but shared by the cases within one, so a loop over cases must overwrite what
  // the previous case left.
  TNetState net_;

 private:
  std::string oldAppPath_;
};

// Compares field by field, so that a failure names the setting that differs. A field added to
// TSocksParam has to be added here too.
void ExpectSettings(const TSocksParam& actual, const TSocksParam& expected) {
  EXPECT_EQ(actual.UseSocks, expected.UseSocks);
  EXPECT_EQ(int{actual.SocksType}, int{expected.SocksType});
  EXPECT_EQ(actual.SocksHost, expected.SocksHost);
  EXPECT_EQ(actual.SocksPort, expected.SocksPort);
  EXPECT_EQ(actual.SocksAuth, expected.SocksAuth);
  EXPECT_EQ(actual.SocksUsername, expected.SocksUsername);
  EXPECT_EQ(actual.SocksPassword, expected.SocksPassword);
}

// The values follow the order of the fields: use, type, host, port, authentication, user name,
// password. The expected values in the cases below rely on the same order.
TSocksParam Defaults() { return TSocksParam{false, 2, "127.0.0.1", 1080, false, "", ""}; }

// User name and password are expected only when UseSocks and SocksAuth are both 1. SocksAuth
// itself is kept even with the proxy off, and a type of -1 is stored as 0xFF.
TEST_F(SettingsFile, LoadSocksSettingsReadsEachKeyWithItsRule) {
  struct TCase {
    const char* Name;
    const char* Ini;  // nullptr: no Bank.ini at all
    TSocksParam Expected;
  };
  const TCase cases[] = {
      {"no file", nullptr, Defaults()},
      {"empty file", "", Defaults()},
      {"every key",
       "[SocksParam]\nUseSocks=1\nSocksType=0\nSocksHost=10.0.0.8\nSocksPort=1081\n",
       {true, 0, "10.0.0.8", 1081, false, "", ""}},
      {"type above 3 is SOCKS 5",
       "[socksparam]\nsockstype=7\n",
       {false, 2, "127.0.0.1", 1080, false, "", ""}},
      {"type 3", "[SocksParam]\nSocksType=3\n", {false, 3, "127.0.0.1", 1080, false, "", ""}},
      {"negative type means no SOCKS",
       "[SocksParam]\nSocksType=-1\n",
       {false, 0xFF, "127.0.0.1", 1080, false, "", ""}},
      {"empty host", "[SocksParam]\nSocksHost=\n", Defaults()},
      {"auth without proxy reads no credentials",
       "[SocksParam]\nUseSocks=0\nSocksAuth=1\nSocksUsername=u\nSocksPassword=p\n",
       {false, 2, "127.0.0.1", 1080, true, "", ""}},
      {"proxy without auth reads no credentials",
       "[SocksParam]\nUseSocks=1\nSocksAuth=0\nSocksUsername=u\nSocksPassword=p\n",
       {true, 2, "127.0.0.1", 1080, false, "", ""}},
      {"clear password accepted",
       "[SocksParam]\nUseSocks=1\nSocksAuth=1\nSocksUsername=交易员\nSocksPassword=s3cret\n",
       {true, 2, "127.0.0.1", 1080, true, "交易员", "s3cret"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this the file of the previous case would remain for a case that wants none. In the
    // first round there is nothing to remove, and that must not be an error.
    RemoveFile(dir_.Path() + "Bank.ini");
    if (c.Ini != nullptr) WriteBankIni(c.Ini);
    // Whatever the session held before is replaced, credentials included.
    net_.SetSocksSettings(TSocksParam{true, 1, "old", 1, true, "olduser", "oldpass"});
    EXPECT_EQ(net_.LoadSocksSettings("Bank.ini"), "");
    ExpectSettings(net_.SocksSettings(), c.Expected);
  }
}

#ifdef _WIN32
TEST_F(SettingsFile, ProtectedPasswordIsOpenedForTheSameUser) {
  const std::string stored = ProtectPassword("代理 密码!");
  // An unmarked value would be loaded as clear text, and the checks below would then prove nothing
  // about opening a protected one.
  ASSERT_TRUE(IsProtectedPassword(stored));
  WriteBankIni("[SocksParam]\nUseSocks=1\nSocksAuth=1\nSocksUsername=u\nSocksPassword=" + stored + "\n");
  EXPECT_EQ(net_.LoadSocksSettings("Bank.ini"), "");
  EXPECT_EQ(net_.SocksSettings().SocksPassword, "代理 密码!");
  EXPECT_EQ(net_.SocksSettings().SocksUsername, "u");
}
#else
TEST_F(SettingsFile, ProtectedPasswordCannotBeOpenedHereAndSaysSo) {
  WriteBankIni(
      "[SocksParam]\nUseSocks=1\nSocksAuth=1\nSocksUsername=u\nSocksPassword=DPAPI:AQAAANCMnd8BFdERjHoAwE/"
      "Cl+s=\n");
  // The problem is returned as text instead of being thrown, so loading goes on and the other
  // settings can be checked below.
  const std::string problem = net_.LoadSocksSettings("Bank.ini");
  EXPECT_FALSE(problem.empty());
  const TSocksParam p = net_.SocksSettings();
  // The password is left empty; the stored, still protected text must not be passed on as if it
  // were the password.
  EXPECT_EQ(p.SocksPassword, "");
  // Everything else is loaded as usual.
  EXPECT_TRUE(p.UseSocks);
  EXPECT_TRUE(p.SocksAuth);
  EXPECT_EQ(p.SocksUsername, "u");
  EXPECT_THROW(ProtectPassword("x"), ProtectionError);
}
#endif

TEST_F(SettingsFile, ReadTimeOutDefaultsTo30000AndZeroMeansNone) {
  struct TCase {
    const char* Ini;
    int Expected;
  };
  // TimeOut is a different key and has no effect here. Zero and negative values both give 0, while
  // text that is no number gives the default of 30000.
  const TCase cases[] = {
      {nullptr, 30000},
      {"[system]\nTimeOut=5000\n", 30000},
      {"[SYSTEM]\nreadtimeout=1500\n", 1500},
      {"[system]\nReadTimeOut=0\n", 0},
      {"[system]\nReadTimeOut=-1\n", 0},
      {"[system]\nReadTimeOut=soon\n", 30000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Ini == nullptr ? "no file" : c.Ini);
    RemoveFile(dir_.Path() + "Bank.ini");
    if (c.Ini != nullptr) WriteBankIni(c.Ini);
    EXPECT_EQ(ReadTimeOutSetting(), c.Expected);
  }
}

TEST(PasswordProtection, ClearValuesPassUnchanged) {
  // The near misses show that the marker needs its colon and its capitals: "DPAPI" alone and
  // "dpapi:" both count as clear text. Empty text and surrounding spaces must also come back
  // untouched.
  for (const char* clear : {"", "secret", "DPAPI", "dpapi:lower-case is clear text", " 密码 "}) {
    EXPECT_FALSE(IsProtectedPassword(clear)) << clear;
    EXPECT_EQ(UnprotectPassword(clear), clear);
  }
}

}  // namespace
}  // namespace vantrel
