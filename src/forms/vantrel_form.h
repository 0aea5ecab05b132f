#pragma once

// TfrmVantrel (uVantrel): the modal funds form that a successful login opens. Nine pages
// of operations over a shared result area of six grids and a status strip. The form is
// split by concern:
//   vantrel_form.cpp      the shell: start-up, page change, keys, password and amount
//                         inputs, notifications, clearing, activation and closing;
//   vantrel_layout.cpp    every control as a row of a table;
//   vantrel_accounts.cpp  the account set-up, the permission flags and the account change;
//   vantrel_logs.cpp      the log page: appending blocks, the day's log, its tool bar;
//   one file per operation page for its handlers (vantrel_transfer.cpp, page 0, and
//   vantrel_exchange.cpp, page 5, so far), and vantrel_web.cpp for the online-bank and
//   UnionPay buttons of page 0 with the web window.
// Process-wide state (the current account, the permission and settings flags) lives in
// the library state the login hands on.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret.h"
#include "controls/format_db_grid.h"
#include "forms/control_rows.h"
#include "forms/form_transfer_sink.h"
#include "forms/library_state.h"
#include "forms/none_form.h"
#include "forms/request_wait.h"
#include "forms/vantrel_seams.h"
#include "forms/web_browser_form.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"
#include "ui/db_grid.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/tool_bar.h"

namespace vantrel {

struct TPageCode;
struct TVantrelPage;

class TfrmVantrel : public TfrmNoneForm {
 private:
  // Runs before the control references below are bound: makes the table's controls.
  bool layoutBuilt_ = BuildLayout();

  template <class T>
  T& Ctl(std::string_view name) {
    return RowControl<T>(*this, name);
  }

 public:
  // `state` outlives the form.
  TfrmVantrel(std::uintptr_t owner, bool asDialog, TLibraryState& state);
  ~TfrmVantrel() override;

  TLibraryState& State;

  // --- the pages above the result area
  TPanel& PanelUp = Ctl<TPanel>("PanelUp");
  TPageControl& PageControl = Ctl<TPageControl>("PageControl");
  TTabSheet& TabSheet1 = Ctl<TTabSheet>("TabSheet1");
  TTabSheet& TabSheet2 = Ctl<TTabSheet>("TabSheet2");
  TTabSheet& TabSheet3 = Ctl<TTabSheet>("TabSheet3");
  TTabSheet& TabSheet4 = Ctl<TTabSheet>("TabSheet4");
  TTabSheet& TabSheet5 = Ctl<TTabSheet>("TabSheet5");
  TTabSheet& TabSheet7 = Ctl<TTabSheet>("TabSheet7");
  TTabSheet& TabSheet8 = Ctl<TTabSheet>("TabSheet8");
  TTabSheet& TabSheet9 = Ctl<TTabSheet>("TabSheet9");
  TTabSheet& TabSheet6 = Ctl<TTabSheet>("TabSheet6");
  // --- page 0: transfer in and out
  TLabel& lblTradeNo1 = Ctl<TLabel>("lblTradeNo1");
  TEdit& txtTradeNo1 = Ctl<TEdit>("txtTradeNo1");
  TLabel& lblBankNo1 = Ctl<TLabel>("lblBankNo1");
  TEdit& txtBankNo1 = Ctl<TEdit>("txtBankNo1");
  TLabel& lblBankName1 = Ctl<TLabel>("lblBankName1");
  TEdit& txtBankName1 = Ctl<TEdit>("txtBankName1");
  TLabel& lblBankID1 = Ctl<TLabel>("lblBankID1");
  TEdit& txtBankID1 = Ctl<TEdit>("txtBankID1");
  TComboBox& txtMonMB1 = Ctl<TComboBox>("txtMonMB1");
  TComboBox& txtMoneyType1 = Ctl<TComboBox>("txtMoneyType1");
  TLabel& lblIO1 = Ctl<TLabel>("lblIO1");
  TComboBox& txtIO1 = Ctl<TComboBox>("txtIO1");
  TLabel& lblMoney1 = Ctl<TLabel>("lblMoney1");
  TEdit& txtMoney1 = Ctl<TEdit>("txtMoney1");
  TAmountPanel& QxMoneyPanel = Ctl<TAmountPanel>("QxMoneyPanel");
  TLabel& RzLabel59 = Ctl<TLabel>("RzLabel59");
  TEdit& txtMoneyPass1 = Ctl<TEdit>("txtMoneyPass1");
  TButton& btnKey1 = Ctl<TButton>("btnKey1");
  TLabel& lblBankPassFlag30 = Ctl<TLabel>("lblBankPassFlag30");
  TLabel& lblMTPass1 = Ctl<TLabel>("lblMTPass1");
  TPanel& PanBankPwdMask1 = Ctl<TPanel>("PanBankPwdMask1");
  TLabel& lblBankPass1 = Ctl<TLabel>("lblBankPass1");
  TEdit& txtBankPass1 = Ctl<TEdit>("txtBankPass1");
  TButton& btnKey5 = Ctl<TButton>("btnKey5");
  TLabel& lblBTPass1 = Ctl<TLabel>("lblBTPass1");
  TLabel& lblMemo1 = Ctl<TLabel>("lblMemo1");
  TEdit& txtMemo1 = Ctl<TEdit>("txtMemo1");
  TButton& btnOk1 = Ctl<TButton>("btnOk1");
  TButton& btnClear1 = Ctl<TButton>("btnClear1");
  TButton& btnHttp = Ctl<TButton>("btnHttp");
  TButton& btn_UnionPayIn = Ctl<TButton>("btn_UnionPayIn");
  // --- page 1: transfer details
  TLabel& lblTradeNo2 = Ctl<TLabel>("lblTradeNo2");
  TEdit& txtTradeNo2 = Ctl<TEdit>("txtTradeNo2");
  TLabel& lblBankNo2 = Ctl<TLabel>("lblBankNo2");
  TEdit& txtBankNo2 = Ctl<TEdit>("txtBankNo2");
  TLabel& lblBankName2 = Ctl<TLabel>("lblBankName2");
  TEdit& txtBankName2 = Ctl<TEdit>("txtBankName2");
  TLabel& lblBankID2 = Ctl<TLabel>("lblBankID2");
  TEdit& txtBankID2 = Ctl<TEdit>("txtBankID2");
  TComboBox& txtMonMB2 = Ctl<TComboBox>("txtMonMB2");
  TLabel& lblMemo2 = Ctl<TLabel>("lblMemo2");
  TEdit& txtMemo2 = Ctl<TEdit>("txtMemo2");
  TButton& btnOk2 = Ctl<TButton>("btnOk2");
  TButton& btnClear2 = Ctl<TButton>("btnClear2");
  // --- page 2: change of funds password
  TLabel& lblTradeNo4 = Ctl<TLabel>("lblTradeNo4");
  TEdit& txtTradeNo4 = Ctl<TEdit>("txtTradeNo4");
  TLabel& lblOldPass = Ctl<TLabel>("lblOldPass");
  TEdit& txtOldPass = Ctl<TEdit>("txtOldPass");
  TButton& btnKey2 = Ctl<TButton>("btnKey2");
  TLabel& lblNewPass1 = Ctl<TLabel>("lblNewPass1");
  TEdit& txtNewPass1 = Ctl<TEdit>("txtNewPass1");
  TButton& btnKey3 = Ctl<TButton>("btnKey3");
  TLabel& lblMTPass2 = Ctl<TLabel>("lblMTPass2");
  TLabel& lblNewPass2 = Ctl<TLabel>("lblNewPass2");
  TEdit& txtNewPass2 = Ctl<TEdit>("txtNewPass2");
  TButton& btnKey4 = Ctl<TButton>("btnKey4");
  TButton& btnOk4 = Ctl<TButton>("btnOk4");
  TButton& btnClear4 = Ctl<TButton>("btnClear4");
  // --- page 3: bank custody balance
  TLabel& lblTradeNo3 = Ctl<TLabel>("lblTradeNo3");
  TEdit& txtTradeNo3 = Ctl<TEdit>("txtTradeNo3");
  TLabel& lblBankNo3 = Ctl<TLabel>("lblBankNo3");
  TEdit& txtBankNo3 = Ctl<TEdit>("txtBankNo3");
  TLabel& lblBankName3 = Ctl<TLabel>("lblBankName3");
  TEdit& txtBankName3 = Ctl<TEdit>("txtBankName3");
  TLabel& lblBankID3 = Ctl<TLabel>("lblBankID3");
  TEdit& txtBankID3 = Ctl<TEdit>("txtBankID3");
  TComboBox& txtMonMB3 = Ctl<TComboBox>("txtMonMB3");
  TLabel& lblDate = Ctl<TLabel>("lblDate");
  TDatePicker& txtDate = Ctl<TDatePicker>("txtDate");
  TLabel& RzLabel18 = Ctl<TLabel>("RzLabel18");
  TEdit& txtMoneyPass3 = Ctl<TEdit>("txtMoneyPass3");
  TButton& btnKey6 = Ctl<TButton>("btnKey6");
  TLabel& RzLabel60 = Ctl<TLabel>("RzLabel60");
  TLabel& lblMTPass3 = Ctl<TLabel>("lblMTPass3");
  TPanel& PanBankPwdMask4 = Ctl<TPanel>("PanBankPwdMask4");
  TLabel& lblBankPass3 = Ctl<TLabel>("lblBankPass3");
  TEdit& txtBankPass3 = Ctl<TEdit>("txtBankPass3");
  TButton& btnKey7 = Ctl<TButton>("btnKey7");
  TLabel& lblBTPass3 = Ctl<TLabel>("lblBTPass3");
  TLabel& lblMemo3 = Ctl<TLabel>("lblMemo3");
  TEdit& txtMemo3 = Ctl<TEdit>("txtMemo3");
  TButton& btnOk3 = Ctl<TButton>("btnOk3");
  TButton& btnClear3 = Ctl<TButton>("btnClear3");
  // --- page 4: bank funds balance
  TLabel& lblTradeNo5 = Ctl<TLabel>("lblTradeNo5");
  TEdit& txtTradeNo5 = Ctl<TEdit>("txtTradeNo5");
  TLabel& lblBankNo5 = Ctl<TLabel>("lblBankNo5");
  TEdit& txtBankNo5 = Ctl<TEdit>("txtBankNo5");
  TLabel& lblBankName5 = Ctl<TLabel>("lblBankName5");
  TEdit& txtBankName5 = Ctl<TEdit>("txtBankName5");
  TLabel& lblBankID5 = Ctl<TLabel>("lblBankID5");
  TEdit& txtBankID5 = Ctl<TEdit>("txtBankID5");
  TComboBox& txtMonMB5 = Ctl<TComboBox>("txtMonMB5");
  TLabel& RzLabel1 = Ctl<TLabel>("RzLabel1");
  TEdit& txtMoneyPass5 = Ctl<TEdit>("txtMoneyPass5");
  TButton& btnKey8 = Ctl<TButton>("btnKey8");
  TLabel& lblBankPassFlag01 = Ctl<TLabel>("lblBankPassFlag01");
  TLabel& lblMTPass4 = Ctl<TLabel>("lblMTPass4");
  TPanel& PanBankPwdMask5 = Ctl<TPanel>("PanBankPwdMask5");
  TLabel& lblBankPass5 = Ctl<TLabel>("lblBankPass5");
  TEdit& txtBankPass5 = Ctl<TEdit>("txtBankPass5");
  TButton& btnKey9 = Ctl<TButton>("btnKey9");
  TLabel& lblBTPass4 = Ctl<TLabel>("lblBTPass4");
  TLabel& lblMemo5 = Ctl<TLabel>("lblMemo5");
  TEdit& txtMemo5 = Ctl<TEdit>("txtMemo5");
  TButton& btnOK5 = Ctl<TButton>("btnOK5");
  TButton& btnClear5 = Ctl<TButton>("btnClear5");
  // --- page 5: foreign exchange
  TLabel& lblTradeNo6 = Ctl<TLabel>("lblTradeNo6");
  TEdit& txtTradeNo6 = Ctl<TEdit>("txtTradeNo6");
  TLabel& lblBankNo6 = Ctl<TLabel>("lblBankNo6");
  TEdit& txtBankNo6 = Ctl<TEdit>("txtBankNo6");
  TLabel& lblBankName6 = Ctl<TLabel>("lblBankName6");
  TEdit& txtBankName6 = Ctl<TEdit>("txtBankName6");
  TLabel& lblBankID6 = Ctl<TLabel>("lblBankID6");
  TEdit& txtBankID6 = Ctl<TEdit>("txtBankID6");
  TLabel& lblRate6 = Ctl<TLabel>("lblRate6");
  TComboBox& txtRate6 = Ctl<TComboBox>("txtRate6");
  TLabel& lblMoney6 = Ctl<TLabel>("lblMoney6");
  TEdit& txtMoney6 = Ctl<TEdit>("txtMoney6");
  TLabel& RzLabel48 = Ctl<TLabel>("RzLabel48");
  TEdit& txtMoneyPass6 = Ctl<TEdit>("txtMoneyPass6");
  TButton& btnKey10 = Ctl<TButton>("btnKey10");
  TLabel& RzLabel49 = Ctl<TLabel>("RzLabel49");
  TLabel& lblMTPass5 = Ctl<TLabel>("lblMTPass5");
  TPanel& PanBankPwdMask6 = Ctl<TPanel>("PanBankPwdMask6");
  TLabel& lblBankPass6 = Ctl<TLabel>("lblBankPass6");
  TEdit& txtBankPass6 = Ctl<TEdit>("txtBankPass6");
  TButton& btnKey11 = Ctl<TButton>("btnKey11");
  TLabel& lblBTPass5 = Ctl<TLabel>("lblBTPass5");
  TLabel& lblMemo6 = Ctl<TLabel>("lblMemo6");
  TEdit& txtMemo6 = Ctl<TEdit>("txtMemo6");
  TButton& btnOk6 = Ctl<TButton>("btnOk6");
  TButton& btnClear6 = Ctl<TButton>("btnClear6");
  TButton& btnFind6 = Ctl<TButton>("btnFind6");
  // --- page 6: market funds
  TLabel& lblTradeNo7 = Ctl<TLabel>("lblTradeNo7");
  TEdit& txtTradeNo7 = Ctl<TEdit>("txtTradeNo7");
  TLabel& lblMoneyPass7 = Ctl<TLabel>("lblMoneyPass7");
  TEdit& txtMoneyPass7 = Ctl<TEdit>("txtMoneyPass7");
  TButton& btnKey12 = Ctl<TButton>("btnKey12");
  TLabel& lblPassFlag7 = Ctl<TLabel>("lblPassFlag7");
  TLabel& lblMTPass6 = Ctl<TLabel>("lblMTPass6");
  TLabel& lblMemo7 = Ctl<TLabel>("lblMemo7");
  TEdit& txtMemo7 = Ctl<TEdit>("txtMemo7");
  TButton& BitBtn1 = Ctl<TButton>("BitBtn1");
  TButton& btnClear7 = Ctl<TButton>("btnClear7");
  // --- page 7: deposit registration application
  TLabel& lblTradeNo8 = Ctl<TLabel>("lblTradeNo8");
  TEdit& txtTradeNo8 = Ctl<TEdit>("txtTradeNo8");
  TLabel& lblBankNo8 = Ctl<TLabel>("lblBankNo8");
  TEdit& txtBankNo8 = Ctl<TEdit>("txtBankNo8");
  TLabel& lblBankName8 = Ctl<TLabel>("lblBankName8");
  TEdit& txtBankName8 = Ctl<TEdit>("txtBankName8");
  TLabel& lblBankID8 = Ctl<TLabel>("lblBankID8");
  TEdit& txtBankID8 = Ctl<TEdit>("txtBankID8");
  TLabel& lblMoneyPass8 = Ctl<TLabel>("lblMoneyPass8");
  TEdit& txtMoneyPass8 = Ctl<TEdit>("txtMoneyPass8");
  TButton& btnKey13 = Ctl<TButton>("btnKey13");
  TLabel& lblPassFlag8 = Ctl<TLabel>("lblPassFlag8");
  TLabel& lblMTPass8 = Ctl<TLabel>("lblMTPass8");
  TLabel& lblIO8 = Ctl<TLabel>("lblIO8");
  TComboBox& txtIO8 = Ctl<TComboBox>("txtIO8");
  TLabel& lblMoney8 = Ctl<TLabel>("lblMoney8");
  TEdit& txtMoney8 = Ctl<TEdit>("txtMoney8");
  TLabel& lblRelName = Ctl<TLabel>("lblRelName");
  TEdit& edtRelName = Ctl<TEdit>("edtRelName");
  TLabel& lblRelDate = Ctl<TLabel>("lblRelDate");
  TDatePicker& edtRelDate = Ctl<TDatePicker>("edtRelDate");
  TLabel& lblRelAccount = Ctl<TLabel>("lblRelAccount");
  TEdit& edtRelAccount = Ctl<TEdit>("edtRelAccount");
  TLabel& lblRelBank = Ctl<TLabel>("lblRelBank");
  TEdit& edtRelBank = Ctl<TEdit>("edtRelBank");
  TButton& btnOk8 = Ctl<TButton>("btnOk8");
  TButton& BitBtn3 = Ctl<TButton>("BitBtn3");
  TButton& btnClear8 = Ctl<TButton>("btnClear8");
  // --- page 8: the operation log
  TToolBar& ToolbarLogs = Ctl<TToolBar>("ToolbarLogs");
  TToolButton& btnLogSave = Ctl<TToolButton>("btnLogSave");
  TToolButton& btnLogCopy = Ctl<TToolButton>("btnLogCopy");
  TToolButton& btnLogB = Ctl<TToolButton>("btnLogB");
  TToolButton& btnLogI = Ctl<TToolButton>("btnLogI");
  TToolButton& btnLogU = Ctl<TToolButton>("btnLogU");
  TToolButton& btnLogLeft = Ctl<TToolButton>("btnLogLeft");
  TToolButton& btnLogMid = Ctl<TToolButton>("btnLogMid");
  TToolButton& btnLogRight = Ctl<TToolButton>("btnLogRight");
  TToolButton& btnLogICO = Ctl<TToolButton>("btnLogICO");
  TToolButton& btnLogFont = Ctl<TToolButton>("btnLogFont");
  TToolButton& btnLogColor = Ctl<TToolButton>("btnLogColor");
  TToolButton& btnLogClear = Ctl<TToolButton>("btnLogClear");
  TRichEdit& RichLogs = Ctl<TRichEdit>("RichLogs");
  // --- the result area: one grid shown at a time
  TDBGrid& DBMoreGrid = Ctl<TDBGrid>("DBMoreGrid");
  TDBGrid& DBInMoreGrid = Ctl<TDBGrid>("DBInMoreGrid");
  TDBGrid& DBMoneyGrid = Ctl<TDBGrid>("DBMoneyGrid");
  TDBGrid& DBCardMoneyGrid = Ctl<TDBGrid>("DBCardMoneyGrid");
  TDBGrid& DBRateMoreGrid = Ctl<TDBGrid>("DBRateMoreGrid");
  TDBGrid& DBMarketGrid = Ctl<TDBGrid>("DBMarketGrid");
  // --- the status strip
  TDirectionTabs& RTBIOKind = Ctl<TDirectionTabs>("RTBIOKind");
  TPanel& PanTips = Ctl<TPanel>("PanTips");
  TButton& btnMove1 = Ctl<TButton>("btnMove1");
  TButton& btnMove2 = Ctl<TButton>("btnMove2");
  TButton& btnMove3 = Ctl<TButton>("btnMove3");
  TButton& btnMove4 = Ctl<TButton>("btnMove4");

  // --- the popup menu whose items the details grid's formatter copies
  TPopupMenu& PopupMenu = MakeComponent<TPopupMenu>("PopupMenu");
  TMenuItem& TBItem1 = PopupMenu.AddItem("TBItem1", "查看出入金状态");

  // --- the request objects, made by InitForm in this order, freed by FormClose
  std::unique_ptr<TQueryTransferMore> QueryTransferMore;
  std::unique_ptr<TModifyMoneyPassWord> ModifyMoneyPassWord;
  std::unique_ptr<TVantrel> Vantrel;
  std::unique_ptr<TQueryBankMoney> QueryBankMoney;
  std::unique_ptr<TInMoneyApply> InMoneyApply;
  std::unique_ptr<TInMoneyApplyQuery> InMoneyApplyQuery;
  std::unique_ptr<TQueryVantrelState> QueryVantrelState;
  std::unique_ptr<TQueryCardMoeny> QueryCardMoeny;
  std::unique_ptr<TBuyBalanceRate> BuyBalanceRate;
  std::unique_ptr<TQueryRateMore> QueryRateMore;
  std::unique_ptr<TQueryWebUrl> QueryWebUrl;
  std::unique_ptr<TQueryIOCommValue> QueryIOCommValue;
  std::unique_ptr<TQueryMarketMoney> QueryMarketMoney;
  std::unique_ptr<TQuerySysParam> QuerySysParam;

  // --- the grid formatters, one per grid, made by InitForm, freed by FormClose
  std::unique_ptr<TFormatDBGrid> MoreGridFormat;
  std::unique_ptr<TFormatDBGrid> InMoreGridFormat;
  std::unique_ptr<TFormatDBGrid> MoneyGridFormat;
  std::unique_ptr<TFormatDBGrid> CardMoneyGridFormat;
  std::unique_ptr<TFormatDBGrid> RateMoreGridFormat;
  std::unique_ptr<TFormatDBGrid> MarketGridFormat;

  // Called by the login dialog after construction and before the modal showing: the
  // trader number, also into the eight market account inputs.
  void SetTradeNo(std::string tradeNo);
  const std::string& TradeNo() const { return tradeNo_; }

  // --- start-up, in its order
  void FormCreate(TComponent& Sender);
  void FormShow(TComponent& Sender);
  void InitForm();
  void InitCaptions();
  void AssignCodeLists();
  void SetUpControls();
  void FormActivate(TComponent& Sender);
  void FormClose(TComponent& Sender, TCloseAction& Action);

  // --- shared behaviour
  void PageControlChange(TComponent& Sender);
  void btnMove1Click(TComponent& Sender);
  void txtBankNo1KeyDown(TComponent& Sender, TKeyCode& Key, TShiftState Shift);
  void txtBankPass1KeyPress(TComponent& Sender, char32_t& Key);
  void txtNewPass1KeyPress(TComponent& Sender, char32_t& Key);
  void txtMoney1Enter(TComponent& Sender);
  void txtMoney1KeyPress(TComponent& Sender, char32_t& Key);
  void btnClear1Click(TComponent& Sender);
  // The grid shown below a page (page indexes 0 to 8).
  TDBGrid& GridOfPage(int pageIndex);
  // The six result grids in creation order.
  std::vector<TDBGrid*> Grids();

  // The one-byte mask of the password inputs: every digit and ASCII letter becomes a
  // printable character other than the space, so trimming never removes one.
  static constexpr char32_t PasswordMask = 0x1F;
  // The typed text of a password input's (masked) text.
  static TSecret UnmaskPassword(std::string_view masked);

  // --- notifications of the request objects
  void TransferLog(std::string_view text, int level);
  void TransferNotify(std::string_view text);

  // --- the log page (vantrel_logs.cpp)
  // LogPath + the trimmed, made-safe trader number + yyyymmdd + ".mlog".
  std::string DayLogFileName() const;
  void LoadDayLog();
  // The one click handler of the log page's tool buttons: the command of the sender's tag.
  void btnLogSaveClick(TComponent& Sender);
  // The commands, one per tool button. The style, font and colour commands change the
  // target attributes: those of the selected text, or with nothing selected the pane's
  // default attributes.
  void SaveLog();
  void CopyLog();
  void SetLogStyle(TFontStyles style, bool on);
  void AlignLog(TAlignment alignment);
  void SetLogBullet(bool on);
  void ChooseLogFont();
  void ChooseLogColour();
  void ClearLog();

  // --- account set-up and permissions (vantrel_accounts.cpp)
  void AccountSetUp();
  void ApplyDirectionRules(bool fromListChange);
  void AccountChanged();
  // The account change of the transfer and exchange pages, after their inputs are filled.
  void TransferAccountChanged();
  void ExchangeAccountChanged();
  // A page's bank password panel (PanBankPwdMask1, 4, 5 or 6) shown or hidden together
  // with the page's funds password input, its label and marker: exactly one of the two.
  void ShowBankPasswordPanel(TPanel& panel, bool shown);
  // ShowBankPasswordPanel, then the focus on the input shown.
  void ShowPasswordInput(bool bankPassword, TPanel& panel, TEdit& bankPass, TEdit& moneyPass);
  // Whether page 5's chosen kind asks the bank password of the page's own account; with
  // no kind chosen, whether its panel shows now.
  bool ExchangeNeedsBankPassword();
  // The permission of `param` for `bankId`; the flag stays as it was without a reply.
  // Pages pass the bank of their own account (their txtBankIDn), never CurrentBank's.
  void EvalFlag(std::string_view param, const std::string& bankId, bool& flag);
  // EvalFlag of a page's trade code into its permission flag.
  void EvalFlag(const TPageCode& code, const std::string& bankId);
  bool NeedBankPassword(std::string_view operation, const std::string& bankId);

  // --- page 0 (vantrel_transfer.cpp)
  void txtIO1Change(TComponent& Sender);
  void txtMoney1Change(TComponent& Sender);
  // The transfer: host check, input checks, commission, confirmation, the request, the
  // details query after it (AutoQueryFlag, or Yes after an unknown outcome), clearing.
  void btnOk1Click(TComponent& Sender);
  void RunTransfer();

  // --- page 0, the online-bank and UnionPay pages (vantrel_web.cpp)
  // The middleware's address of the page for `sign` ("0" online bank, "1" UnionPay) with
  // the trader, page 0's bank, the direction and the amount, trimmed; empty after its
  // message when the middleware gives none.
  std::string GetWebUrl(std::string_view sign);
  void btnHttpClick(TComponent& Sender);
  void btn_UnionPayInClick(TComponent& Sender);
  // Shows `url` in a modal web window over this form; where no browser control can show
  // pages, the default browser opens it instead.
  void OpenWebWindow(const std::string& url);
  // The web window while OpenWebWindow shows it, else null.
  TfrmWebBrowser* WebWindow() const { return webWindow_.get(); }

  // --- page 5 (vantrel_exchange.cpp)
  void txtRate6Change(TComponent& Sender);
  // The exchange: checks (the amount before the bank password), one TBuyBalanceRate, the
  // details query after a success with "AutoQueryFlag" or, when asked, after an unknown
  // outcome; past the checks the page is cleared whatever the outcome.
  void btnOk6Click(TComponent& Sender);

  // --- page 2, change of funds password (vantrel_password.cpp)
  void btnOk4Click(TComponent& Sender);
  // After a change whose reply was lost: one market funds query with the new password.
  // Taken, it becomes the session's; refused as a wrong password, the old one stays;
  // otherwise the trader is told to log in again and the form closes.
  void CheckUnknownPasswordChange(TComponent& Sender);
  // --- page 7, deposit registration application (vantrel_deposit.cpp)
  void btnOk8Click(TComponent& Sender);
  // --- the query pages and the details grid (vantrel_queries.cpp)
  void btnOk2Click(TComponent& Sender);    // page 1: transfer details
  void btnOk3Click(TComponent& Sender);    // page 3: bank custody balance
  void btnOK5Click(TComponent& Sender);    // page 4: bank funds balance
  void btnFind6Click(TComponent& Sender);  // page 5: exchange details
  void BitBtn1Click(TComponent& Sender);   // page 6: market funds
  void BitBtn3Click(TComponent& Sender);   // page 7: deposit applications, as the operation sends it too
  void RTBIOKindClick(TComponent& Sender);
  // Also the click of the popup item TBItem1.
  void DBMoreGridDblClick(TComponent& Sender);
  // The details queries that an operation page runs after its operation: sent with the
  // trader number and these inputs' trimmed texts (the other fields keep their last use);
  // true when the reply came and the grid shows it.
  bool QueryTransferDetails(std::string_view bankId, std::string_view bankNo, std::string_view tradeNo);
  bool QueryRateDetails(std::string_view bankId, std::string_view bankNo, std::string_view tradeNo,
                        std::string moneyPwd, std::string memo);
  // The one place a result grid is bound to a query's reply.
  void BindQueryGrid(TDBGrid& grid, TBankTransfer& request);

  // The account picker below a page's bank account input; it reports its choice with
  // WM_TRANSFER_NOTIFY and WParam 99, handled by AccountChanged.
  void OpenBankList(TEdit& input, int pageIndex);

 private:
  bool BuildLayout();
  // The page table's row of the active page, or null.
  const TVantrelPage* ActivePage() const;
  void WireEvents();
  void WireQueryEvents();
  void WireLogEvents();
  TFont LogTargetAttributes() const;
  void ModifyLogTarget(const std::function<void(TFont&)>& change);
  // A failed input check: its message, then the focus on the input.
  void RefuseInput(std::string_view message, TControl& input);
  // The amount of an amount input read once as whole fen (TEdit::Fen), or nothing after a
  // refusal (RefuseInput): a text that is no exact amount of at most two decimals has its
  // own message, an empty input or an amount of zero or less another.
  std::optional<std::int64_t> AcceptedAmount(TEdit& input);
  // For the error box of a handler whose operation moves money with `request`: how many
  // times the request has run, taken when the handler starts, and the note that says
  // whether anything of it was sent since then, as the request knows.
  static std::uint64_t RunsOf(const TBankTransfer* request) { return request ? request->Executions() : 0; }
  static std::string SentNote(const TBankTransfer* request, std::uint64_t runsBefore);
  // The trader number and trimmed BankID that every query takes first.
  void PrepareQuery(TBankTransfer& request, std::string_view bankId);
  // True (after its message, the focus on it) when the input's trimmed text is empty.
  bool InputMissing(TControl& input, std::string_view message);
  void CreateRequests();
  void CreateFormatters();
  void FreeAll();
  // The current account into the page's account inputs: with its currency when asked and
  // the page has one, its bank's name with the number when asked.
  void FillPageAccount(const TVantrelPage& page, bool withCurrency, bool withId);
  // --- page 0, web pages (vantrel_web.cpp)
  void WireWebEvents();
  // --- page 5 (vantrel_exchange.cpp)
  void RunExchange();
  // TQueryRateMore with the page's account, memo and the given funds password; on success
  // DBRateMoreGrid shows its reply.
  void QueryExchangeDetails(const std::string& moneyPassword);

  std::string tradeNo_;
  int defaultIOType_ = 0;
  // BankType of the account in page 0's inputs (the online-bank kinds of the transfer).
  int transferBankType_ = 0;
  TFormTransferSink sink_;
  // The network part of its requests runs on a worker while the form waits.
  TRequestWait requestWait_;
  // While OpenWebWindow shows it; FormClose closes it with the form.
  std::unique_ptr<TfrmWebBrowser> webWindow_;
};

}  // namespace vantrel
