// The proxy settings dialog driven headless: what it shows from Bank.ini, its enabled
// states, the password filter, and what "应  用" writes to the session and the file.

#include "forms/proxy_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "net/socks_param.h"
#include "test_support.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// Drives the proxy dialog through full round trips in a temporary directory: a test seeds
// Bank.ini, opens the form on net_, works the controls through the headless backend, presses a
// button, and compares the file, the session and the recorded message boxes. Opening already loads
// the file into net_ and may raise a message box, so the seeding has to come before Open. File and
// session are checked separately because applying can leave them different: credentials may stay
// in memory while their lines leave the file. Forms are locals of the test bodies, so they are
// gone before the fixture's members.
class ProxySet : public ::testing::Test {
 protected:
  void WriteBankIni(const std::string& utf8) { WriteFileAtomic(BankIniPath(), Utf8ToGbk(utf8)); }
  // Raw bytes rather than parsed values, so a comparison before and after also catches changed
  // line ends, order or encoding. A file that cannot be read counts as empty.
  std::string BankIniBytes() const { return ReadWholeFile(BankIniPath()).value_or(""); }
  // "key=value" of [SocksParam] in file order.
  std::vector<std::string> Section() const {
    // A new TIniFile per call reads what is on disk now. The vector keeps the order, so an
    // expected list fails on a moved or surplus line as well as on a wrong value.
    std::vector<std::string> lines;
    for (const TIniEntry& e : TIniFile(BankIniPath()).ReadSectionEntries("SocksParam"))
      lines.push_back(e.Key + "=" + e.Value);
    return lines;
  }
  std::unique_ptr<TfrmProxySet> Open() { return TfrmNoneForm::Create<TfrmProxySet>(0, true, net_); }

  TempDir dir_;
  // Needs dir_ constructed first. Members are destroyed in reverse order, so the path scope also
  // ends while dir_ still exists.
  TPathsScope paths_{dir_.Path()};
  TNetState net_;
  THeadlessBackend ui;
};

constexpr const char* FullSettings =
    "[system]\r\nHost=127.0.0.1\r\n\r\n"
    "[SocksParam]\r\nUseSocks=1\r\nSocksType=3\r\nSocksHost=10.1.2.3\r\nSocksPort=3128\r\n"
    "SocksAuth=1\r\nSocksUsername=trader\r\nSocksPassword=abc123\r\n\r\n"
    "[LabelCaption]\r\nfrmLoginMoney=登录\r\n";

TEST_F(ProxySet, LayoutAndCaptions) {
  WriteBankIni("[LabelCaption]\r\nfrmProxySet=代理服务器\r\n");
  auto form = Open();
  EXPECT_EQ(form->Name(), "frmProxySet");
  EXPECT_EQ(form->Caption(), "代理服务器");  // replaceable like every window's
  EXPECT_EQ(form->Width(), 406);
  EXPECT_EQ(form->Height(), 297);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::Dialog);
  EXPECT_EQ(form->OwnerWindow(), 0u);
  // The rows hold references to the form's controls, so the table must not outlive form.
  const struct {
    const TControl& Control;
    const TControl& Parent;
    const char* Caption;
  } cases[] = {
      {form->ChkProxy, form->PanMore, "通过以下代理服务器访问"},
      {form->GroupBox, form->PanMore, "代理设置"},
      {form->RadSock1, form->GroupBox, "SOCK4"},
      {form->RadSock2, form->GroupBox, "SOCK4A"},
      {form->RadSock3, form->GroupBox, "SOCK5"},
      {form->RadSock4, form->GroupBox, "HTTP 1.1"},
      {form->lblSocksHost, form->GroupBox, "服务器地址："},
      {form->lblSocksPort, form->GroupBox, "端口："},
      {form->ChkID, form->GroupBox, "需要身份验证"},
      {form->lblSocksUsername, form->GroupBox, "用户名："},
      {form->lblSocksPassword, form->GroupBox, "密码："},
      {form->btnOk, form->PanStatu, "应  用"},
      {form->btnExit, form->PanStatu, "返  回"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Control.Name());
    EXPECT_EQ(c.Control.Caption(), c.Caption);
    EXPECT_EQ(c.Control.Parent(), &c.Parent);
    // Everything lies inside its parent.
    const TRect r = c.Control.BoundsRect();
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, c.Parent.ClientWidth());
    EXPECT_LE(r.Bottom, c.Parent.ClientHeight());
  }
  EXPECT_EQ(form->txtServerIP.Parent(), &form->GroupBox);
  EXPECT_EQ(form->txtPass.PasswordChar(), U'*');
  // Equal zero limits do not confine the value: other tests hold 3128 and 8080 in this box.
  EXPECT_EQ(form->txtServerPort.MinValue(), 0);
  EXPECT_EQ(form->txtServerPort.MaxValue(), 0);
  // The radio buttons lie in one row.
  EXPECT_EQ(form->RadSock1.Top(), form->RadSock4.Top());
  EXPECT_LT(form->RadSock3.BoundsRect().Right, form->RadSock4.Left());
  // Tab order: the inputs from top to bottom, then the buttons; of the radio buttons
  // only the checked one (SOCKS 5 by default) is a tab stop.
  std::vector<std::string> order;
  // Enabled is deliberately no part of this filter: without [SocksParam] the group is disabled,
  // yet its inputs belong to the order. The visibility check drops txtServerHost, which is hidden
  // while the address box can hold the host.
  for (TControl* c : form->TabOrderList())
    if (c->TabStop() && c->Visible()) order.push_back(c->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"ChkProxy", "RadSock3", "txtServerIP", "txtServerPort", "ChkID",
                                             "txtUser", "txtPass", "btnOk", "btnExit"}));
}

TEST_F(ProxySet, OpensWithTheStoredSettings) {
  WriteBankIni(FullSettings);
  auto form = Open();
  EXPECT_TRUE(form->ChkProxy.Checked());
  // Stored types count from 0 and the buttons from 1, so SocksType=3 checks RadSock4.
  EXPECT_TRUE(form->RadSock4.Checked());
  EXPECT_FALSE(form->RadSock3.Checked());
  EXPECT_EQ(form->txtServerIP.IPText(), "10.1.2.3");
  // Two controls share the host: the address box shows a plain dotted address, and the text box
  // takes over for anything the address box cannot reproduce.
  EXPECT_TRUE(form->txtServerIP.Visible());
  EXPECT_FALSE(form->txtServerHost.Visible());
  EXPECT_EQ(form->txtServerPort.Value(), 3128);
  EXPECT_TRUE(form->ChkID.Checked());
  EXPECT_EQ(form->txtUser.Text(), "trader");
  EXPECT_EQ(form->txtPass.Text(), "abc123");
  // The password was stored in clear text, which opens without a notice.
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(ProxySet, EnabledStatesFollowBothCheckBoxes) {
  struct TCase {
    const char* Ini;
    bool Group;
    bool Credentials;
  };
  // The third row separates the two rules: with the proxy off and authentication on, txtUser and
  // txtPass are enabled themselves, but the disabled group still makes their EnabledChain() false.
  const TCase cases[] = {
      {"", false, false},
      {"[SocksParam]\r\nUseSocks=1\r\n", true, false},
      {"[SocksParam]\r\nUseSocks=0\r\nSocksAuth=1\r\n", false, true},
      {"[SocksParam]\r\nUseSocks=1\r\nSocksAuth=1\r\n", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Ini);
    WriteBankIni(c.Ini);
    auto form = Open();
    EXPECT_EQ(form->GroupBox.Enabled(), c.Group);
    for (TControl* child : form->GroupBox.Controls()) {
      // These two follow ChkID as well as the group, so they are checked on their own below.
      if (child == &form->txtUser || child == &form->txtPass) continue;
      EXPECT_EQ(child->EnabledChain(), c.Group) << child->Name();
    }
    EXPECT_EQ(form->txtUser.Enabled(), c.Credentials);
    EXPECT_EQ(form->txtPass.Enabled(), c.Credentials);
    EXPECT_EQ(form->txtPass.EnabledChain(), c.Group && c.Credentials);
  }
  // The trader's clicks: the proxy box first enables everything, the credentials
  // stay with their own box.
  WriteBankIni("");
  auto form = Open();
  ASSERT_TRUE(ui.Click(form->ChkProxy));
  EXPECT_TRUE(form->GroupBox.Enabled());
  EXPECT_TRUE(form->txtServerIP.EnabledChain());
  EXPECT_FALSE(form->txtUser.Enabled());
  ASSERT_TRUE(ui.Click(form->ChkID));
  EXPECT_TRUE(form->txtUser.EnabledChain());
  ASSERT_TRUE(ui.Click(form->ChkProxy));
  EXPECT_FALSE(form->GroupBox.Enabled());
  // The flag of ChkID itself is off, not merely masked by its parent; the credential boxes differ
  // in that their own flag follows the check mark of ChkID.
  EXPECT_FALSE(form->ChkID.Enabled());
  EXPECT_TRUE(form->txtUser.Enabled());  // ChkID is still checked
  EXPECT_FALSE(form->txtUser.EnabledChain());
}

TEST_F(ProxySet, PasswordTakesAsciiLettersAndDigitsOnly) {
  // Both flags are needed for txtPass to be enabled through its whole parent chain before it is
  // given the focus.
  WriteBankIni("[SocksParam]\r\nUseSocks=1\r\nSocksAuth=1\r\n");
  auto form = Open();
  ASSERT_TRUE(ui.Focus(form->txtPass));
  // Rejected characters are dropped one by one and do not end the input: the x after the Chinese
  // text still arrives, giving aZ9x.
  ui.TypeText(*form, "aZ9 !-_.é密码x");
  EXPECT_EQ(form->txtPass.Text(), "aZ9x");
  // Backspace is neither a letter nor a digit, but must pass the filter, or the trader could not
  // correct a typing mistake.
  ui.PressKey(*form, vk::Back);
  EXPECT_EQ(form->txtPass.Text(), "aZ9");
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

// What applying writes, after the trader's changes on the opened dialog.
struct TApplyCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char* Name;
  // A plain function pointer: the lambdas in the table cannot capture, and get the backend and the
  // form as arguments.
  void (*Change)(THeadlessBackend& ui, TfrmProxySet& form);
  std::vector<std::string> Section;
  // Expected separately from Section, because dropping credentials from the file leaves them in
  // the session.
  TSocksParam Memory;
};

// Found by GoogleTest through argument-dependent lookup; failures then show the case's name
// instead of a dump of its bytes.
void PrintTo(const TApplyCase& c, std::ostream* os) { *os << c.Name; }

// ProxySet already brings testing::Test, so only the parameter interface is added; deriving from
// TestWithParam would bring in a second Test base.
class ProxySetApply : public ProxySet, public ::testing::WithParamInterface<TApplyCase> {};

TEST_P(ProxySetApply, WritesTheSectionInOrderAndUpdatesTheSession) {
  WriteBankIni(FullSettings);
  auto form = Open();
  GetParam().Change(ui, *form);
  ASSERT_TRUE(ui.Click(form->btnOk));
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_TRUE(ui.MessageBoxes().empty());
  EXPECT_EQ(Section(), GetParam().Section);
  const TSocksParam p = net_.SocksSettings();
  const TSocksParam& e = GetParam().Memory;
  EXPECT_EQ(p.UseSocks, e.UseSocks);
  // Widened to int so that a failure prints a number instead of a character.
  EXPECT_EQ(int{p.SocksType}, int{e.SocksType});
  EXPECT_EQ(p.SocksHost, e.SocksHost);
  EXPECT_EQ(p.SocksPort, e.SocksPort);
  EXPECT_EQ(p.SocksAuth, e.SocksAuth);
  EXPECT_EQ(p.SocksUsername, e.SocksUsername);
  EXPECT_EQ(p.SocksPassword, e.SocksPassword);
  // The other sections are kept as they were.
  const TIniFile ini(BankIniPath());
  EXPECT_EQ(ini.ReadString("system", "Host", ""), "127.0.0.1");
  EXPECT_EQ(ini.ReadString("LabelCaption", "frmLoginMoney", ""), "登录");
}

// Taken together the cases show when credential lines are written: with both proxy and
// authentication on. Switching either one off removes user name and password from the file, while
// SocksAuth keeps its own value even with the proxy off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxySetApply,
    ::testing::Values(
        TApplyCase{"AuthenticationOffDropsTheCredentialsFromTheFileOnly",
                   [](THeadlessBackend& ui, TfrmProxySet& f) { ui.Click(f.ChkID); },
                   {"UseSocks=1", "SocksType=3", "SocksHost=10.1.2.3", "SocksPort=3128", "SocksAuth=0"},
                   {true, 3, "10.1.2.3", 3128, false, "trader", "abc123"}},
        TApplyCase{"ProxyOffKeepsTypeHostPortAndTheAuthenticationFlag",
                   [](THeadlessBackend& ui, TfrmProxySet& f) { ui.Click(f.ChkProxy); },
                   {"UseSocks=0", "SocksType=3", "SocksHost=10.1.2.3", "SocksPort=3128", "SocksAuth=1"},
                   {false, 3, "10.1.2.3", 3128, true, "trader", "abc123"}},
        TApplyCase{"EditedTypeAddressPortAndUser",
                   [](THeadlessBackend& ui, TfrmProxySet& f) {
                     ui.Click(f.RadSock2);
                     f.txtServerIP.NativeFieldChanged(3, 99);
                     f.txtServerPort.NativeValueChanged(1081);
                     ui.SetText(f.txtUser, "交易员");
                     // An empty password is still written, as a key without a value. It also lets
                     // one expected list serve every platform, since a non-empty password is
                     // stored protected on Windows and left out elsewhere.
                     ui.SetText(f.txtPass, "");
                   },
                   {"UseSocks=1", "SocksType=1", "SocksHost=10.1.2.99", "SocksPort=1081", "SocksAuth=1",
                    "SocksUsername=交易员", "SocksPassword="},
                   {true, 1, "10.1.2.99", 1081, true, "交易员", ""}},
        TApplyCase{"AnEmptiedAddressFieldIsStoredAsZero",
                   [](THeadlessBackend&, TfrmProxySet& f) {
                     f.txtServerIP.NativeFieldChanged(0, -1);
                     // With authentication off no password needs protecting, so the result does
                     // not depend on the platform and no message box appears.
                     f.ChkID.SetChecked(false);
                   },
                   {"UseSocks=1", "SocksType=3", "SocksHost=0.1.2.3", "SocksPort=3128", "SocksAuth=0"},
                   {true, 3, "0.1.2.3", 3128, false, "trader", "abc123"}}),
    [](const ::testing::TestParamInfo<TApplyCase>& info) { return std::string(info.param.Name); });

TEST_F(ProxySet, ATypeWithoutRadioButtonChecksNoneAndIsKept) {
  WriteBankIni("[SocksParam]\r\nUseSocks=1\r\nSocksType=-1\r\n");
  auto form = Open();
  for (const TRadioButton* r : {&form->RadSock1, &form->RadSock2, &form->RadSock3, &form->RadSock4})
    EXPECT_FALSE(r->Checked()) << r->Name();
  ASSERT_TRUE(ui.Click(form->btnOk));
  // The type is held in one unsigned byte, so -1 becomes 255. Applying has to turn it back into -1
  // for the file.
  EXPECT_EQ(int{net_.SocksSettings().SocksType}, 0xFF);
  // Written so that it reads back as the same "no SOCKS" type, not as SOCKS 5.
  EXPECT_EQ(TIniFile(BankIniPath()).ReadInteger("SocksParam", "SocksType", 2), -1);
  // An empty result means the load succeeded. This closes the cycle: -1 in the file, 0xFF in
  // memory, -1 written, 0xFF again.
  ASSERT_EQ(net_.LoadSocksSettings("Bank.ini"), "");
  EXPECT_EQ(int{net_.SocksSettings().SocksType}, 0xFF);
}

TEST_F(ProxySet, AHostTheAddressBoxCannotHoldIsShownAsTextAndKept) {
  struct TCase {
    const char* Stored;
    const char* Typed;  // nullptr: left as shown
    const char* Written;
  };
  // The first four rows must survive an apply untouched: 300 does not fit a byte (300 - 256 = 44),
  // and 010 must keep its leading zero. The typed rows show that spaces around a name are trimmed,
  // that a dotted address is accepted in the text box too, and that an emptied box falls back to
  // 127.0.0.1.
  const TCase cases[] = {
      {"proxy.corp.example", nullptr, "proxy.corp.example"},
      {"代理.公司", nullptr, "代理.公司"},
      {"10.0.0.300", nullptr, "10.0.0.300"},  // the box would make 10.0.0.44 of it
      {"010.0.0.1", nullptr, "010.0.0.1"},
      {"proxy.corp.example", "  socks.corp.example ", "socks.corp.example"},
      {"proxy.corp.example", "192.168.1.8", "192.168.1.8"},
      {"proxy.corp.example", "", "127.0.0.1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Stored) + " / " + (c.Typed ? c.Typed : "(unchanged)"));
    WriteBankIni(std::string("[SocksParam]\r\nUseSocks=1\r\nSocksHost=") + c.Stored + "\r\n");
    auto form = Open();
    EXPECT_FALSE(form->txtServerIP.Visible());
    ASSERT_TRUE(form->txtServerHost.Visible());
    EXPECT_EQ(form->txtServerHost.Text(), c.Stored);
    EXPECT_TRUE(form->txtServerHost.EnabledChain());
    // The port and the rest still work as usual.
    form->txtServerPort.NativeValueChanged(8080);
    if (c.Typed != nullptr) ui.SetText(form->txtServerHost, c.Typed);
    ASSERT_TRUE(ui.Click(form->btnOk));
    EXPECT_EQ(TIniFile(BankIniPath()).ReadString("SocksParam", "SocksHost", ""), c.Written);
    EXPECT_EQ(TIniFile(BankIniPath()).ReadInteger("SocksParam", "SocksPort", 0), 8080);
    EXPECT_EQ(net_.SocksSettings().SocksHost, c.Written);
    EXPECT_TRUE(ui.MessageBoxes().empty());
  }
}

TEST_F(ProxySet, ReturnChangesNothing) {
  WriteBankIni(FullSettings);
  const std::string before = BankIniBytes();
  // Clears the session first, so the values found at the end can only have come from opening the
  // dialog.
  net_.SetSocksSettings(TSocksParam{});
  // Registered before ShowModal, which does not return until the dialog is closed; the backend
  // runs this handler while the form is showing.
  ui.OnModal("frmProxySet", [&](TForm& f) {
    auto& form = static_cast<TfrmProxySet&>(f);
    ui.Click(form.ChkProxy);
    ui.Click(form.RadSock1);
    ui.SetText(form.txtUser, "other");
    ui.Click(form.btnExit);
  });
  auto form = Open();
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(BankIniBytes(), before);
  // Only the opening loaded the file into the session.
  EXPECT_TRUE(net_.SocksSettings().UseSocks);
  EXPECT_EQ(net_.SocksSettings().SocksUsername, "trader");
  EXPECT_EQ(int{net_.SocksSettings().SocksType}, 3);
}

TEST_F(ProxySet, ApplyEndsTheModalShowingWithOk) {
  WriteBankIni("");
  ui.OnModal("frmProxySet", [&](TForm& f) {
    auto& form = static_cast<TfrmProxySet&>(f);
    ui.Click(form.ChkProxy);
    ui.Click(form.btnOk);
  });
  auto form = Open();
  EXPECT_EQ(form->ShowModal(), mrOk);
  // With an empty file the dialog writes out its defaults in full. Only UseSocks comes from the
  // click; authentication stays off, so there are no credential lines.
  EXPECT_EQ(Section(), (std::vector<std::string>{"UseSocks=1", "SocksType=2", "SocksHost=127.0.0.1",
                                                 "SocksPort=1080", "SocksAuth=0"}));
}

TEST_F(ProxySet, AUserNameWithoutGbkFormLeavesTheFileWholeAndSaysWhy) {
  WriteBankIni(FullSettings);
  // The directory must exist before the search below, because directory_iterator throws on a
  // missing one.
  ASSERT_TRUE(CreateDirectoryLevel(LogPath()));
  const std::string before = BankIniBytes();
  auto form = Open();
  // The four bytes are one emoji, which GBK cannot encode, so converting the file's text fails.
  ui.SetText(form->txtUser, "trader\xF0\x9F\x98\x80");
  ASSERT_TRUE(ui.Click(form->btnOk));
  // A failed save does not keep the dialog open: the new settings are in use for this session, and
  // the message box tells the trader that they were not stored.
  EXPECT_EQ(form->ModalResult(), mrOk);
  EXPECT_EQ(BankIniBytes(), before);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
  EXPECT_NE(ui.MessageBoxes()[0].Text.find("代理设置未能保存"), std::string::npos);
  // The session has the new values all the same.
  EXPECT_EQ(net_.SocksSettings().SocksUsername, "trader\xF0\x9F\x98\x80");
  // One line in today's local log names the handler.
  bool logged = false;
  // Looks through every file in the directory, so the test does not depend on how the log is
  // named.
  for (const auto& entry : std::filesystem::directory_iterator(LogPath())) {
    const std::string text = ReadWholeFile(entry.path().string()).value_or("");
    logged = logged || text.find("uProxySet ->  btnOkClick -> ") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

#ifndef _WIN32
// Without the system's data protection the password never goes into the file in clear.
TEST_F(ProxySet, APasswordThatCannotBeProtectedIsLeftOutOfTheFile) {
  WriteBankIni("[SocksParam]\r\nUseSocks=1\r\nSocksAuth=1\r\nSocksUsername=u\r\n");
  auto form = Open();
  ASSERT_TRUE(ui.Focus(form->txtPass));
  ui.TypeText(*form, "secret9");
  ASSERT_TRUE(ui.Click(form->btnOk));
  // Just the password line is missing; the user name and the authentication flag are still saved.
  EXPECT_EQ(Section(), (std::vector<std::string>{"UseSocks=1", "SocksType=2", "SocksHost=127.0.0.1",
                                                 "SocksPort=1080", "SocksAuth=1", "SocksUsername=u"}));
  // Searches the whole file, so the password would be found under any key or section.
  EXPECT_EQ(BankIniBytes().find("secret9"), std::string::npos);
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_NE(ui.MessageBoxes()[0].Text.find("代理密码未能加密保存"), std::string::npos);
  EXPECT_EQ(net_.SocksSettings().SocksPassword, "secret9");
}

// A protected password this system cannot open is reported on opening and kept in the
// file until the trader types a new one.
TEST_F(ProxySet, AStoredPasswordThatCannotBeOpenedIsKeptUntilRetyped) {
  const std::string stored = "DPAPI:AQAAANCMnd8BFdERjHoAwE/Cl+s=";
  WriteBankIni("[SocksParam]\r\nUseSocks=1\r\nSocksAuth=1\r\nSocksUsername=u\r\nSocksPassword=" + stored +
               "\r\n");
  {
    auto form = Open();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x40u);
    EXPECT_EQ(form->txtPass.Text(), "");
    // An unrelated edit, so that the apply has something to write while the password box stays
    // empty as the dialog showed it.
    ui.SetText(form->txtUser, "v");
    ASSERT_TRUE(ui.Click(form->btnOk));
    // The empty box must not count as an empty password here: the stored text goes back unchanged
    // and could still be opened where it was protected.
    EXPECT_EQ(TIniFile(BankIniPath()).ReadString("SocksParam", "SocksPassword", ""), stored);
    EXPECT_EQ(TIniFile(BankIniPath()).ReadString("SocksParam", "SocksUsername", ""), "v");
  }
  ui.ClearMessageBoxes();
  auto form = Open();
  ASSERT_TRUE(ui.Focus(form->txtPass));
  ui.TypeText(*form, "new1");
  ASSERT_TRUE(ui.Click(form->btnOk));
  // The new password cannot be protected here either, so its line is left out. The old value has
  // to go as well, or the next opening would find a password the trader has replaced.
  EXPECT_FALSE(TIniFile(BankIniPath()).ValueExists("SocksParam", "SocksPassword"));
  EXPECT_EQ(net_.SocksSettings().SocksPassword, "new1");
}
#endif

}  // namespace
}  // namespace vantrel
