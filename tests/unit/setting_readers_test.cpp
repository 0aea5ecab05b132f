// Each fixed Bank.ini key's default is written once, in the settings table. The typed
// reads apply the table's defaults and rules; every reader a test can reach reads a
// Bank.ini without the key as the table's default (without any file: as its built-in
// value), and every value that starts as a default starts as the table's. A default
// written a second time somewhere drifts apart from the table here.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/bank_settings.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "controls/format_db_grid.h"
#include "controls/grid_param.h"
#include "forms/config_set.h"
#include "forms/library_state.h"
#include "forms/login_money.h"
#include "forms/proxy_set.h"
#include "forms/server_set.h"
#include "forms/test_speed.h"
#include "forms/vantrel_form.h"
#include "forms/web_post.h"
#include "net/read_timeout.h"
#include "net/socks_param.h"
#include "protocol/bank_paras.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "test_support.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"

namespace vantrel {
namespace {

// Checks the readers of Bank.ini against the settings table by turning both sides into text and
// comparing them. ReadEverything runs the readers and stores each value under a lower-cased
// "section.key" id; CheckAgainstTheTable then compares those ids and values with the table, so it
// has to run second. The typed reads are tested directly on small written files, and the start
// values on default-constructed objects. The fixtures all build on Home, which points the
// program's paths at a temporary folder, so a Bank.ini is there only once a test has written one.
std::string Text(const std::string& value) { return value; }
std::string Text(int value) { return std::to_string(value); }
// A string literal passed to Text would land here, because pointer to bool beats the conversion to
// std::string, and would print as "1". Pass a std::string instead.
std::string Text(bool value) { return value ? "1" : "0"; }
// Colours print as signed 32-bit numbers because Expected parses the table's text into an int.
// $FF00000F is 4278190095 unsigned and becomes -16777201 on both sides.
std::string Text(std::uint32_t colour) { return std::to_string(static_cast<std::int32_t>(colour)); }

// The table's value for a missing key, in the form of Text: decimal numbers, "1"/"0".
std::string Expected(const TSettingKey& key, bool fileExists) {
  // The built-in value counts only when there is no file and the key has one; otherwise Default
  // applies. An empty built-in value still counts as one: GridParam.TotalCN is "" without a file,
  // although its default is not empty.
  const std::string_view text = !fileExists && key.DefaultWithoutFile ? *key.DefaultWithoutFile : key.Default;
  if (key.Type == TSettingType::String) return std::string(text);
  int value = 0;
  // This also checks the table itself, since a non-string default that is no integer fails here
  // with the key's name. The expectation does not stop the test, so the comparison still runs
  // afterwards.
  EXPECT_TRUE(ParseIniInteger(text, value)) << key.Section << "." << key.Key;
  // A Boolean default is reduced to "1" or "0", so that it equals Text(bool) whatever non-zero
  // number the table holds.
  return key.Type == TSettingType::Boolean ? Text(value != 0) : Text(value);
}

// Names in the ini file match without case, so ids are lower-cased: "SocksParam" and "SocksPort"
// give "socksparam.socksport". Entries of Unreached must be written in this form, or they are
// never found.
std::string Id(std::string_view section, std::string_view key) {
  return AsciiLower(section) + "." + AsciiLower(key);
}

// Gives each test an empty folder as the home of Bank.ini and a headless user interface to create
// forms on.
class Home : public ::testing::Test {
 protected:
  // The old paths are saved in the initialiser list, before the body replaces them. AppPath and
  // HostExePath are global to the process, so they must be put back afterwards.
  Home() : oldApp_(AppPath()), oldHost_(HostExePath()) {
    SetAppPath(dir_.Path());
    SetHostExePath(dir_.Path());
  }
  // The destructor's body runs before the members are destroyed, so the global paths stop naming
  // the temporary folder while dir_ still exists.
  ~Home() override {
    SetAppPath(oldApp_);
    SetHostExePath(oldHost_);
  }
  // Tests write their text in UTF-8, but the file is stored as GBK, so Chinese captions are
  // converted on the way.
  void WriteIni(const std::string& utf8) const { WriteFileAtomic(BankIniPath(), Utf8ToGbk(utf8)); }

  TempDir dir_;
  THeadlessBackend ui_;

 private:
  std::string oldApp_;
  std::string oldHost_;
};

// --- The typed reads ---------------------------------------------------------------------

using SettingReads = Home;

TEST_F(SettingReads, ApplyTheIniRulesTheTablesDefaultsAndTheKeysRules) {
  struct Case {
    std::string_view Section, Key, Written, Read;
  };
  const Case cases[] = {
      {"system", "Port", "$3039", "12345"},
      {"system", "Port", "2000", "2000"},
      {"system", "Port", "abc", "12345"},  // not a number: the default
      {"system", "TimeOut", "", "5000"},
      {"system", "NetBank", "2", "1"},
      {"system", "PassOnlyNumber", "yes", "1"},
      {"system", "PassOnlyNumber", "0", "0"},
      {"system", "Post_Code", "gbk", "GBK"},          // kept upper-cased
      {"system", "Host", "", ""},                     // an empty host stays empty
      {"SocksParam", "SocksHost", "", "127.0.0.1"},   // an empty proxy host is the default
      {"SocksParam", "SocksHost", "proxy", "proxy"},  //
      {"SocksParam", "SocksType", "7", "2"},          // above 3: SOCKS 5
      {"SocksParam", "SocksType", "3", "3"},
      {"SocksParam", "SocksType", "-1", "-1"},  // "no SOCKS" is the caller's to read
      {"system", "DefaultIOType", "1", "1"},
      {"system", "DefaultIOType", "2", "0"},  // no direction: the default
      {"system", "DefaultIOType", "-1", "0"},
      {"system", "RequestTimeOut", "0", "60000"},  // a bound cannot be switched off
      {"system", "MaxReplyRows", "-5", "1000000"},
      {"system", "MaxReplyBytes", "4096", "4096"},
      {"GridParam", "SelectColor", "$00EFE3D6", "15721430"},
      {"GridParam", "SelectColor", "clRed", "12639424"},  // colour names are for the column lists only
      {"GridParam", "TitleUpColor", "$FF00000F", "-16777201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Section) + "." + std::string(c.Key) + "=" + std::string(c.Written));
    WriteIni("[" + std::string(c.Section) + "]\n" + std::string(c.Key) + "=" + std::string(c.Written) + "\n");
    const TIniFile ini(BankIniPath());
    const TSettingKey& key = SettingKey(c.Section, c.Key);
    switch (key.Type) {
      case TSettingType::String:
        EXPECT_EQ(ReadSettingString(ini, c.Section, c.Key), c.Read);
        break;
      case TSettingType::Integer:
        EXPECT_EQ(Text(ReadSettingInteger(ini, c.Section, c.Key)), c.Read);
        break;
      case TSettingType::Boolean:
        EXPECT_EQ(Text(ReadSettingBool(ini, c.Section, c.Key)), c.Read);
        break;
      case TSettingType::Colour:
        EXPECT_EQ(Text(ReadSettingColour(ini, c.Section, c.Key)), c.Read);
        break;
    }
  }
}

TEST_F(SettingReads, TakeTheBuiltInLookOnlyWhenThereIsNoFileAtAll) {
  // The same ini object is used before and after the file is written, so the test also relies on
  // the reads noticing a file that appears later.
  const TIniFile ini(BankIniPath());
  EXPECT_EQ(ReadSettingInteger(ini, "HeaderStyle", "RowHeight"), 20);
  EXPECT_EQ(ReadSettingColour(ini, "FooterStyle", "TextColor"), clRed);
  EXPECT_FALSE(ReadSettingBool(ini, "GridParam", "Fixed3DFlag"));
  EXPECT_EQ(ReadSettingString(ini, "GridParam", "TotalCN"), "");
  EXPECT_EQ(ReadSettingString(ini, "system", "Host"), "127.0.0.1");  // no built-in value of its own

  // The file now exists but has none of the other keys read here. Its mere existence switches
  // RowHeight from the built-in 20 to the default 21, and the footer's text from red to black.
  WriteIni("[system]\nHost=10.0.0.1\n");
  EXPECT_EQ(ReadSettingInteger(ini, "HeaderStyle", "RowHeight"), 21);
  EXPECT_EQ(ReadSettingColour(ini, "FooterStyle", "TextColor"), clBlack);
  EXPECT_TRUE(ReadSettingBool(ini, "GridParam", "Fixed3DFlag"));
  EXPECT_EQ(ReadSettingString(ini, "GridParam", "TotalCN"), "合计");
}

TEST(SettingKeys, NamesMatchWithoutCaseAndAnythingElseIsAProgrammingError) {
  const TIniFile ini("/nonexistent/Bank.ini");
  EXPECT_EQ(ReadSettingInteger(ini, "SYSTEM", "port"), 12345);
  // Comparing addresses shows that both lookups, in different spellings, return the same table
  // entry and not equal copies.
  EXPECT_EQ(&SettingKey("socksparam", "SOCKSPORT"), FindSettingKey("SocksParam", "SocksPort"));

  // Each misuse is wrapped in a lambda so that it runs only inside EXPECT_THROW below, and one
  // that fails to throw does not keep the others from being tried.
  const std::vector<std::function<void()>> misuses = {
      [&] { ReadSettingString(ini, "system", "NoSuchKey"); },
      [&] { ReadSettingInteger(ini, "MoneyServer1", "Port"); },  // formed at run time: not in the table
      [&] { ReadSettingInteger(ini, "system", "Host"); },        // a string read as a number
      [&] { ReadSettingBool(ini, "system", "Port"); },
      [&] { ReadSettingInteger(ini, "GridParam", "SelectColor"); },  // a colour is read as a colour
      [&] { ReadSettingColour(ini, "HeaderStyle", "FontSize"); },
      [&] { SettingDefaultString("system", "TimeOut"); },
      [&] { SettingDefaultInteger("LabelCaption", "frmNoSuchForm"); },
  };
  // The index is printed because the lambdas have no names; it counts from 0 in the order of the
  // list above.
  for (std::size_t i = 0; i < misuses.size(); ++i) EXPECT_THROW(misuses[i](), std::logic_error) << i;
}

// --- Every reader against the table ------------------------------------------------------

struct TReading {
  // Used only in failure messages, to tell apart several readers of the same key.
  std::string Reader;
  // Already in the form of Text, so it can be compared directly with Expected.
  std::string Value;
};
using TReadings = std::map<std::string, std::vector<TReading>>;

// Fixed keys that no reader reachable here reads, and why.
const std::map<std::string, std::string_view> Unreached = {
    {"system.passonlynumber", "the funds form's settings"},
    {"system.autoqueryflag", "the funds form's settings"},
    {"system.moneypassmaxlen", "the funds form's settings"},
    {"system.bankpassmaxlen", "the funds form's settings"},
    {"system.windowopenurl", "the funds form's settings"},
    {"system.defaultiotype", "the funds form's settings"},
    {"system.post_code", "read only when a login is answered with a page; see StartValues"},
    {"moneyserver.count", "the server list's"},
    {"gridparam.footercolor", "the footer takes FooterStyle's colour"},
    {"selfont.fontcharset", "no reader"},
    {"selfont.fontname", "no reader"},
    {"selfont.textcolor", "no reader"},
    {"selfont.fontsize", "no reader"},
    {"selfont.fontbold", "no reader"},
    {"selfont.fontitalic", "no reader"},
    {"selfont.fontunderline", "no reader"},
    {"selfont.fontdelline", "no reader"},
    {"selfont.color", "no reader"},
    {"selfont.rowheight", "no reader"},
};

class SettingReaders : public Home {
 protected:
  void Add(std::string_view section, std::string_view key, std::string reader, std::string value) {
    // Readings are appended, not replaced, so each reader of a shared key is checked.
    // system.ReadTimeOut, for example, gets one from TBankParas::Load and one from
    // ReadTimeOutSetting.
    readings_[Id(section, key)].push_back({std::move(reader), std::move(value)});
  }

  void AddStyle(std::string_view section, const TGridStyle& style) {
    const std::string r = "TGridParam " + std::string(section);
    Add(section, "FontCharset", r, Text(style.Font.Charset));
    Add(section, "FontName", r, Text(style.Font.Name));
    Add(section, "TextColor", r, Text(style.Font.Color));
    Add(section, "FontSize", r, Text(style.Font.Size()));
    // Style is a set of bits. The comparison with 0 turns the tested bit into a bool; without it
    // the number of the bit itself would be recorded instead of "1".
    Add(section, "FontBold", r, Text((style.Font.Style & fsBold) != 0));
    Add(section, "FontItalic", r, Text((style.Font.Style & fsItalic) != 0));
    Add(section, "FontUnderLine", r, Text((style.Font.Style & fsUnderline) != 0));
    Add(section, "FontDelLine", r, Text((style.Font.Style & fsStrikeOut) != 0));
    Add(section, "Color", r, Text(style.Color));
    Add(section, "RowHeight", r, Text(style.RowHeight));
  }

  // Runs every reader on the Bank.ini as it is (or is not) and records what it read.
  void ReadEverything(bool fileExists) {
    {
      TBankParas paras;
      paras.Load();
      const std::string r = "TBankParas::Load";
      Add("system", "Host", r, paras.Host);
      Add("system", "Port", r, Text(paras.Port));
      Add("system", "TimeOut", r, Text(paras.TimeOut));
      Add("system", "NetBank", r, Text(paras.NetBank));
      Add("system", "ConnectStyle", r, Text(paras.ConnectStyle));
      Add("system", "ReadTimeOut", r, Text(paras.ReadTimeOut));
      Add("system", "DefaultKey", r, paras.DefaultKey);
      Add("system", "RequestTimeOut", r, Text(paras.RequestTimeOut));
      Add("system", "MaxReplyBytes", r, Text(paras.MaxReplyBytes));
      Add("system", "MaxReplyPackets", r, Text(paras.MaxReplyPackets));
      Add("system", "MaxReplyRows", r, Text(paras.MaxReplyRows));
      for (std::size_t i = 0; i < paras.Items.size(); ++i)
        Add("OptionKind", "Item" + std::to_string(i), r, paras.Items[i]);
    }
    Add("system", "ReadTimeOut", "ReadTimeOutSetting", Text(ReadTimeOutSetting()));
    Add("system", "DefaultKey", "DefaultSessionKey", DefaultSessionKey());

    TLibraryState state;
    {
      TBankLogin login(state.Session);
      for (int i = 1; i <= 9; ++i) {
        const std::string key = "hn000" + std::to_string(i);
        Add("Values", key, "TBankTransfer::ValueText", login.ValueText(key));
      }
      Add("system", "ConnectStyle", "TSession::KeepConnection after a request",
          Text(state.Session.KeepConnection));
    }

    EXPECT_EQ(state.Net.LoadSocksSettings("Bank.ini"), "");
    const TSocksParam socks = state.Net.SocksSettings();
    const std::string r = "TNetState::LoadSocksSettings";
    Add("SocksParam", "UseSocks", r, Text(socks.UseSocks));
    Add("SocksParam", "SocksType", r, Text(int{socks.SocksType}));
    Add("SocksParam", "SocksHost", r, socks.SocksHost);
    Add("SocksParam", "SocksPort", r, Text(socks.SocksPort));
    Add("SocksParam", "SocksAuth", r, Text(socks.SocksAuth));
    Add("SocksParam", "SocksUsername", r, socks.SocksUsername);  // not read: UseSocks is off
    Add("SocksParam", "SocksPassword", r, socks.SocksPassword);

    state.Net.LoadTlsSettings("Bank.ini");
    const TTlsParam tls = state.Net.TlsSettings();
    const std::string t = "TNetState::LoadTlsSettings";
    Add("system", "UseTls", t, Text(tls.UseTls));
    Add("system", "TlsPin", t, tls.TlsPin);
    Add("system", "TlsServerName", t, tls.TlsServerName);

    {
      const TGridParam p;
      AddStyle("HeaderStyle", p.HeaderStyle());
      AddStyle("DataStyle", p.DataStyle());
      AddStyle("FooterStyle", p.FooterStyle());
      const std::string g = "TGridParam";
      Add("GridParam", "TitleUpColor", g, Text(p.TitleUpColor()));
      Add("GridParam", "TitleHotColor", g, Text(p.TitleHotColor()));
      Add("GridParam", "OldColor", g, Text(p.OldColor()));
      Add("GridParam", "EvenColor", g, Text(p.EvenColor()));
      Add("GridParam", "SelectColor", g, Text(p.SelectColor()));
      Add("GridParam", "FocusColColor", g, Text(p.FocusColColor()));
      Add("GridParam", "CheckedColor", g, Text(p.CheckedColor()));
      Add("GridParam", "TitleLineColor", g, Text(p.TitleLineColor()));
      Add("GridParam", "DataLineColor", g, Text(p.DataLineColor()));
      Add("GridParam", "ChangeHeadColorFlag", g, Text(p.ChangeHeadColorFlag()));
      Add("GridParam", "ChangeDataColorFlag", g, Text(p.ChangeDataColorFlag()));
      Add("GridParam", "Fixed3DFlag", g, Text(p.Fixed3DFlag()));
      Add("GridParam", "LinesFlag", g, Text(p.LinesFlag()));
      Add("GridParam", "RowSelectFlag", g, Text(p.RowSelectFlag()));
      Add("GridParam", "FooterCountFlag", g, Text(p.FooterCountFlag()));
      Add("GridParam", "ColumnsHintFlag", g, Text(p.ColumnsHintFlag()));
      Add("GridParam", "CreateIndexFlag", g, Text(p.CreateIndexFlag()));
    }
    {
      auto form = CreateForm<TForm>("frmGrid");
      auto& grid = form->Make<TDBGrid>(*form, "DBGrid1");
      TFormatDBGrid formatter(*form);
      Add("GridParam", "TotalCN", "TFormatDBGrid", formatter.TotalCaption());
      Add("GridParam", "ButtonBMPFile", "TFormatDBGrid", formatter.ButtonGlyphFileName);
      formatter.FormatDBGrid(grid, true, true, false);
      // The menu exists only with [GridMenu], so only when there is a file.
      std::function<void(const std::vector<TMenuItem*>&)> walk = [&](const std::vector<TMenuItem*>& items) {
        for (TMenuItem* item : items) {
          Add("GridMenuIcon", item->Name(), "TFormatDBGrid::BuildGridMenu", Text(item->ImageIndex()));
          walk(item->Items());
        }
      };
      walk(formatter.GridPopupMenu().Items());
      EXPECT_EQ(formatter.GridPopupMenu().Items().empty(), !fileExists);
    }

    // The window captions: the design caption, as no [LabelCaption] replaces it.
    auto caption = [&](const TForm& form) { Add("LabelCaption", form.Name(), "FormCreate", form.Caption()); };
    caption(*TfrmNoneForm::Create<TfrmLoginMoney>(0, true, state));
    caption(*TfrmNoneForm::Create<TfrmVantrel>(0, true, state));
    caption(*TfrmNoneForm::Create<TfrmConfig>(0, true));
    caption(*TfrmNoneForm::Create<TfrmConfigSet>(0, true, state.Net));
    caption(*TfrmNoneForm::Create<TfrmTestSpeed>(0, true, state.Net));
    caption(*TfrmNoneForm::Create<TfrmProxySet>(0, true, state.Net));
  }

  void CheckAgainstTheTable(bool fileExists) {
    for (const auto& [id, readings] : readings_) {
      // The id is split at its first dot, so a section name must not contain one.
      const auto dot = id.find('.');
      if (FindSettingKey(id.substr(0, dot), id.substr(dot + 1)) == nullptr)
        ADD_FAILURE() << id << " is read but is not in the settings table";
    }
    // The first loop finds readings without a table entry; this one finds table entries without a
    // reading. Together they keep the table and the readers in step when a key is added or
    // removed.
    for (const TSettingKey& key : BankSettingKeys()) {
      const std::string id = Id(key.Section, key.Key);
      const auto found = readings_.find(id);
      // Without a file there is no grid menu, so no icon is read.
      const bool unreached = Unreached.contains(id) || (!fileExists && key.Section == "GridMenuIcon");
      if (found == readings_.end()) {
        EXPECT_TRUE(unreached) << id << ": no reader checked here; add one, or list it as unreached";
        // A key without readings must not reach the comparison below, as found would be the end
        // iterator there.
        continue;
      }
      // Keeps the unreached list honest: a key that gains a reader fails here until its entry is
      // removed.
      EXPECT_FALSE(unreached) << id << " is read now: take it off the unreached list";
      for (const TReading& reading : found->second)
        EXPECT_EQ(reading.Value, Expected(key, fileExists)) << id << " as " << reading.Reader << " reads it";
    }
  }

  TReadings readings_;
};

TEST_F(SettingReaders, WithoutBankIniEveryReaderTakesTheTablesValue) {
  // The flag only tells the checks what to expect; it creates no file. It is true to the facts
  // here because this test never calls WriteIni.
  ReadEverything(false);
  CheckAgainstTheTable(false);
}

TEST_F(SettingReaders, WithABankIniThatLacksTheKeysEveryReaderTakesTheTablesDefault) {
  // No fixed key at all; the grid menu's captions let the menu icons be read.
  WriteIni("[GridMenu]\n1=a\n2=b\n3=c\n4=d\n5=导出\n6=Excel\n7=网页\n8=文本\n9=打印\n10=j\n");
  // The file holds nothing but [GridMenu], so every fixed key is still absent and the plain
  // defaults are expected, not the built-in values.
  ReadEverything(true);
  CheckAgainstTheTable(true);
}

// Values that hold a default before any file is read start as the table's.
using StartValues = Home;

TEST_F(StartValues, AreTheTablesDefaults) {
  const TBankParas paras;
  const TSocksParam socks;
  const TPostEncoding encoding;
  TNetState net;
  const TSession session(net);
  const middleware::TServerOptions simulator;
  struct Case {
    std::string_view Section, Key, Holder;
    std::string Value;
  };
  const Case cases[] = {
      {"system", "Host", "TBankParas", paras.Host},
      {"system", "Port", "TBankParas", Text(paras.Port)},
      {"system", "Port", "TBankParas::DefaultPort", Text(paras.DefaultPort)},
      {"system", "TimeOut", "TBankParas", Text(paras.TimeOut)},
      {"system", "NetBank", "TBankParas", Text(paras.NetBank)},
      {"system", "ConnectStyle", "TBankParas", Text(paras.ConnectStyle)},
      {"system", "ReadTimeOut", "TBankParas", Text(paras.ReadTimeOut)},
      {"system", "DefaultKey", "TBankParas", paras.DefaultKey},
      {"system", "RequestTimeOut", "TBankParas", Text(paras.RequestTimeOut)},
      {"system", "MaxReplyBytes", "TBankParas", Text(paras.MaxReplyBytes)},
      {"system", "MaxReplyPackets", "TBankParas", Text(paras.MaxReplyPackets)},
      {"system", "MaxReplyRows", "TBankParas", Text(paras.MaxReplyRows)},
      {"system", "DefaultKey", "BuiltInSessionKey", BuiltInSessionKey()},
      {"system", "ConnectStyle", "TSession::KeepConnection", Text(session.KeepConnection)},
      {"system", "Post_Code", "TPostEncoding", encoding.Name()},
      {"SocksParam", "UseSocks", "TSocksParam", Text(socks.UseSocks)},
      {"SocksParam", "SocksType", "TSocksParam", Text(int{socks.SocksType})},
      {"SocksParam", "SocksHost", "TSocksParam", socks.SocksHost},
      {"SocksParam", "SocksPort", "TSocksParam", Text(socks.SocksPort)},
      {"SocksParam", "SocksAuth", "TSocksParam", Text(socks.SocksAuth)},
      {"SocksParam", "SocksUsername", "TSocksParam", socks.SocksUsername},
      {"SocksParam", "SocksPassword", "TSocksParam", socks.SocksPassword},
      // The simulator answers a client that has no Bank.ini.
      {"system", "Port", "the simulator's port", Text(simulator.Port)},
      {"system", "DefaultKey", "the simulator's key", simulator.DefaultKey},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Value, Expected(SettingKey(c.Section, c.Key), true))
        << c.Section << "." << c.Key << " in " << c.Holder;
}

}  // namespace
}  // namespace vantrel
