/*
 * Gathers the fixed rows and each page's rows into one ordered list, then builds the funds form's
 * controls from it. The Add functions append the blocks that pages share and add nothing when a
 * page leaves the block's main name empty. MakeRows joins the blocks with the pages' own rows, and
 * BuildVantrelLayout walks the finished list several times: to create, to design, to apply and to
 * number. Row order carries meaning: a parent's row must precede its children's, and siblings get
 * their tab order from it.
 */
#include "forms/vantrel_layout.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "forms/vantrel_metrics.h"
#include "forms/vantrel_pages.h"
#include "forms/vantrel_seams.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/page_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/tool_bar.h"

namespace vantrel {

namespace {

using K = TRowKind;
using namespace metrics;

// PageControl names PanelUp as its parent, so the panel's row has to stay first.
const TControlRow kTopRows[] = {
    {K::Panel, "PanelUp", "PanMore", "", 0, 0, 782, 176, rfAlignTop | rfBare},
    {K::Pages, "PageControl", "PanelUp", "", 0, 0, 782, 176, rfAlignClient},
};

// The grids share one rectangle starting at 176, the height of PanelUp, and only DBMoreGrid starts
// visible. The strip's widths add up to the form's 782: 193 + 509 = 702, then four buttons of 20.
// Widening one part means taking the same amount from another.
const TControlRow kBottomRows[] = {
    // --- the result area: one grid shown at a time
    {K::DBGrid, "DBMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient},
    {K::DBGrid, "DBInMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::DBGrid, "DBMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::DBGrid, "DBCardMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::DBGrid, "DBRateMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::DBGrid, "DBMarketGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},

    // --- the status strip
    {K::TabStrip, "RTBIOKind", "PanStatu", "", 0, 0, 193, 19, rfAlignLeft},
    {K::Panel, "PanTips", "PanStatu", "", 193, 0, 509, 19, rfAlignClient | rfBold | rfBare},
    {K::Button, "btnMove1", "PanStatu", "|<", 702, 0, 20, 19, rfAlignRight | rfFlat, 0, -1, 0},
    {K::Button, "btnMove2", "PanStatu", "<", 722, 0, 20, 19, rfAlignRight | rfFlat, 0, -1, 1},
    {K::Button, "btnMove3", "PanStatu", ">", 742, 0, 20, 19, rfAlignRight | rfFlat, 0, -1, 2},
    {K::Button, "btnMove4", "PanStatu", ">|", 762, 0, 20, 19, rfAlignRight | rfFlat, 0, -1, 3},
};

// The blocks that pages share, made from a page's names.
void AddAccount(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageAccount& a = page.Account;
  const std::string_view sheet = page.Sheet;
  // The names decide how much of the block appears: without TradeNo there is nothing, without
  // BankNo only the market account, and a currency list needs both of them as well as its own
  // name.
  if (a.TradeNo.empty()) return;
  rows.push_back({K::Label, a.TradeNoLabel, sheet, "市场账号", L1, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.TradeNo, sheet, "", I1, R0, InputW, InputH, rfReadOnly, 25});
  if (a.BankNo.empty()) return;
  rows.push_back({K::Label, a.BankNoLabel, sheet, "银行账号", L2, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.BankNo, sheet, "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker});
  rows.push_back({K::Label, a.BankNameLabel, sheet, "签约银行", L3, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.BankName, sheet, "", I3, R0, InputW2, InputH, rfDisabled, 25});
  // From here the bank's number and currency are hidden fields. The third column's input ends at
  // 550 + 170 = 720, so an input at 730 and 40 wide overlaps no visible one and ends at 770.
  rows.push_back(
      {K::Label, a.BankIdLabel, sheet, "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden});
  rows.push_back({K::Edit, a.BankId, sheet, "", HiddenX, R1, 40, InputH, rfHiddenOff, 25});
  if (!a.Currency.empty())
    rows.push_back({K::ComboBox, a.Currency, sheet, "", HiddenX, R2, 40, InputH, rfHiddenOff | rfList});
}

void AddFundsPassword(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageFundsPassword& f = page.FundsPassword;
  const std::string_view sheet = page.Sheet;
  if (f.Input.empty()) return;
  const int top = f.Top;
  rows.push_back({K::Label, f.Label, sheet, "资金密码", L1, top + LabelDy, LabelW, LabelH});
  // Input and key together fill one normal input width: 150 - 30 - 2 = 118, so the box spans 70 to
  // 188, the key 190 to 220, and the marker follows at 223.
  rows.push_back({K::Edit, f.Input, sheet, "", I1, top, InputW - KeyW - 2, InputH, rfPasswordInput});
  rows.push_back({K::Button, f.Key, sheet, "键盘", I1 + InputW - KeyW, top, KeyW, InputH, rfKey});
  rows.push_back({K::Label, f.Marker, sheet, "*", I1 + InputW + 3, top + LabelDy, 8, LabelH});
  // The %d goes into the row unchanged; no number is put in here.
  rows.push_back({K::Label, f.Limit, sheet, "(密码最大只能输入%d位)", L2, top + LabelDy, 200, LabelH});
}

// In the funds password's row, its parts 4 pixels further left inside the panel.
void AddBankPassword(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageBankPassword& b = page.BankPassword;
  if (b.Panel.empty()) return;
  // The panel must be pushed before its parts, which name it as parent. Its offset cancels theirs:
  // 4 + (70 - 4) = 70 across and (Top - 2) + 2 = Top down, so the input lies exactly over the
  // funds password's. It starts hidden, and it takes its height from FundsPassword.Top even on a
  // page that has no funds password input.
  rows.push_back(
      {K::Panel, b.Panel, page.Sheet, "", 4, page.FundsPassword.Top - 2, 466, 24, rfHidden | rfBare});
  rows.push_back({K::Label, b.Label, b.Panel, "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, b.Input, b.Panel, "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPasswordInput});
  rows.push_back({K::Button, b.Key, b.Panel, "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey});
  rows.push_back({K::Label, b.Limit, b.Panel, "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH});
}

void AddMemo(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageMemo& m = page.Memo;
  if (m.Input.empty()) return;
  rows.push_back({K::Label, m.Label, page.Sheet, "备注", L1, m.Top + LabelDy, LabelW, LabelH});
  // The box runs to the right edge of the second column's input: 300 + 170 - 70 = 400 wide.
  rows.push_back({K::Edit, m.Input, page.Sheet, "", I1, m.Top, I2 + InputW2 - I1, InputH});
}

// In creation order: the page control with every sheet, each page's controls, the grids
// and the status strip.
std::vector<TControlRow> MakeRows() {
  std::vector<TControlRow> rows(std::begin(kTopRows), std::end(kTopRows));
  // All sheets are added before any page's controls, so every sheet exists by the time a control
  // names it as parent.
  for (const TVantrelPage& page : VantrelPages())
    rows.push_back({K::Sheet, page.Sheet, "PageControl", page.Caption});
  // Within a sheet this sequence is also the tab sequence, so a page chooses RowsBefore or
  // RowsAfter by whether its own controls come ahead of the password and memo blocks or behind
  // them.
  for (const TVantrelPage& page : VantrelPages()) {
    AddAccount(rows, page);
    rows.insert(rows.end(), page.RowsBefore.begin(), page.RowsBefore.end());
    AddFundsPassword(rows, page);
    AddBankPassword(rows, page);
    AddMemo(rows, page);
    rows.insert(rows.end(), page.RowsAfter.begin(), page.RowsAfter.end());
  }
  rows.insert(rows.end(), std::begin(kBottomRows), std::end(kBottomRows));
  return rows;
}

// The list is built on the first call and then kept for the life of the program, so spans and
// references to it stay valid.
const std::vector<TControlRow>& Rows() {
  static const std::vector<TControlRow> rows = MakeRows();
  return rows;
}

// Must stay above kComboRows, which copies it during initialization; objects in one source file
// are initialized in the order they are written.
const std::vector<std::string_view> kCurrencies = {"0.人民币", "1.美元", "2.港元"};

// Values run parallel to Items and are given only for txtIO8, whose numbering starts at 1: index 0
// there shows "1.他行现金" and pairs with the value "1". txtIO1 is the one list that starts at -1
// instead of on its first item.
const TComboItemsRow kComboRows[] = {
    {"txtIO1", {"0.出金", "1.入金"}, {}, -1},
    {"txtMonMB1", kCurrencies, {}, 0},
    {"txtMoneyType1", {"0.保证金", "1.货款"}, {}, 0},
    {"txtMonMB2", kCurrencies, {}, 0},
    {"txtMonMB3", kCurrencies, {}, 0},
    {"txtMonMB5", kCurrencies, {}, 0},
    {"txtRate6", {"0.购汇", "1.结汇"}, {}, 0},
    {"txtIO8", {"1.他行现金", "2.他行转账"}, {"1", "2"}, 0},
};

void DesignToolBar(TToolBar& bar) { bar.SetButtonSize(ToolW, ToolH); }

// Fourteen digit columns with their place names, the unit places in green.
void DesignAmountPanel(TAmountPanel& panel) {
  panel.SetStartPos(AmountStart);
  panel.SetLineSpace(AmountSpace);
  panel.SetLineNum(AmountColumns);
  // Fifteen titles: the heading 金额, then one for each of the AmountColumns digits, 千 down to 分.
  // Changing the number of columns means changing this list too.
  panel.SetTitleStr(
      {"金额", "千", "百", "十", "亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"});
  panel.SetTitleColor({"clYellow", "clLime", "clWhite", "clWhite", "clLime", "clLime", "clWhite", "clWhite",
                       "clLime", "clWhite", "clWhite", "clLime", "clWhite", "clWhite", "clWhite"});
}

}  // namespace

std::span<const TControlRow> VantrelControlRows() { return Rows(); }
std::span<const TComboItemsRow> VantrelComboRows() { return kComboRows; }

// Controls are all created before anything else, because the later passes look them up by name.
void BuildVantrelLayout(TForm& form) {
  MakeRowControls(form, Rows());
  for (const TControlRow& row : Rows()) {
    if (row.Kind == K::ToolBar) DesignToolBar(RowControl<TToolBar>(form, row.Name));
    if (row.Kind == K::MoneyPanel) DesignAmountPanel(RowControl<TAmountPanel>(form, row.Name));
  }
  ApplyControlRows(form, Rows());
  // Each control's place in its parent's tab order is its place in the rows, labels too.
  for (const TControlRow& row : Rows()) {
    TControl& control = RowControl<TControl>(form, row.Name);
    // The position is counted among all of the parent's children, so controls the base frame
    // already put there count too. In an empty PanStatu, RTBIOKind gets 0 and PanTips 1.
    const auto& siblings = control.Parent()->Controls();
    control.SetTabOrder(
        static_cast<int>(std::find(siblings.begin(), siblings.end(), &control) - siblings.begin()));
  }
  for (const TComboItemsRow& row : kComboRows) {
    auto* combo = form.Find<TComboBox>(row.Name);
    // A name in kComboRows with no matching list on the form stops the build here instead of
    // leaving a list unfilled.
    if (combo == nullptr) throw std::logic_error("no list " + std::string(row.Name));
    combo->SetItems({row.Items.begin(), row.Items.end()});
    combo->SetValues({row.Values.begin(), row.Values.end()});
    // Set last, since the index refers to the items given just above.
    combo->SetItemIndex(row.ItemIndex);
  }
}

}  // namespace vantrel
