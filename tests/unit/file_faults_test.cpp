// Files that fail under the module: a trader's log that cannot be written (a link to
// /dev/full), a Bank.ini marked read-only when the proxy dialog or the server list
// saves, and a Bank.ini with bytes that are no GBK or a line of 10 MB. Each gives a
// clear message or the defaults, and loses nothing: a file that is not written keeps
// every byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ini_file.h"
#include "forms/config_set.h"
#include "forms/proxy_set.h"
#include "forms/server_set.h"
#include "forms/vantrel_form.h"
#include "protocol/bank_transfer.h"
#include "vantrel_form_fixture.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class FileFaults : public VantrelForm {
 protected:
  FileFaults() {
    ui.SetMessageBoxResponder(
        [](const THeadlessBackend::TMessageBoxCall& call) { return (call.Flags & 0x0F) == 4 ? mrYes : 1; });
  }
  ~FileFaults() override {
    if (sim_) sim_->Stop();
    MakeWritable();
  }
  std::string IniPath() const { return home_.Path() + "Bank.ini"; }
  std::string IniBytes() const { return ReadWholeFile(IniPath()).value_or("(none)"); }
  void MakeReadOnly() {
    fs::permissions(IniPath(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  void MakeWritable() {
    std::error_code ec;
    fs::permissions(IniPath(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  // Nothing but Bank.ini and the folders of logs and resources: no scratch copy or
  // temporary file is left.
  void ExpectNoLeftovers() {
    for (const auto& entry : fs::directory_iterator(home_.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "Bank.ini" || name == "logs" || name == "res") << name;
    }
  }
  bool BoxSays(const std::string& text) const { return AnyBoxContains(text); }
};

#ifndef _WIN32
TEST_F(FileFaults, ATraderLogThatCannotBeWrittenHidesNoOutcomeAndStopsNoTransfer) {
  StartSimulator();
  fs::create_directories(home_.Path() + "logs");
  const std::string log = TraderLogFileName(home_.Path() + "logs/", "A001", NowLocal());
  ASSERT_EQ(::symlink("/dev/full", log.c_str()), 0);
  const auto before = sim_->Market().Trader("A001").value().MarketFunds;
  LogIn("A001");
  Open("A001", [&](TfrmVantrel& f) {
    for (int transfer = 0; transfer < 2; ++transfer) {
      SCOPED_TRACE(transfer);
      ui.ClearMessageBoxes();
      ASSERT_TRUE(ui.Focus(f.txtMoneyPass1));
      ui.TypeText(f, "123456");
      f.txtMoney1.SetText("100");
      ASSERT_TRUE(ui.Click(f.btnOk1));
      // The outcome is shown; the file's trouble is told once, after it.
      EXPECT_TRUE(BoxSays("入金成功!"));
      EXPECT_EQ(BoxSays("无法写入日志文件 " + log), transfer == 0);
    }
    // The log page holds what the file could not.
    std::string page;
    for (const auto& line : f.RichLogs.Lines()) page += line + "\n";
    EXPECT_NE(page.find("入金成功!"), std::string::npos) << page;
    EXPECT_NE(page.find("无法写入日志文件"), std::string::npos) << page;
  });
  EXPECT_EQ(sim_->Market().Trader("A001").value().MarketFunds, before + 20000);
}
#endif

TEST_F(FileFaults, AReadOnlyBankIniKeepsItsBytesWhenTheProxyDialogSaves) {
  CreateDirectoryLevel(home_.Path() + "logs");
  MakeReadOnly();
  const std::string before = IniBytes();
  auto dialog = TfrmNoneForm::Create<TfrmProxySet>(0, true, state_.Net);
  ASSERT_TRUE(ui.Click(dialog->ChkProxy));
  ASSERT_TRUE(ui.Click(dialog->btnOk));
  EXPECT_EQ(IniBytes(), before);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_NE(ui.MessageBoxes()[0].Text.find("代理设置未能保存到 Bank.ini："), std::string::npos);
  EXPECT_NE(ui.MessageBoxes()[0].Text.find("只读"), std::string::npos) << ui.MessageBoxes()[0].Text;
  EXPECT_TRUE(state_.Net.SocksSettings().UseSocks);  // in use all the same
  ExpectNoLeftovers();
}

TEST_F(FileFaults, AReadOnlyBankIniKeepsItsServersWhenTheServerListSaves) {
  MakeReadOnly();
  const std::string before = IniBytes();
  ui.OnModal("frmConfig", [&](TForm& f) {
    auto& e = static_cast<TfrmConfig&>(f);
    ui.SetText(e.txtServerName, "新站");
    ui.SetText(e.txtServerIP, "10.0.0.9");
    ui.SetText(e.txtPort, "8009");
    ui.Click(e.btnOk);
  });
  auto list = TfrmNoneForm::Create<TfrmConfigSet>(0, true, state_.Net);
  list->SectionPrefix = "MoneyServer";
  ui.OnModal("frmConfigSet", [&](TForm& f) {
    auto& d = static_cast<TfrmConfigSet&>(f);
    ui.Click(d.btnAdd);
    ui.CloseByUser(d);
  });
  list->ShowModal();
  EXPECT_EQ(IniBytes(), before);
  EXPECT_TRUE(BoxSays("服务器列表未能保存到 Bank.ini："))
      << (ui.MessageBoxes().empty() ? "" : ui.MessageBoxes()[0].Text);
  ExpectNoLeftovers();
}

// Bytes that are no GBK and a 10 MB line around the keys: the keys still read, a
// value that cannot be read gives its default, and a save keeps every other byte.
TEST_F(FileFaults, ABankIniWithBadBytesOrAHugeLineStillReadsAndKeepsThem) {
  const std::string sample = IniBytes();
  const std::string huge = "; " + std::string(10 * 1024 * 1024, 'x') + "\r\n";
  const std::string badBytes = "BadValue=\x81\x20\xFF\x80\r\n";
  for (const std::string& extra : {huge, badBytes}) {
    SCOPED_TRACE(extra.size());
    std::string text = sample;
    text.insert(text.find("[system]\r\n") + 10, extra);
    WriteFileAtomic(IniPath(), text);
    const TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("system", "Host", ""), "127.0.0.1");
    EXPECT_EQ(ini.ReadInteger("system", "TimeOut", 0), 5000);
    EXPECT_EQ(ini.ReadString("LabelCaption", "frmLoginMoney", "").empty(), false);
    try {
      (void)ini.ReadString("system", "BadValue", "默认");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a value that is no GBK threw: " << e.what();
    }

    auto dialog = TfrmNoneForm::Create<TfrmProxySet>(0, true, state_.Net);
    ASSERT_TRUE(ui.Click(dialog->ChkProxy));
    ASSERT_TRUE(ui.Click(dialog->btnOk));
    const std::string after = IniBytes();
    EXPECT_NE(after.find(extra), std::string::npos);
    EXPECT_EQ(TIniFile(IniPath()).ReadBool("SocksParam", "UseSocks", false),
              state_.Net.SocksSettings().UseSocks);
    ExpectNoLeftovers();
  }
}

}  // namespace
}  // namespace vantrel
