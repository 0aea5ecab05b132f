#include "forms/vantrel_form.h"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "common/bank_settings.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "common/utf8.h"
#include "controls/on_screen_keyboard.h"
#include "forms/bank_list.h"
#include "forms/vantrel_layout.h"
#include "forms/vantrel_pages.h"
#include "protocol/format_text.h"
#include "protocol/journal_settle.h"
#include "protocol/operation_checks.h"
#include "protocol/transfer_sink.h"
#include "ui/application.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
// The account picker's WM_TRANSFER_NOTIFY: an account was chosen.
constexpr std::intptr_t AccountChosen = 99;

// Backspace, Enter and Escape reach the key-press handlers as characters. The password filters let
// them through unmasked: masking Backspace, 8, would turn it into 0x17 and it would no longer
// delete.
bool IsControlKey(char32_t key) { return key == 8 || key == 13 || key == 27; }

bool IsDigit(char32_t key) { return key >= U'0' && key <= U'9'; }

bool IsAsciiLetter(char32_t key) { return (key >= U'a' && key <= U'z') || (key >= U'A' && key <= U'Z'); }

}  // namespace

TfrmVantrel::TfrmVantrel(std::uintptr_t owner, bool asDialog, TLibraryState& state)
    : TfrmNoneForm(owner, asDialog, "frmVantrel"),
      State(state),
      sink_(*this),
      requestWait_(*this, state.Session.SharedClient) {
  SetCaption(DesignCaption());
  SetBounds(Left(), Top(), 782, 511);
  PanStatu.SetHeight(19);
  RTBIOKind.ReplaceTabs({"全部", "入金", "出金"});
  TBItem1.SetEnabled(false);
  PageControl.SetActivePage(&TabSheet1);
  WireEvents();
  WireQueryEvents();
  WireLogEvents();
  WireWebEvents();

  SetMessageHandler(WM_TRANSFER_LOG, [this](const TMessage& message) {
    TransferLog(message.WParam > 0 ? std::string_view(message.Text) : std::string_view(),
                static_cast<int>(message.LParam));
  });
  SetMessageHandler(WM_TRANSFER_NOTIFY, [this](const TMessage& message) {
    if (message.WParam == AccountChosen) {
      AccountChanged();
    } else {
      TransferNotify(message.WParam > 0 ? std::string_view(message.Text) : std::string_view());
    }
  });
}

// The body frees the requests while sink_ still exists. Members are destroyed in reverse order of
// declaration and sink_ is declared after the request pointers, so without this call the sink
// would go first while requests still hold its address.
TfrmVantrel::~TfrmVantrel() { FreeAll(); }

// Called from the initialiser of layoutBuilt_, when only the base class is complete. State and the
// control references are not bound yet, so neither this method nor BuildVantrelLayout may use
// them. The result only gives that member a value.
bool TfrmVantrel::BuildLayout() {
  BuildVantrelLayout(*this);
  return true;
}

void TfrmVantrel::WireEvents() {
  OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  OnShow = [this](TComponent& sender) { FormShow(sender); };
  OnActivate = [this](TComponent& sender) { FormActivate(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  PageControl.OnChange = [this](TComponent& sender) { PageControlChange(sender); };

  // Key navigation on every input of the pages.
  for (const TControlRow& row : VantrelControlRows()) {
    if (row.Kind != TRowKind::Edit && row.Kind != TRowKind::ComboBox && row.Kind != TRowKind::Date) continue;
    auto* control = Find<TControl>(row.Name);
    control->OnKeyDown = [this](TComponent& sender, TKeyCode& key, TShiftState shift) {
      txtBankNo1KeyDown(sender, key, shift);
    };
  }
  // Every funds and bank password input and the old password take letters unless
  // PassOnlyNumber; the new password only digits.
  std::vector<TEdit*> passwords = {&txtOldPass};
  for (const TVantrelPage& page : VantrelPages()) {
    for (std::string_view input : {page.FundsPassword.Input, page.BankPassword.Input})
      if (!input.empty()) passwords.push_back(&Ctl<TEdit>(input));
  }
  for (TEdit* edit : passwords) {
    edit->OnKeyPress = [this](TComponent& sender, char32_t& key) { txtBankPass1KeyPress(sender, key); };
  }
  for (TEdit* edit : {&txtNewPass1, &txtNewPass2}) {
    edit->OnKeyPress = [this](TComponent& sender, char32_t& key) { txtNewPass1KeyPress(sender, key); };
  }
  for (TEdit* edit : {&txtMoney1, &txtMoney6, &txtMoney8}) {
    edit->OnEnter = [this](TComponent& sender) { txtMoney1Enter(sender); };
    edit->OnKeyPress = [this](TComponent& sender, char32_t& key) { txtMoney1KeyPress(sender, key); };
  }
  txtMoney1.OnChange = [this](TComponent& sender) { txtMoney1Change(sender); };
  txtIO1.OnChange = [this](TComponent& sender) { txtIO1Change(sender); };
  txtRate6.OnChange = [this](TComponent& sender) { txtRate6Change(sender); };

  const std::span<const TVantrelPage> pages = VantrelPages();
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const TVantrelPage& page = pages[index];
    if (!page.Account.BankNo.empty()) {
      TEdit& edit = Ctl<TEdit>(page.Account.BankNo);
      const int pageIndex = static_cast<int>(index);
      edit.OnButtonClick = [this, &edit, pageIndex](TComponent&) { OpenBankList(edit, pageIndex); };
    }
    if (page.OnOk != nullptr) {
      Ctl<TButton>(page.OkButton).OnClick = [this, handler = page.OnOk](TComponent& sender) {
        (this->*handler)(sender);
      };
    }
    if (!page.ClearButton.empty())
      Ctl<TButton>(page.ClearButton).OnClick = [this](TComponent& sender) { btnClear1Click(sender); };
  }
  for (TButton* move : {&btnMove1, &btnMove2, &btnMove3, &btnMove4}) {
    move->OnClick = [this](TComponent& sender) { btnMove1Click(sender); };
  }

  // The key buttons open the on-screen keyboard for the input beside them.
  std::vector<std::pair<TButton*, TEdit*>> keys = {
      {&btnKey2, &txtOldPass}, {&btnKey3, &txtNewPass1}, {&btnKey4, &txtNewPass2}};
  for (const TVantrelPage& page : pages) {
    if (!page.FundsPassword.Key.empty())
      keys.emplace_back(&Ctl<TButton>(page.FundsPassword.Key), &Ctl<TEdit>(page.FundsPassword.Input));
    if (!page.BankPassword.Key.empty())
      keys.emplace_back(&Ctl<TButton>(page.BankPassword.Key), &Ctl<TEdit>(page.BankPassword.Input));
  }
  for (const auto& [button, edit] : keys) {
    button->SetHint("软键盘");
    button->SetShowHint(true);
    button->OnClick = [this, edit = edit](TComponent&) {
      if (!edit->SetFocus()) return;
      const TPoint at = Application().Services().CursorPos();
      ShowSoftKeyboard(*this, true, at.X - edit->Width(), at.Y + 10);
    };
  }
}

void TfrmVantrel::SetTradeNo(std::string tradeNo) {
  tradeNo_ = std::move(tradeNo);
  for (const TVantrelPage& page : VantrelPages())
    if (!page.Account.TradeNo.empty()) Ctl<TEdit>(page.Account.TradeNo).SetText(tradeNo_);
}

// --- start-up -------------------------------------------------------------------------------

void TfrmVantrel::FormCreate(TComponent& Sender) {
  TfrmNoneForm::FormCreate(Sender);
  edtRelDate.SetDateTime(NowLocal());
}

void TfrmVantrel::FormShow(TComponent& /*Sender*/) {
  // An error ends the start-up here and is told; the form opens all the same (an error
  // left to escape would end the modal showing before anything is shown).
  try {
    InitForm();
    if (MarketGridFormat) MarketGridFormat->FitSpaceColumn();
    AccountSetUp();
    if (!RTBIOKind.TabCaptions().empty()) RTBIOKind.SetTabIndex(0);
    LoadDayLog();
  } catch (...) {
    ShowHandlerError("uVantrel ->  FormShow");
  }
  // Unknown outcomes of an earlier session, once the form can show them; what the login
  // has already told is not told again.
  try {
    if (const std::string told = SettleJournal(State.Session, tradeNo_, &sink_).Text(); !told.empty())
      ShowMessageBox(told, 0, Title);
  } catch (...) {
    ShowHandlerError("uVantrel ->  FormShow -> SettleJournal");
  }
}

std::string TfrmVantrel::SentNote(const TBankTransfer* request, std::uint64_t runsBefore) {
  if (request == nullptr || request->Executions() == runsBefore) return std::string(NothingSentNote());
  return request->DeliveryNote();
}

// The message comes before the focus change, so that the input has the focus once the box is gone.
void TfrmVantrel::RefuseInput(std::string_view message, TControl& input) {
  ShowMessageBox(message, 0, Title);
  input.SetFocus();
}

std::optional<std::int64_t> TfrmVantrel::AcceptedAmount(TEdit& input) {
  const std::optional<std::int64_t> fen = input.Fen();
  if (const std::string_view refusal = AmountRefusal(input.Text(), fen); !refusal.empty()) {
    RefuseInput(refusal, input);
    return std::nullopt;
  }
  return fen;
}

void TfrmVantrel::InitForm() {
  InitCaptions();

  TFormSettingsFlags& settings = State.Forms.Settings;
  settings.PassOnlyNumber = ReadIniBool("system", "PassOnlyNumber");
  settings.AutoQueryFlag = ReadIniBool("system", "AutoQueryFlag");
  settings.WindowOpenURL = ReadIniBool("system", "WindowOpenURL");
  State.Forms.PostEncoding.Set(ReadIniString("system", "Post_Code"));
  const int moneyPassMax = std::max(0, ReadIniInteger("system", "MoneyPassMaxLen"));
  const int bankPassMax = std::max(0, ReadIniInteger("system", "BankPassMaxLen"));
  defaultIOType_ = ReadIniInteger("system", "DefaultIOType");

  // A limit label's caption (which [IOLabel] may set) is the format of its one number.
  const auto limit = [](TEdit& input, int length, TLabel* label) {
    input.SetMaxLength(length);
    if (label != nullptr) label->SetCaption(FormatText(label->Caption(), {std::to_string(length)}));
  };
  for (const TVantrelPage& page : VantrelPages()) {
    const TPageFundsPassword& funds = page.FundsPassword;
    if (!funds.Input.empty()) limit(Ctl<TEdit>(funds.Input), moneyPassMax, &Ctl<TLabel>(funds.Limit));
    const TPageBankPassword& bank = page.BankPassword;
    if (!bank.Input.empty()) limit(Ctl<TEdit>(bank.Input), bankPassMax, &Ctl<TLabel>(bank.Limit));
  }
  limit(txtOldPass, 10, nullptr);
  limit(txtNewPass1, moneyPassMax, &lblMTPass2);
  limit(txtNewPass2, moneyPassMax, nullptr);

  PanMore.SetDoubleBuffered(true);
  for (TDBGrid* grid : Grids()) grid->SetDoubleBuffered(true);

  CreateRequests();
  // Its reply serves every permission look-up until the form closes.
  QuerySysParam->Paras.CustTradeID = tradeNo_;
  QuerySysParam->CustTradeID = tradeNo_;
  QuerySysParam->SubCode = "0";
  QuerySysParam->Execute();

  CreateFormatters();
  AssignCodeLists();
  SetUpControls();
}

// Replaces button and label captions with those listed in Bank.ini under the control's name.
// Controls without an entry keep the caption of the layout.
void TfrmVantrel::InitCaptions() {
  Application().Services().DebugOutput("InitCaptions");
  const TIniFile ini(BankIniPath());
  const std::vector<TIniEntry> buttons = ini.ReadSectionEntries("IOButton");
  const std::vector<TIniEntry> labels = ini.ReadSectionEntries("IOLabel");
  const auto lookUp = [](const std::vector<TIniEntry>& entries, const std::string& name) -> const TIniEntry* {
    for (const TIniEntry& e : entries) {
      // Names match without regard to case, and the first of several equal keys wins.
      if (EqualsNoCase(e.Key, name)) return &e;
    }
    return nullptr;
  };
  // Only what lies directly on a page; the controls of its panels keep their captions.
  for (TTabSheet* page : PageControl.Pages()) {
    for (TControl* control : page->Controls()) {
      const std::vector<TIniEntry>* entries = nullptr;
      if (control->Kind() == TControlKind::Button) entries = &buttons;
      if (control->Kind() == TControlKind::Label) entries = &labels;
      if (entries == nullptr) continue;
      // The look-up returns a pointer rather than a text, so an entry with an empty value differs
      // from a missing one: it blanks the caption.
      if (const TIniEntry* entry = lookUp(*entries, control->Name())) control->SetCaption(entry->Value);
    }
  }
}

// Makes each request on the login's session with the form's sink as its receiver. Assigning to the
// pointer also frees a request left from an earlier run.
void TfrmVantrel::CreateRequests() {
  TSession& session = State.Session;
  const auto make = [&](auto& request, bool logEnabled = true) {
    // The class to create is deduced from the unique_ptr member passed in, so a new request needs
    // only its member and one line below.
    request = std::make_unique<typename std::decay_t<decltype(request)>::element_type>(session);
    request->NotifyWnd = &sink_;
    request->LogEnabled = logEnabled;
  };
  make(QueryTransferMore);
  make(ModifyMoneyPassWord);
  make(Vantrel);
  make(QueryBankMoney);
  make(InMoneyApply);
  make(InMoneyApplyQuery);
  make(QueryVantrelState);
  make(QueryCardMoeny);
  make(BuyBalanceRate);
  make(QueryRateMore);
  // The web address, commission and system parameter queries run with their logging off.
  make(QueryWebUrl, false);
  make(QueryIOCommValue, false);
  make(QueryMarketMoney);
  make(QuerySysParam, false);
}

// Makes one formatter per grid and formats the grid at once. The formatters refer to this form and
// its grids, so FreeAll has to drop them while those still exist.
void TfrmVantrel::CreateFormatters() {
  const auto make = [this](TDBGrid& grid, bool spaceColumn, bool copyMenu) {
    auto formatter = std::make_unique<TFormatDBGrid>(*this);
    formatter->SetNodeHead("Money");
    formatter->SpaceColFlag = spaceColumn;
    // The form's own menu stays unattached; the details grid gets a copy of its items.
    if (copyMenu) formatter->SetGridPopupMenu(PopupMenu);
    formatter->FormatDBGrid(grid, true, true, false);
    return formatter;
  };
  // The two flags are the space column and the menu copy. Only the transfer details grid gets the
  // menu, and the first two grids go without a space column.
  MoreGridFormat = make(DBMoreGrid, false, true);
  InMoreGridFormat = make(DBInMoreGrid, false, false);
  MoneyGridFormat = make(DBMoneyGrid, true, false);
  CardMoneyGridFormat = make(DBCardMoneyGrid, true, false);
  RateMoreGridFormat = make(DBRateMoreGrid, true, false);
  MarketGridFormat = make(DBMarketGrid, true, false);
}

void TfrmVantrel::AssignCodeLists() {
  // Without Bank.ini no grid has columns and every list would be empty: the code lists
  // are left out, and the start-up goes on with the drop-down lists as Bank.ini leaves
  // them (empty). With the file, a grid section lacking a code column ends the start-up.
  if (!FileExists(BankIniPath())) return;
  for (const TGridCodeColumn& code : GridCodeColumns()) {
    TDBGrid* grid = nullptr;
    for (TDBGrid* candidate : Grids()) {
      if (EqualsNoCase("Money" + candidate->Name(), code.Grid)) grid = candidate;
    }
    if (grid == nullptr) continue;
    TGridColumn* column = nullptr;
    for (int i = 0; i < grid->ColumnCount() && column == nullptr; ++i) {
      if (EqualsNoCase(grid->Column(i).FieldName, code.Field)) column = &grid->Column(i);
    }
    if (column == nullptr)
      throw std::runtime_error(grid->Name() + ": 没有找到字段 '" + std::string(code.Field) + "'");
    column->KeyList = ReadSectionValueList(code.KeySection, "Bank.ini");
    column->PickList = ReadSectionValueList(code.PickSection, "Bank.ini");
    grid->ColumnsChanged();
  }
}

void TfrmVantrel::SetUpControls() {
  // The grids fill the result area (aligned by the layout).
  // "MoneyMGKind" names the first seven pages, 0 to 6, when it holds exactly seven
  // values; the deposit application and log pages keep their captions.
  const std::vector<std::string> captions = ReadSectionValueList("MoneyMGKind", "Bank.ini");
  if (captions.size() == 7) {
    for (int i = 0; i < 7; ++i) PageControl.Page(i)->SetCaption(captions[static_cast<std::size_t>(i)]);
  }
  PageControl.SetActivePage(&TabSheet1);
  // Called directly, so that the right grid is visible whether or not setting the active page
  // raises OnChange.
  PageControlChange(PageControl);

  for (TComboBox* combo : {&txtIO1, &txtMonMB1, &txtMoneyType1, &txtRate6}) LoadComboItems(Name(), *combo);
  txtIO1.SetItemIndex(defaultIOType_);
  if (!txtMoneyType1.Items().empty()) txtMoneyType1.SetItemIndex(0);
  // An empty list has no item 0 to select, so the selection and the handler that depends on it are
  // both left out.
  if (!txtRate6.Items().empty()) {
    txtRate6.SetItemIndex(0);
    txtRate6Change(txtRate6);
  }
  // These two lists are copies of the first currency list, so they have to be filled after
  // LoadComboItems has loaded it.
  txtMonMB2.SetItems(txtMonMB1.Items());
  txtMonMB3.SetItems(txtMonMB1.Items());
  txtDate.SetDateTime(NowLocal());
  edtRelDate.SetDateTime(NowLocal());
}

void TfrmVantrel::FormActivate(TComponent& /*Sender*/) {
  // The limit is exclusive: a trimmed password of 8 characters passes, one of 9 brings the
  // message, each time the form is activated.
  if (utf8::Length(Trim(State.Forms.CurrentBank.MoneyPass)) > 8)
    ShowMessageBox("您的密码长度大于8位,请先修改您的资金密码!", 0, Title);
}

void TfrmVantrel::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // A web window still up (the form closed under it, a modeless showing) goes with it.
  if (webWindow_) webWindow_->Close();
  // No password outlives the form: the session's funds password and every password
  // input are cleared; the requests zero theirs as they are freed.
  State.Forms.CurrentBank.MoneyPass.clear();
  for (const TControlRow& row : VantrelControlRows())
    if (row.Flags & rfPassword) Find<TEdit>(row.Name)->SetText("");
  FreeAll();
}

// Resetting an empty pointer does nothing, so this can run twice, or after a start-up that stopped
// halfway. It leaves the pointers null, which code that runs outside the open form has to test
// for.
void TfrmVantrel::FreeAll() {
  // The formatters hold the grids' events; they go first, then the requests.
  MoreGridFormat.reset();
  InMoreGridFormat.reset();
  MoneyGridFormat.reset();
  CardMoneyGridFormat.reset();
  RateMoreGridFormat.reset();
  MarketGridFormat.reset();
  QueryTransferMore.reset();
  ModifyMoneyPassWord.reset();
  Vantrel.reset();
  QueryBankMoney.reset();
  InMoneyApply.reset();
  InMoneyApplyQuery.reset();
  QueryVantrelState.reset();
  QueryCardMoeny.reset();
  BuyBalanceRate.reset();
  QueryRateMore.reset();
  QueryWebUrl.reset();
  QueryIOCommValue.reset();
  QueryMarketMoney.reset();
  QuerySysParam.reset();
}

// --- shared behaviour -------------------------------------------------------------------------

TDBGrid& TfrmVantrel::GridOfPage(int pageIndex) {
  const std::span<const TVantrelPage> pages = VantrelPages();
  if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size()) return DBMoreGrid;
  return Ctl<TDBGrid>(pages[static_cast<std::size_t>(pageIndex)].Grid);
}

std::vector<TDBGrid*> TfrmVantrel::Grids() {
  std::vector<TDBGrid*> grids;
  for (const TControlRow& row : VantrelControlRows())
    if (row.Kind == TRowKind::DBGrid) grids.push_back(&Ctl<TDBGrid>(row.Name));
  return grids;
}

const TVantrelPage* TfrmVantrel::ActivePage() const {
  const int index = PageControl.ActivePageIndex();
  const std::span<const TVantrelPage> pages = VantrelPages();
  if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) return nullptr;
  return &pages[static_cast<std::size_t>(index)];
}

void TfrmVantrel::PageControlChange(TComponent& /*Sender*/) {
  const int page = PageControl.ActivePageIndex();
  if (page < 0) return;
  TDBGrid& shown = GridOfPage(page);
  for (TDBGrid* grid : Grids()) grid->SetVisible(grid == &shown);
  RTBIOKind.SetVisible(&shown == &DBMoreGrid);
}

void TfrmVantrel::btnMove1Click(TComponent& Sender) {
  const int page = PageControl.ActivePageIndex();
  if (page < 0) return;
  TDBGrid& grid = GridOfPage(page);
  switch (Sender.Tag()) {
    case 0:
      grid.ScrollHorz(TDBGrid::THorzScroll::LeftEnd);
      break;
    case 1:
      grid.ScrollHorz(TDBGrid::THorzScroll::LineLeft);
      break;
    case 2:
      grid.ScrollHorz(TDBGrid::THorzScroll::LineRight);
      break;
    case 3:
      grid.ScrollHorz(TDBGrid::THorzScroll::RightEnd);
      break;
    default:
      break;
  }
}

// Key is passed by reference: setting it to 0 swallows the key, while another value replaces it
// for the control. Return and Down move the focus forward, Up moves it back.
void TfrmVantrel::txtBankNo1KeyDown(TComponent& Sender, TKeyCode& Key, TShiftState /*Shift*/) {
  auto* from = dynamic_cast<TControl*>(&Sender);
  switch (Key) {
    case vk::Return:
    case vk::Down:
      SelectNext(from, true, true);
      Key = 0;
      break;
    case vk::Up:
      SelectNext(from, false, true);
      Key = 0;
      break;
    case vk::Left:
      // The switch is not run again for the new key, so Left acts as Up inside the control, and
      // Right as Down, without moving the focus.
      Key = vk::Up;
      break;
    case vk::Right:
      Key = vk::Down;
      break;
    case vk::F4:
      // A drop-down list must not open with it.
      Key = 0;
      break;
    default:
      break;
  }
}

// Stores the masked character in place of the typed one: '5' is 0x35, and with the mask 0x1F it
// becomes 0x2A, '*'; 'a' becomes '~'. Anything not accepted becomes 0 and is dropped. Letters
// count only while PassOnlyNumber is off.
void TfrmVantrel::txtBankPass1KeyPress(TComponent& /*Sender*/, char32_t& Key) {
  if (IsControlKey(Key)) return;
  const bool accepted = IsDigit(Key) || (!State.Forms.Settings.PassOnlyNumber && IsAsciiLetter(Key));
  Key = accepted ? (Key ^ PasswordMask) : 0;
}

void TfrmVantrel::txtNewPass1KeyPress(TComponent& /*Sender*/, char32_t& Key) {
  if (IsControlKey(Key)) return;
  Key = IsDigit(Key) ? (Key ^ PasswordMask) : 0;
}

TSecret TfrmVantrel::UnmaskPassword(std::string_view masked) {
  std::string typed(masked);
  // Only ASCII is ever stored masked; anything else stays as it is and stays UTF-8.
  for (char& c : typed) {
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(c ^ static_cast<char>(PasswordMask));
  }
  return TSecret(std::move(typed));  // zeroes `typed`
}

void TfrmVantrel::txtMoney1Enter(TComponent& Sender) {
  auto& edit = static_cast<TEdit&>(Sender);
  // An amount of zero or less is cleared for typing; an amount, or a text refused as none,
  // is selected whole, so the trader sees it and types over it.
  const std::optional<std::int64_t> fen = edit.Fen();
  if (fen ? *fen > 0 : !Trim(edit.Text()).empty()) {
    edit.SelectAll();
  } else {
    edit.SetText("");
  }
}

// Keeps an amount to two decimals and one point while typing after the point. In "12.3" with the
// caret at the end there is one decimal, so a digit is taken; in "12.34" the next one is dropped.
void TfrmVantrel::txtMoney1KeyPress(TComponent& Sender, char32_t& Key) {
  const auto& edit = static_cast<TEdit&>(Sender);
  const std::string text(Trim(edit.Text()));
  const std::size_t dot = text.find('.');
  // Typing in the integer part is free.
  if (dot == std::string::npos || edit.SelStart() <= static_cast<int>(dot)) return;
  const int decimals = static_cast<int>(text.size() - dot - 1);
  const int caretPlaces = edit.SelStart() - static_cast<int>(dot) - 1;
  const bool backspace = Key == 8;
  // With a selection the decimal count is not held against the key, because the typed digit
  // replaces something: selecting the 3 of "12.34" and typing 5 works. Backspace is let through,
  // or a full amount could not be corrected.
  if ((edit.SelLength() == 0 && decimals >= 2 && !backspace) || Key == U'.' ||
      (caretPlaces >= 2 && !backspace))
    Key = 0;
}

void TfrmVantrel::btnClear1Click(TComponent& /*Sender*/) {
  const TVantrelPage* page = ActivePage();
  if (page == nullptr) return;
  for (std::string_view name : page->Cleared) Ctl<TControl>(name).SetText("");
  if (!page->FocusAfterClear.empty()) Ctl<TControl>(page->FocusAfterClear).SetFocus();
}

// --- notifications ----------------------------------------------------------------------------

void TfrmVantrel::TransferNotify(std::string_view text) {
  // Text of blanks alone counts as no notice and opens no box.
  const std::string_view trimmed = Trim(text);
  if (!trimmed.empty()) ShowMessageBox(trimmed, 0, Title);
}

void TfrmVantrel::OpenBankList(TEdit& input, int pageIndex) {
  // The exchange page works with the foreign-exchange accounts, every other page without.
  const std::span<const TVantrelPage> pages = VantrelPages();
  const bool exchange = pageIndex >= 0 && static_cast<std::size_t>(pageIndex) < pages.size() &&
                        pages[static_cast<std::size_t>(pageIndex)].ForeignExchange;
  const TBankListFilter filter = exchange ? TBankListFilter::ForeignExchange : TBankListFilter::Ordinary;
  const bool netBank = Vantrel ? Vantrel->Paras.NetBank : false;
  ShowBankList(State, *this, input, filter, netBank);
}

}  // namespace vantrel
