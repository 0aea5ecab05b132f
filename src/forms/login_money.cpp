#include "forms/login_money.h"

#include <exception>
#include <utility>

#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "controls/on_screen_keyboard.h"
#include "forms/config_set.h"
#include "forms/control_rows.h"
#include "forms/proxy_set.h"
#include "forms/vantrel_form.h"
#include "forms/web_post.h"
#include "net/socks_param.h"
#include "protocol/journal_settle.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"
#include "servers/server_list.h"
#include "ui/application.h"

namespace vantrel {

namespace {

using K = TRowKind;

constexpr std::string_view Title = PromptCaption;
// The login reply that carries a bank page to post to instead of a session.
constexpr std::string_view PageReturnCode = "21030";

std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

const TControlRow kRows[] = {
    {K::Label, "lblUserID", "PanMore", "交易商号：", 30, 24, 60, 12},
    {K::Edit, "txtUser", "PanMore", "", 96, 20, 180, 20, rfReadOnly | rfUpper, 15, 0},
    {K::Label, "lblPassword", "PanMore", "资金密码：", 30, 54, 60, 12},
    {K::Edit, "txtPass", "PanMore", "", 96, 50, 148, 20, rfPassword, 10, 1},
    {K::Button, "btnKey", "PanMore", "键盘", 246, 50, 30, 20, rfFlat, 0, -1, 0, "软键盘"},
    {K::Label, "Label1", "PanMore", "", 8, 80, 301, 14, rfFixedSize | rfCentre},
    {K::Panel, "Panel2", "PanMore", "", 0, 100, 317, 183, 0, 0, 2},
    {K::Button, "btnSet", "Panel2", "设  置", 14, 4, 80, 25, rfHidden, 0, 2},
    {K::Button, "btnOk", "Panel2", "登  录", 118, 4, 80, 25, rfDefault, 0, 0},
    {K::Button, "btnExit", "Panel2", "返  回", 222, 4, 80, 25, rfCancel, 0, 1},
    {K::GroupBox, "Panel1", "Panel2", "", 8, 38, 301, 134, 0, 0, 3},
    {K::CheckBox, "ChkAuto", "Panel1", "自动选择", 14, 18, 100, 17, rfChecked, 0, 0},
    {K::Label, "lblMoneyMidAddress", "Panel1", "资金中间件地址：", 14, 52, 96, 12},
    {K::ComboBox, "txtHost", "Panel1", "", 112, 48, 174, 20, rfDisabled, 0, 1},
    {K::Button, "btnNetworkSet", "Panel1", "网络配置", 50, 88, 90, 25, 0, 0, 2},
    {K::Button, "btnProxySet", "Panel1", "代理配置", 160, 88, 90, 25, 0, 0, 3},
};

}  // namespace

TfrmLoginMoney::TfrmLoginMoney(std::uintptr_t owner, bool asDialog, TLibraryState& state)
    : TfrmNoneForm(owner, asDialog, "frmLoginMoney", kRows),
      State(state),
      logSink_(*this),
      requestWait_(*this, state.Session.SharedClient) {
  SetCaption(DesignCaption());
  SetBounds(Left(), Top(), 331, 320);
  // The dialog has its own button row in Panel2; the frame's bottom bar stays empty.
  PanStatu.SetVisible(false);

  TFont blue = Label1.Font();
  blue.Color = clBlue;
  Label1.SetFont(blue);
  // Panel2 runs from below the inputs to the bottom of the tallest dialog: the buttons
  // on top, Panel1 under them, so that the dialog at 200 pixels shows no Panel1.
  Panel2.SetBevelOuter(TBevelCut::None);
  ApplyControlRows(*this, kRows);

  OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  OnShow = [this](TComponent& sender) { FormShow(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  btnOk.OnClick = [this](TComponent& sender) { btnOkClick(sender); };
  txtUser.OnKeyPress = [this](TComponent& sender, char32_t& key) { txtUserKeyPress(sender, key); };
  txtPass.OnKeyPress = [this](TComponent& sender, char32_t& key) { txtPassKeyPress(sender, key); };
  btnKey.OnClick = [this](TComponent& sender) { btnKeyClick(sender); };
  btnSet.OnClick = [this](TComponent& sender) { btnSetClick(sender); };
  ChkAuto.OnClick = [this](TComponent& sender) { ChkAutoClick(sender); };
  btnNetworkSet.OnClick = [this](TComponent& sender) { btnNetworkSetClick(sender); };
  btnProxySet.OnClick = [this](TComponent& sender) { btnProxySetClick(sender); };
  btnExit.OnClick = [this](TComponent& sender) { btnExitClick(sender); };

  // Every log block of the login request that is not blank is shown.
  SetMessageHandler(WM_TRANSFER_LOG, [this](const TMessage& message) {
    if (!Trim(message.Text).empty()) ShowMessageBox(message.Text, 0, Title);
  });
}

TfrmLoginMoney::~TfrmLoginMoney() {
  // The checker posts into this form and the request reports to the sink: both go first.
  Checker.reset();
  Login.reset();
}

void TfrmLoginMoney::FormCreate(TComponent& Sender) {
  TfrmNoneForm::FormCreate(Sender);
  const std::string problem = State.Net.LoadSocksSettings("Bank.ini");
  State.Net.LoadTlsSettings("Bank.ini");
  // The proxy dialog shows this to the trader; here it only goes to the local log.
  if (!problem.empty()) WriteLog("uMoneyLogin ->  FormCreate -> " + problem);
  Login = std::make_unique<TBankLogin>(State.Session);
  // Its log blocks arrive as WM_TRANSFER_LOG; WM_TRANSFER_NOTIFY is not handled here.
  Login->NotifyWnd = &logSink_;
}

void TfrmLoginMoney::FormShow(TComponent& /*Sender*/) {
  if (ServerListMode()) {
    Checker = std::make_unique<THostRespondCheck>(State.Net);
    Checker->SetNotifyWnd(&PostSink());
    LoadServerList();
  }
  InitCaptions();
  // The trader number comes filled in; the password is what is typed.
  txtPass.SetFocus();
}

void TfrmLoginMoney::LoadServerList() {
  serverSections_.clear();
  const TIniFile ini(BankIniPath());
  if (!ini.Exists()) {
    txtHost.SetItems({});
    return;
  }
  const std::vector<TProbeServer> servers = TServerList::Load(ini).ProbeServers();
  std::vector<std::string> names;
  for (const TProbeServer& server : servers) {
    names.push_back(server.Entry.Name);
    serverSections_.push_back(server.Entry.Number);
  }
  if (Checker) {
    Checker->Stop();
    if (!servers.empty()) {
      // Only the listed servers, numbered 1, 2, ... like the items of txtHost, so the
      // automatic choice can only pick a server the trader sees.
      Checker->Clear();
      for (const TProbeServer& server : servers) Checker->AddHost(server.Id, server.Host, server.Port);
      Checker->Start(static_cast<std::uint16_t>(Checker->HostCount()), false);
    }
  }
  txtHost.SetItems(std::move(names));
}

void TfrmLoginMoney::InitCaptions() {
  const TIniFile ini(BankIniPath());
  const auto buttons = ini.ReadSectionEntries("IOButton");
  const auto labels = ini.ReadSectionEntries("IOLabel");
  const auto lookUp = [](const std::vector<TIniEntry>& entries, const std::string& name) -> const TIniEntry* {
    for (const TIniEntry& e : entries) {
      if (EqualsNoCase(e.Key, name)) return &e;
    }
    return nullptr;
  };
  for (TComponent* component : Components()) {
    const std::vector<TIniEntry>* entries = nullptr;
    if (dynamic_cast<TButton*>(component) != nullptr) {
      entries = &buttons;
    } else if (dynamic_cast<TLabel*>(component) != nullptr) {
      entries = &labels;
    }
    if (entries == nullptr) continue;
    if (const TIniEntry* entry = lookUp(*entries, component->Name()))
      static_cast<TControl*>(component)->SetCaption(entry->Value);
  }
}

void TfrmLoginMoney::btnOkClick(TComponent& /*Sender*/) {
  if (Trim(txtUser.Text()).empty()) {
    ShowMessageBox("请输入正确的交易商号!", 0, Title);
    txtUser.SetFocus();
    return;
  }
  if (Trim(txtPass.Text()).empty()) {
    ShowMessageBox("密码不正确,请核实!", 0, Title);
    ClearPassword();
    return;
  }
  if (ServerListMode() && txtHost.Items().empty()) {
    ShowMessageBox("服务器列表为空，请先配置资金中间列表!", 0, Title);
    return;
  }
  try {
    RunLogin();
  } catch (...) {
    ShowHandlerError("uMoneyLogin ->  btnOkClick");
  }
}

void TfrmLoginMoney::RunLogin() {
  if (!Login) return;
  SetLoginTarget();
  const std::string trader = Trimmed(txtUser.Text());
  const TSecret password = Trimmed(txtPass.Text());
  Login->Paras.CustTradeID = trader;
  Login->Paras.CustMoneyPwd = password;
  if (Login->Execute()) {
    LoginSucceeded(trader, password);
  } else {
    LoginFailed();
  }
}

void TfrmLoginMoney::SetLoginTarget() {
  TBankParas& paras = Login->Paras;
  if (!ServerListMode()) {
    paras.Host = GivenHost;
    paras.Port = GivenPort;
    return;
  }
  if (ChkAuto.Checked()) {
    if (auto fastest = Checker ? Checker->ChooseFastest() : std::nullopt) {
      paras.Host = fastest->Host;
      paras.Port = fastest->Port;
    } else {
      // No server has answered: the [system] address, also after an earlier attempt
      // went elsewhere.
      TBankParas system;
      system.Load();
      paras.Host = system.Host;
      paras.Port = system.Port;
    }
    return;
  }
  const int index = txtHost.ItemIndex();
  // Nothing chosen: the first listed server.
  const std::size_t position = index >= 0 ? static_cast<std::size_t>(index) : 0;
  const int number = position < serverSections_.size() ? serverSections_[position] : 1;
  const TServerEntry chosen = TServerList::ReadEntry(TIniFile(BankIniPath()), number);
  paras.Host = chosen.HostOrDefault();
  paras.Port = chosen.ChosenPort();
}

void TfrmLoginMoney::LoginSucceeded(const std::string& trader, const TSecret& password) {
  // Always replaced, also by an empty reply: a trader without an account must not see
  // the accounts of the session before.
  State.Session.SessionDataSet.CopyFrom(Login->DataSet);
  State.Forms.CurrentBank.MoneyPass = password;
  // What an earlier session left unknown is looked up now, while the trader is here. Its
  // query's log blocks go to the .mlog file only: this dialog would show each in a box.
  try {
    if (const std::string told = SettleJournal(State.Session, trader, nullptr).Text(); !told.empty())
      ShowMessageBox(told, 0, Title);
  } catch (...) {
    ShowHandlerError("uMoneyLogin ->  SettleJournal");
  }
  HideForm();
  Close();
  SetModalResult(mrOk);
  auto funds = TfrmNoneForm::Create<TfrmVantrel>(0, true, State);
  funds->SetTradeNo(trader);
  funds->ShowModal();
}

void TfrmLoginMoney::LoginFailed() {
  // A cancel has been told by the login's block; the password stays for another try.
  if (Login->Cancelled()) return;
  if (Login->ReturnCode != PageReturnCode) {
    ShowMessageBox(Login->LastMsg, 0, Title);
  } else if (const std::string address = Trimmed(Login->ReturnMsg); !address.empty()) {
    // The setting is read here too, so the first page of a session is posted in the
    // configured encoding.
    State.Forms.PostEncoding.Set(ReadIniString("system", "Post_Code"));
    const TPostAddress split = SplitPostAddress(address);
    const TWebPostResult posted = PostWebPage(split.Target, split.Body, State.Forms.PostEncoding, this);
    if (!posted.Ok()) ShowMessageBox(posted.Message, 0, Title);
  }
  ClearPassword();
}

void TfrmLoginMoney::ClearPassword() {
  txtPass.SetText("");
  txtPass.SetFocus();
}

void TfrmLoginMoney::txtUserKeyPress(TComponent& /*Sender*/, char32_t& Key) {
  if (Key == U'\r') txtPass.SetFocus();
}

void TfrmLoginMoney::txtPassKeyPress(TComponent& Sender, char32_t& Key) {
  if (Key == U'\r') btnOkClick(Sender);
}

void TfrmLoginMoney::btnKeyClick(TComponent& /*Sender*/) {
  txtPass.SetFocus();
  const TPoint at = Application().Services().CursorPos();
  ShowSoftKeyboard(*this, true, at.X - txtPass.Width(), at.Y + 10);
}

void TfrmLoginMoney::btnSetClick(TComponent& /*Sender*/) { SetHeight(Height() > 220 ? 200 : 300); }

void TfrmLoginMoney::ChkAutoClick(TComponent& /*Sender*/) { txtHost.SetEnabled(!ChkAuto.Checked()); }

void TfrmLoginMoney::btnNetworkSetClick(TComponent& /*Sender*/) {
  auto servers = TfrmNoneForm::Create<TfrmConfigSet>(0, true, State.Net);
  servers->SectionPrefix = std::string(ServerSectionPrefix);
  if (servers->ShowModal() == mrOk) {
    State.Net.ConnectAbort = true;
    servers->HideForm();
    Invalidate();
    LoadServerList();
  }
}

void TfrmLoginMoney::btnProxySetClick(TComponent& /*Sender*/) {
  auto proxy = TfrmNoneForm::Create<TfrmProxySet>(0, true, State.Net);
  proxy->ShowModal();
}

void TfrmLoginMoney::btnExitClick(TComponent& /*Sender*/) { Close(); }

void TfrmLoginMoney::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // Freeing the checker waits for its probes; the trader is told first.
  Label1.SetCaption("正在关闭窗口，请稍候...");
  Label1.Invalidate();
  Application().Backend().ProcessMessages();
  Login.reset();
  Checker.reset();
}

}  // namespace vantrel
