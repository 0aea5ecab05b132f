#include "forms/proxy_set.h"

#include <exception>

#include "common/bank_settings.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/control_rows.h"
#include "net/password_protection.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

using K = TRowKind;

constexpr std::string_view Section = "SocksParam";
constexpr std::string_view Title = PromptCaption;

// The address box and the host box share their place and tab order: one of them shows.
const TControlRow kRows[] = {
    {K::CheckBox, "ChkProxy", "PanMore", "通过以下代理服务器访问", 16, 12, 200, 17, 0, 0, 0},
    {K::GroupBox, "GroupBox", "PanMore", "代理设置", 12, 36, 374, 186, rfDisabled, 0, 1},
    {K::RadioButton, "RadSock1", "GroupBox", "SOCK4", 16, 24, 70, 17, 0, 0, 0},
    {K::RadioButton, "RadSock2", "GroupBox", "SOCK4A", 100, 24, 70, 17, 0, 0, 1},
    {K::RadioButton, "RadSock3", "GroupBox", "SOCK5", 184, 24, 70, 17, 0, 0, 2},
    {K::RadioButton, "RadSock4", "GroupBox", "HTTP 1.1", 268, 24, 90, 17, 0, 0, 3},
    {K::Label, "lblSocksHost", "GroupBox", "服务器地址：", 16, 60, 72, 12},
    {K::IPEdit, "txtServerIP", "GroupBox", "", 92, 54, 152, 25, 0, 0, 4},
    {K::Edit, "txtServerHost", "GroupBox", "", 92, 56, 152, 21, rfHidden, 0, 4},
    {K::Label, "lblSocksPort", "GroupBox", "端口：", 254, 60, 36, 12},
    {K::SpinEdit, "txtServerPort", "GroupBox", "", 292, 56, 66, 22, 0, 0, 5},
    {K::CheckBox, "ChkID", "GroupBox", "需要身份验证", 16, 92, 120, 17, 0, 0, 6},
    {K::Label, "lblSocksUsername", "GroupBox", "用户名：", 40, 122, 48, 12},
    {K::Edit, "txtUser", "GroupBox", "", 92, 118, 152, 21, rfDisabled, 0, 7},
    {K::Label, "lblSocksPassword", "GroupBox", "密码：", 52, 152, 36, 12},
    {K::Edit, "txtPass", "GroupBox", "", 92, 148, 152, 21, rfPassword | rfDisabled, 0, 8},
    {K::Button, "btnOk", "PanStatu", "应  用", 222, 6, 75, 25},
    {K::Button, "btnExit", "PanStatu", "返  回", 308, 6, 75, 25},
};

}  // namespace

TfrmProxySet::TfrmProxySet(std::uintptr_t owner, bool asDialog, TNetState& net)
    : TfrmNoneForm(owner, asDialog, "frmProxySet", kRows), Net(net) {
  SetDialogFrame(406, 297, 36);

  ApplyControlRows(*this, kRows);

  OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  ChkProxy.OnClick = [this](TComponent& sender) { ChkProxyClick(sender); };
  ChkID.OnClick = [this](TComponent& sender) { ChkIDClick(sender); };
  txtPass.OnKeyPress = [this](TComponent& sender, char32_t& key) { txtPassKeyPress(sender, key); };
  txtPass.OnChange = [this](TComponent&) { passwordEdited_ = true; };
  btnOk.OnClick = [this](TComponent& sender) { btnOkClick(sender); };
  btnExit.OnClick = [this](TComponent& sender) { btnExitClick(sender); };
}

void TfrmProxySet::FormCreate(TComponent& Sender) {
  TfrmNoneForm::FormCreate(Sender);
  const std::string problem = Net.LoadSocksSettings("Bank.ini");
  loaded_ = Net.SocksSettings();
  if (!problem.empty()) {
    // Kept as stored, so that a password this system cannot open is not lost by applying.
    unopenedPassword_ = ReadIniString(Section, "SocksPassword");
    ShowMessageBox(problem, 0, Title);
  }

  ChkProxy.SetChecked(loaded_.UseSocks);
  // Type 2 checks RadSock3. The type 0xFF becomes 256, for which there is no button, so this step
  // checks none.
  if (auto* radio = Find<TRadioButton>("RadSock" + std::to_string(int{loaded_.SocksType} + 1)))
    radio->SetChecked(true);
  if (TIPEdit::HoldsExactly(loaded_.SocksHost)) {
    txtServerIP.SetIPText(loaded_.SocksHost);
  } else {
    // Which box is visible also decides where HostText takes the host from.
    txtServerHost.SetText(loaded_.SocksHost);
    txtServerHost.SetVisible(true);
    txtServerIP.SetVisible(false);
  }
  txtServerPort.SetValue(loaded_.SocksPort);
  ChkID.SetChecked(loaded_.SocksAuth);
  txtUser.SetText(loaded_.SocksUsername);
  txtPass.SetText(loaded_.SocksPassword);
  // Comes after SetText, because filling the box can raise OnChange and so look like typing.
  passwordEdited_ = false;
}

void TfrmProxySet::ChkProxyClick(TComponent& Sender) {
  const bool on = ChkProxy.Checked();
  GroupBox.SetEnabled(on);
  for (TControl* control : GroupBox.Controls()) control->SetEnabled(on);
  // The loop also enables the user name and password boxes, so this has to run after it to disable
  // them again when ChkID is not ticked.
  ChkIDClick(Sender);
}

void TfrmProxySet::ChkIDClick(TComponent& /*Sender*/) {
  txtUser.SetEnabled(ChkID.Checked());
  txtPass.SetEnabled(ChkID.Checked());
}

void TfrmProxySet::txtPassKeyPress(TComponent& /*Sender*/, char32_t& Key) {
  // Backspace (8), Enter (13) and Escape (27) pass beside ASCII letters and digits. Setting Key to
  // 0 drops the character, for example a hyphen.
  const bool allowed = Key == 8 || Key == 13 || Key == 27 || (Key >= U'0' && Key <= U'9') ||
                       (Key >= U'a' && Key <= U'z') || (Key >= U'A' && Key <= U'Z');
  if (!allowed) Key = 0;
}

std::string TfrmProxySet::HostText() const {
  if (txtServerIP.Visible()) return txtServerIP.IPText();
  // An untouched text goes back exactly as loaded, spaces included; an edited one is trimmed and,
  // if nothing is left, replaced by the table's default.
  if (txtServerHost.Text() == loaded_.SocksHost) return loaded_.SocksHost;
  const std::string typed(Trim(txtServerHost.Text()));
  // As an empty SocksHost reads back.
  return typed.empty() ? SettingDefaultString(Section, "SocksHost") : typed;
}

void TfrmProxySet::btnOkClick(TComponent& /*Sender*/) {
  // Set before the work starts, so a failed save is reported but does not keep the dialog open.
  SetModalResult(mrOk);

  // Starts from the current settings, so what no control covers keeps its value. With no radio
  // button checked the type stays as it was, 0xFF included.
  TSocksParam p = Net.SocksSettings();
  p.UseSocks = ChkProxy.Checked();
  const TRadioButton* radios[] = {&RadSock1, &RadSock2, &RadSock3, &RadSock4};
  for (int i = 0; i < 4; ++i) {
    if (radios[i]->Checked()) {
      p.SocksType = static_cast<std::uint8_t>(i);
      break;
    }
  }
  p.SocksHost = HostText();
  p.SocksPort = txtServerPort.Value();
  p.SocksAuth = ChkID.Checked();
  p.SocksUsername = txtUser.Text();
  // A stored password that could not be opened stays unknown here until one is typed.
  const bool keepStored = !unopenedPassword_.empty() && !passwordEdited_;
  // With keepStored the session gets an empty password; the raw stored text goes back to the file
  // below if credentials are written.
  p.SocksPassword = keepStored ? std::string() : txtPass.Text();
  Net.SetSocksSettings(p);

  try {
    // User name and password are written only when both the proxy and the login are on; otherwise
    // the section is rewritten without them.
    const bool withCredentials = p.SocksAuth && p.UseSocks;
    // Everything that can be refused is settled before the section is erased, so that
    // a refusal never leaves half a section behind.
    Utf8ToGbk(p.SocksHost);
    std::string storedPassword;
    std::string passwordProblem;
    if (withCredentials) {
      // A trial conversion whose result is dropped: a name that GBK cannot hold is refused here,
      // while the old section is still in the file.
      Utf8ToGbk(p.SocksUsername);
      if (keepStored) {
        // Already in its stored form, so it must not go through ProtectPassword again.
        storedPassword = unopenedPassword_;
      } else if (!p.SocksPassword.empty()) {
        try {
          storedPassword = ProtectPassword(p.SocksPassword);
        } catch (const ProtectionError& e) {
          // Only remembered, so the other settings are still saved; the message follows after the
          // write.
          passwordProblem = e.what();
        }
      }
    }

    // One write of the whole section: a read-only or full Bank.ini keeps its old one.
    EditIniAtomically(BankIniPath(), [&](TIniFile& ini) {
      // Erasing first removes keys that are not written again, such as an old user name after the
      // login is switched off.
      ini.EraseSection(Section);
      ini.WriteBool(Section, "UseSocks", p.UseSocks);
      // A type below 0 (0xFF in memory, no SOCKS) goes back as -1, which reads back the same.
      ini.WriteInteger(Section, "SocksType", static_cast<std::int8_t>(p.SocksType));
      ini.WriteString(Section, "SocksHost", p.SocksHost);
      ini.WriteInteger(Section, "SocksPort", p.SocksPort);
      ini.WriteBool(Section, "SocksAuth", p.SocksAuth);
      if (withCredentials) {
        ini.WriteString(Section, "SocksUsername", p.SocksUsername);
        // Never in clear: without protection the password stays out of the file.
        if (passwordProblem.empty()) ini.WriteString(Section, "SocksPassword", storedPassword);
      }
    });
    if (!passwordProblem.empty()) {
      ShowMessageBox("代理密码未能加密保存，本次运行仍使用新密码，下次启动需重新设置：" + passwordProblem, 0,
                     Title);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("uProxySet ->  btnOkClick -> ") + e.what());
    ShowMessageBox(std::string("代理设置未能保存到 Bank.ini：") + e.what(), 0, Title);
  }
}

// Edits live in the controls until btnOkClick, so leaving this way changes neither Net nor the
// file.
void TfrmProxySet::btnExitClick(TComponent& /*Sender*/) { Close(); }

void TfrmProxySet::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // Closing only ends the modal showing; the login dialog frees the dialog.
}

}  // namespace vantrel
