#include "forms/vantrel_pages.h"

#include <stdexcept>

#include "forms/vantrel_form.h"
#include "forms/vantrel_metrics.h"
#include "protocol/request_descriptor.h"

namespace vantrel {

namespace {

using K = TRowKind;
using namespace metrics;
using P = TPermissionFlags;
using Names = const std::string_view[];

// --- page 0: transfer in and out
const TControlRow kTransferBefore[] = {
    {K::ComboBox, "txtMoneyType1", "TabSheet1", "", HiddenX, R3, 40, InputH, rfHiddenOff | rfList},
    {K::Label, "lblIO1", "TabSheet1", "入金/出金", L1, R1 + LabelDy, LabelW, LabelH},
    {K::ComboBox, "txtIO1", "TabSheet1", "", I1, R1, InputW, InputH, rfList},
    {K::Label, "lblMoney1", "TabSheet1", "划转金额", L2, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney1", "TabSheet1", "", I2, R1, InputW2, InputH, rfAmount, 12},
    {K::MoneyPanel, "QxMoneyPanel", "TabSheet1", "", L3 - 4, R1, AmountW, 56},
};
const TControlRow kTransferAfter[] = {
    {K::Button, "btnOk1", "TabSheet1", "划  转", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear1", "TabSheet1", "重  填", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnHttp", "TabSheet1", "网上出入金", I1 + 180, RB, 90, ButtonH},
    {K::Button, "btn_UnionPayIn", "TabSheet1", "银联出入金", I1 + 280, RB, 90, ButtonH},
};

// --- page 1: transfer details
const TControlRow kDetailsAfter[] = {
    {K::Button, "btnOk2", "TabSheet2", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear2", "TabSheet2", "重  填", I1 + 90, RB, ButtonW, ButtonH},
};

// --- page 2: change of funds password
const TControlRow kPasswordBefore[] = {
    {K::Label, "lblOldPass", "TabSheet3", "旧密码", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtOldPass", "TabSheet3", "", I1, R1, InputW - KeyW - 2, InputH, rfPasswordInput, 10},
    {K::Button, "btnKey2", "TabSheet3", "键盘", I1 + InputW - KeyW, R1, KeyW, InputH, rfKey},
    {K::Label, "lblNewPass1", "TabSheet3", "新密码", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtNewPass1", "TabSheet3", "", I1, R2, InputW - KeyW - 2, InputH, rfPasswordInput},
    {K::Button, "btnKey3", "TabSheet3", "键盘", I1 + InputW - KeyW, R2, KeyW, InputH, rfKey},
    {K::Label, "lblMTPass2", "TabSheet3", "(新密码只能输入%d位以内数字)", L2, R2 + LabelDy, 220, LabelH},
    {K::Label, "lblNewPass2", "TabSheet3", "确认新密码", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtNewPass2", "TabSheet3", "", I1, R3, InputW - KeyW - 2, InputH, rfPasswordInput},
    {K::Button, "btnKey4", "TabSheet3", "键盘", I1 + InputW - KeyW, R3, KeyW, InputH, rfKey},
};
const TControlRow kPasswordAfter[] = {
    {K::Button, "btnOk4", "TabSheet3", "确  认", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear4", "TabSheet3", "重  填", I1 + 90, RB, ButtonW, ButtonH},
};

// --- page 3: bank custody balance
const TControlRow kCustodyBefore[] = {
    {K::Label, "lblDate", "TabSheet4", "日期", L1, R1 + LabelDy, LabelW, LabelH},
    {K::Date, "txtDate", "TabSheet4", "", I1, R1, InputW, InputH},
};
const TControlRow kCustodyAfter[] = {
    {K::Button, "btnOk3", "TabSheet4", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear3", "TabSheet4", "重  填", I1 + 90, RB, ButtonW, ButtonH},
};

// --- page 4: bank funds balance
const TControlRow kBankFundsAfter[] = {
    {K::Button, "btnOK5", "TabSheet5", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear5", "TabSheet5", "重  填", I1 + 90, RB, ButtonW, ButtonH},
};

// --- page 5: foreign exchange
const TControlRow kExchangeBefore[] = {
    {K::Label, "lblRate6", "TabSheet7", "购汇/结汇", L1, R1 + LabelDy, LabelW, LabelH},
    {K::ComboBox, "txtRate6", "TabSheet7", "", I1, R1, InputW, InputH, rfList},
    {K::Label, "lblMoney6", "TabSheet7", "金额", L2, R1 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney6", "TabSheet7", "", I2, R1, InputW2, InputH, rfAmount, 12},
};
const TControlRow kExchangeAfter[] = {
    {K::Button, "btnOk6", "TabSheet7", "购汇结汇", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear6", "TabSheet7", "重  填", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnFind6", "TabSheet7", "查询明细", I1 + 180, RB, ButtonW, ButtonH},
};

// --- page 6: market funds
const TControlRow kMarketAfter[] = {
    {K::Button, "BitBtn1", "TabSheet8", "查  询", I1, RB, ButtonW, ButtonH},
    {K::Button, "btnClear7", "TabSheet8", "重  填", I1 + 90, RB, ButtonW, ButtonH},
};

// --- page 7: deposit registration application
const TControlRow kDepositAfter[] = {
    {K::Label, "lblIO8", "TabSheet9", "入金方式", L3, R1 + LabelDy, LabelW, LabelH},
    {K::ComboBox, "txtIO8", "TabSheet9", "", I3, R1, InputW2, InputH, rfList},
    {K::Label, "lblMoney8", "TabSheet9", "划转金额", L1, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "txtMoney8", "TabSheet9", "", I1, R2, InputW, InputH, rfAmount, 10},
    {K::Label, "lblRelName", "TabSheet9", "汇款姓名", L2, R2 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelName", "TabSheet9", "", I2, R2, InputW2, InputH, 0, 100},
    {K::Label, "lblRelDate", "TabSheet9", "汇款日期", L3, R2 + LabelDy, LabelW, LabelH},
    {K::Date, "edtRelDate", "TabSheet9", "", I3, R2, InputW2, InputH},
    {K::Label, "lblRelAccount", "TabSheet9", "汇款账号", L1, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelAccount", "TabSheet9", "", I1, R3, InputW, InputH, 0, 100},
    {K::Label, "lblRelBank", "TabSheet9", "汇款银行", L2, R3 + LabelDy, LabelW, LabelH},
    {K::Edit, "edtRelBank", "TabSheet9", "", I2, R3, InputW2, InputH, 0, 100},
    {K::Button, "btnOk8", "TabSheet9", "划  转", I1, RB, ButtonW, ButtonH},
    {K::Button, "BitBtn3", "TabSheet9", "查  询", I1 + 90, RB, ButtonW, ButtonH},
    {K::Button, "btnClear8", "TabSheet9", "重  填", I1 + 180, RB, ButtonW, ButtonH},
};

// --- page 8: the operation log, its tool bar above the pane
const TControlRow kLogAfter[] = {
    {K::ToolBar, "ToolbarLogs", "TabSheet6", "", 0, 0, 774, 26, rfAlignTop},
    {K::ToolButton, "btnLogSave", "ToolbarLogs", "", 0, 0, ToolW, ToolH, 0, 0, -1, 0, "保存", 0},
    {K::ToolButton, "btnLogCopy", "ToolbarLogs", "", 23, 0, ToolW, ToolH, 0, 0, -1, 1, "复制", 1},
    {K::ToolButton, "btnLogB", "ToolbarLogs", "", 46, 0, ToolW, ToolH, rfToggle, 0, -1, 2, "粗体", 8},
    {K::ToolButton, "btnLogI", "ToolbarLogs", "", 69, 0, ToolW, ToolH, rfToggle, 0, -1, 3, "斜体", 9},
    {K::ToolButton, "btnLogU", "ToolbarLogs", "", 92, 0, ToolW, ToolH, rfToggle, 0, -1, 4, "下划线", 10},
    {K::ToolSpacer, "sepLogU", "ToolbarLogs", "", 115, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogLeft", "ToolbarLogs", "", 123, 0, ToolW, ToolH, rfGrouped | rfDown, 0, -1, 5,
     "左对齐", 11},
    {K::ToolButton, "btnLogMid", "ToolbarLogs", "", 146, 0, ToolW, ToolH, rfGrouped, 0, -1, 6, "居中", 12},
    {K::ToolButton, "btnLogRight", "ToolbarLogs", "", 169, 0, ToolW, ToolH, rfGrouped, 0, -1, 7, "右对齐",
     13},
    {K::ToolButton, "btnLogICO", "ToolbarLogs", "", 192, 0, ToolW, ToolH, rfToggle, 0, -1, 8, "定义标头",
     103},
    {K::ToolSpacer, "sepLogICO", "ToolbarLogs", "", 215, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogFont", "ToolbarLogs", "", 223, 0, ToolW, ToolH, 0, 0, -1, 9, "字体/字号", 101},
    {K::ToolButton, "btnLogColor", "ToolbarLogs", "", 246, 0, ToolW, ToolH, 0, 0, -1, 10, "背景色", 81},
    {K::ToolSpacer, "sepLogColor", "ToolbarLogs", "", 269, 0, SpacerW, ToolH},
    {K::ToolButton, "btnLogClear", "ToolbarLogs", "", 277, 0, ToolW, ToolH, 0, 0, -1, 11, "清空", 147},
    {K::ToolSpacer, "sepLogClear", "ToolbarLogs", "", 300, 0, SpacerW, ToolH},
    {K::Rich, "RichLogs", "TabSheet6", "", 0, 26, 774, 124, rfAlignClient},
};

// The system parameter of the in/out state of a details row (the popup item TBItem1),
// which belongs to no page.
constexpr TPageCode StateQueryCode = {requests::QueryVantrelState.Permission(), &P::StateQuery};

Names kTransferCleared = {"txtMoney1", "txtMemo1", "txtMoneyPass1", "txtBankPass1"};
Names kDetailsCleared = {"txtMemo2"};
Names kPasswordCleared = {"txtOldPass", "txtNewPass1", "txtNewPass2"};
Names kCustodyCleared = {"txtBankPass3", "txtMoneyPass3", "txtMemo3"};
Names kBankFundsCleared = {"txtBankPass5", "txtMoneyPass5", "txtMemo5"};
Names kExchangeCleared = {"txtBankPass6", "txtMoneyPass6", "txtMoney6", "txtMemo6"};
Names kMarketCleared = {"txtMoneyPass7"};
Names kDepositCleared = {"txtMoneyPass8", "txtMoney8", "edtRelName", "edtRelAccount", "edtRelBank"};

const TVantrelPage kPages[] = {
    {.Sheet = "TabSheet1",
     .Caption = "出入金",
     .Account = {"lblTradeNo1", "txtTradeNo1", "lblBankNo1", "txtBankNo1", "lblBankName1", "txtBankName1",
                 "lblBankID1", "txtBankID1", "txtMonMB1"},
     .RowsBefore = kTransferBefore,
     .FundsPassword = {"RzLabel59", "txtMoneyPass1", "btnKey1", "lblBankPassFlag30", "lblMTPass1", R2},
     .BankPassword = {"PanBankPwdMask1", "lblBankPass1", "txtBankPass1", "btnKey5", "lblBTPass1"},
     .Memo = {"lblMemo1", "txtMemo1", R3},
     .RowsAfter = kTransferAfter,
     .OkButton = "btnOk1",
     .OnOk = &TfrmVantrel::btnOk1Click,
     .ClearButton = "btnClear1",
     .Cleared = kTransferCleared,
     .FocusAfterClear = "txtMoneyPass1",
     .OnAccountChanged = &TfrmVantrel::TransferAccountChanged,
     .Grid = "DBMoreGrid",
     // By the direction list: 0 out, 1 in.
     .Codes = {{{requests::Vantrel.Permission(requests::TransferOut), &P::TransferOut},
                {requests::Vantrel.Permission(requests::TransferIn), &P::TransferIn}}}},
    {.Sheet = "TabSheet2",
     .Caption = "查询转账明细",
     .Account = {"lblTradeNo2", "txtTradeNo2", "lblBankNo2", "txtBankNo2", "lblBankName2", "txtBankName2",
                 "lblBankID2", "txtBankID2", "txtMonMB2"},
     .Memo = {"lblMemo2", "txtMemo2", R1},
     .RowsAfter = kDetailsAfter,
     .OkButton = "btnOk2",
     .OnOk = &TfrmVantrel::btnOk2Click,
     .ClearButton = "btnClear2",
     .Cleared = kDetailsCleared,
     .FocusAfterClear = "txtBankNo2",
     .Grid = "DBMoreGrid"},
    {.Sheet = "TabSheet3",
     .Caption = "修改资金密码",
     .Account = {"lblTradeNo4", "txtTradeNo4"},
     .RowsBefore = kPasswordBefore,
     .RowsAfter = kPasswordAfter,
     .OkButton = "btnOk4",
     .OnOk = &TfrmVantrel::btnOk4Click,
     .ClearButton = "btnClear4",
     .Cleared = kPasswordCleared,
     .FocusAfterClear = "txtTradeNo4",
     .Grid = "DBMoreGrid"},
    {.Sheet = "TabSheet4",
     .Caption = "查询银行监管余额",
     .Account = {"lblTradeNo3", "txtTradeNo3", "lblBankNo3", "txtBankNo3", "lblBankName3", "txtBankName3",
                 "lblBankID3", "txtBankID3", "txtMonMB3"},
     .RowsBefore = kCustodyBefore,
     .FundsPassword = {"RzLabel18", "txtMoneyPass3", "btnKey6", "RzLabel60", "lblMTPass3", R2},
     .BankPassword = {"PanBankPwdMask4", "lblBankPass3", "txtBankPass3", "btnKey7", "lblBTPass3"},
     .Memo = {"lblMemo3", "txtMemo3", R3},
     .RowsAfter = kCustodyAfter,
     .OkButton = "btnOk3",
     .OnOk = &TfrmVantrel::btnOk3Click,
     .ClearButton = "btnClear3",
     .Cleared = kCustodyCleared,
     .Grid = "DBMoneyGrid",
     .Codes = {{{requests::QueryBankMoney.Permission(), &P::CustodyBalance}}}},
    {.Sheet = "TabSheet5",
     .Caption = "查银行资金余额",
     .Account = {"lblTradeNo5", "txtTradeNo5", "lblBankNo5", "txtBankNo5", "lblBankName5", "txtBankName5",
                 "lblBankID5", "txtBankID5", "txtMonMB5"},
     .FundsPassword = {"RzLabel1", "txtMoneyPass5", "btnKey8", "lblBankPassFlag01", "lblMTPass4", R1},
     .BankPassword = {"PanBankPwdMask5", "lblBankPass5", "txtBankPass5", "btnKey9", "lblBTPass4"},
     .Memo = {"lblMemo5", "txtMemo5", R2},
     .RowsAfter = kBankFundsAfter,
     .OkButton = "btnOK5",
     .OnOk = &TfrmVantrel::btnOK5Click,
     .ClearButton = "btnClear5",
     .Cleared = kBankFundsCleared,
     .Grid = "DBCardMoneyGrid",
     .Codes = {{{requests::QueryCardMoeny.Permission(), &P::BankFunds}}}},
    {.Sheet = "TabSheet7",
     .Caption = "购汇结汇",
     .Account = {"lblTradeNo6", "txtTradeNo6", "lblBankNo6", "txtBankNo6", "lblBankName6", "txtBankName6",
                 "lblBankID6", "txtBankID6"},
     .RowsBefore = kExchangeBefore,
     .FundsPassword = {"RzLabel48", "txtMoneyPass6", "btnKey10", "RzLabel49", "lblMTPass5", R2},
     .BankPassword = {"PanBankPwdMask6", "lblBankPass6", "txtBankPass6", "btnKey11", "lblBTPass5"},
     .Memo = {"lblMemo6", "txtMemo6", R3},
     .RowsAfter = kExchangeAfter,
     .OkButton = "btnOk6",
     .OnOk = &TfrmVantrel::btnOk6Click,
     .ClearButton = "btnClear6",
     .Cleared = kExchangeCleared,
     .ForeignExchange = true,
     .OnAccountChanged = &TfrmVantrel::ExchangeAccountChanged,
     .Grid = "DBRateMoreGrid",
     // By the kind list: 0 purchase, 1 settlement.
     .Codes = {{{requests::BuyBalanceRate.Permission(requests::Purchase), &P::BuyRate},
                {requests::BuyBalanceRate.Permission(requests::Settlement), &P::SellRate}}}},
    {.Sheet = "TabSheet8",
     .Caption = "查询市场资金",
     .Account = {"lblTradeNo7", "txtTradeNo7"},
     .FundsPassword = {"lblMoneyPass7", "txtMoneyPass7", "btnKey12", "lblPassFlag7", "lblMTPass6", R1},
     .Memo = {"lblMemo7", "txtMemo7", R2},
     .RowsAfter = kMarketAfter,
     .OkButton = "BitBtn1",
     .OnOk = &TfrmVantrel::BitBtn1Click,
     .ClearButton = "btnClear7",
     .Cleared = kMarketCleared,
     .Grid = "DBMarketGrid",
     .Codes = {{{requests::QueryMarketMoney.Permission(), &P::MarketFunds}}}},
    {.Sheet = "TabSheet9",
     .Caption = "入金登记申请",
     .Account = {"lblTradeNo8", "txtTradeNo8", "lblBankNo8", "txtBankNo8", "lblBankName8", "txtBankName8",
                 "lblBankID8", "txtBankID8"},
     .FundsPassword = {"lblMoneyPass8", "txtMoneyPass8", "btnKey13", "lblPassFlag8", "lblMTPass8", R1},
     .RowsAfter = kDepositAfter,
     .OkButton = "btnOk8",
     .OnOk = &TfrmVantrel::btnOk8Click,
     .ClearButton = "btnClear8",
     .Cleared = kDepositCleared,
     .Grid = "DBInMoreGrid",
     .Codes = {{{requests::InMoneyApply.Permission(), &P::InMoneyApply}}}},
    {.Sheet = "TabSheet6", .Caption = "日志", .RowsAfter = kLogAfter, .Grid = "DBMoreGrid"},
};

}  // namespace

std::span<const TVantrelPage> VantrelPages() { return kPages; }

const TPageCode& PermissionCode(bool TPermissionFlags::*flag) {
  if (StateQueryCode.Flag == flag) return StateQueryCode;
  for (const TVantrelPage& page : kPages) {
    for (const TPageCode& code : page.Codes)
      if (code.Flag == flag) return code;
  }
  throw std::logic_error("no trade code for that permission");
}

}  // namespace vantrel
