#include "forms/vantrel_layout.h"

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

// The base form's image list, whose pictures the tool bars show.
constexpr std::string_view FormImages = "ilImages";

const TControlRow kTopRows[] = {
    {K::Panel, "PanelUp", "PanMore", "", 0, 0, 782, 176, rfAlignTop | rfBare},
    {K::Pages, "PageControl", "PanelUp", "", 0, 0, 782, 176, rfAlignClient},
};

const TControlRow kBottomRows[] = {
    // --- the result area: one grid shown at a time
    {K::Grid, "DBMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient},
    {K::Grid, "DBInMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBCardMoneyGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBRateMoreGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},
    {K::Grid, "DBMarketGrid", "PanMore", "", 0, 176, 782, 300, rfAlignClient | rfHidden},

    // --- the status strip
    {K::TabStrip, "RTBIOKind", "PanStatu", "", 0, 0, 193, 19, rfAlignLeft},
    {K::Panel, "PanTips", "PanStatu", "", 193, 0, 509, 19, rfAlignClient | rfBold | rfBare},
    {K::Button, "btnMove1", "PanStatu", "|<", 702, 0, 20, 19, rfAlignRight | rfFlat, 0, 0},
    {K::Button, "btnMove2", "PanStatu", "<", 722, 0, 20, 19, rfAlignRight | rfFlat, 0, 1},
    {K::Button, "btnMove3", "PanStatu", ">", 742, 0, 20, 19, rfAlignRight | rfFlat, 0, 2},
    {K::Button, "btnMove4", "PanStatu", ">|", 762, 0, 20, 19, rfAlignRight | rfFlat, 0, 3},
};

// The blocks that pages share, made from a page's names.
void AddAccount(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageAccount& a = page.Account;
  const std::string_view sheet = page.Sheet;
  if (a.TradeNo.empty()) return;
  rows.push_back({K::Label, a.TradeNoLabel, sheet, "市场账号", L1, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.TradeNo, sheet, "", I1, R0, InputW, InputH, rfReadOnly, 25});
  if (a.BankNo.empty()) return;
  rows.push_back({K::Label, a.BankNoLabel, sheet, "银行账号", L2, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.BankNo, sheet, "", I2, R0, InputW2, InputH, rfReadOnly | rfPicker});
  rows.push_back({K::Label, a.BankNameLabel, sheet, "签约银行", L3, R0 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, a.BankName, sheet, "", I3, R0, InputW2, InputH, rfDisabled, 25});
  rows.push_back(
      {K::Label, a.BankIdLabel, sheet, "银行编号", HiddenX, R0 + LabelDy, LabelW, LabelH, rfHidden});
  rows.push_back({K::Edit, a.BankId, sheet, "", HiddenX, R1, 40, InputH, rfHiddenOff, 25});
  if (!a.Currency.empty())
    rows.push_back({K::Combo, a.Currency, sheet, "", HiddenX, R2, 40, InputH, rfHiddenOff});
}

void AddFundsPassword(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageFundsPassword& f = page.FundsPassword;
  const std::string_view sheet = page.Sheet;
  if (f.Input.empty()) return;
  const int top = f.Top;
  rows.push_back({K::Label, f.Label, sheet, "资金密码", L1, top + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, f.Input, sheet, "", I1, top, InputW - KeyW - 2, InputH, rfPassword});
  rows.push_back({K::Button, f.Key, sheet, "键盘", I1 + InputW - KeyW, top, KeyW, InputH, rfKey});
  rows.push_back({K::Label, f.Marker, sheet, "*", I1 + InputW + 3, top + LabelDy, 8, LabelH});
  rows.push_back({K::Label, f.Limit, sheet, "(密码最大只能输入%d位)", L2, top + LabelDy, 200, LabelH});
}

// In the funds password's row, its parts 4 pixels further left inside the panel.
void AddBankPassword(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageBankPassword& b = page.BankPassword;
  if (b.Panel.empty()) return;
  rows.push_back(
      {K::Panel, b.Panel, page.Sheet, "", 4, page.FundsPassword.Top - 2, 466, 24, rfHidden | rfBare});
  rows.push_back({K::Label, b.Label, b.Panel, "银行密码", L1 - 4, 2 + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, b.Input, b.Panel, "", I1 - 4, 2, InputW - KeyW - 2, InputH, rfPassword});
  rows.push_back({K::Button, b.Key, b.Panel, "键盘", I1 - 4 + InputW - KeyW, 2, KeyW, InputH, rfKey});
  rows.push_back({K::Label, b.Limit, b.Panel, "(密码最大只能输入%d位)", L2 - 4, 2 + LabelDy, 200, LabelH});
}

void AddMemo(std::vector<TControlRow>& rows, const TVantrelPage& page) {
  const TPageMemo& m = page.Memo;
  if (m.Input.empty()) return;
  rows.push_back({K::Label, m.Label, page.Sheet, "备注", L1, m.Top + LabelDy, LabelW, LabelH});
  rows.push_back({K::Edit, m.Input, page.Sheet, "", I1, m.Top, I2 + InputW2 - I1, InputH});
}

// In creation order: the page control with every sheet, each page's controls, the grids
// and the status strip.
std::vector<TControlRow> MakeRows() {
  std::vector<TControlRow> rows(std::begin(kTopRows), std::end(kTopRows));
  for (const TVantrelPage& page : VantrelPages())
    rows.push_back({K::Sheet, page.Sheet, "PageControl", page.Caption});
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

const std::vector<TControlRow>& Rows() {
  static const std::vector<TControlRow> rows = MakeRows();
  return rows;
}

const std::vector<std::string_view> kCurrencies = {"0.人民币", "1.美元", "2.港元"};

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

TAlign AlignOf(TRowFlags flags) {
  if (flags & rfAlignTop) return TAlign::Top;
  if (flags & rfAlignBottom) return TAlign::Bottom;
  if (flags & rfAlignLeft) return TAlign::Left;
  if (flags & rfAlignRight) return TAlign::Right;
  if (flags & rfAlignClient) return TAlign::Client;
  return TAlign::None;
}

TControl& MakeRow(TForm& form, TControl& parent, const TControlRow& row) {
  std::string name(row.Name);
  switch (row.Kind) {
    case K::Panel: {
      auto& panel = form.Make<TPanel>(parent, name);
      if (row.Flags & rfBare) panel.SetBevelOuter(TBevelCut::None);
      if (row.Flags & rfBold) {
        TFont font = panel.Font();
        font.Style |= fsBold;
        panel.SetFont(font);
      }
      return panel;
    }
    case K::Label:
      return form.Make<TLabel>(parent, name);
    case K::Edit: {
      auto& edit = form.Make<TEdit>(parent, name);
      edit.SetReadOnly((row.Flags & rfReadOnly) != 0);
      if (row.MaxLength > 0) edit.SetMaxLength(row.MaxLength);
      if (row.Flags & rfPassword) {
        edit.SetPasswordChar(U'*');
        edit.SetImeDisabled(true);
        // Pasted text would pass by the key filter and its mask.
        edit.SetPasteRefused(true);
      }
      if (row.Flags & rfPicker) edit.SetButtonVisible(true);
      if (row.Flags & rfAmount) {
        edit.SetNumeric(TNumericKind::Float);
        edit.SetDisplayFormat("0.00");
        edit.SetAllowNegative(false);
      }
      return edit;
    }
    case K::Button: {
      auto& button = form.Make<TButton>(parent, name);
      if (row.Flags & rfFlat) {
        button.SetFlat(true);
        button.SetTabStop(false);
      }
      return button;
    }
    case K::Combo: {
      auto& combo = form.Make<TComboBox>(parent, name);
      combo.SetStyle(TComboStyle::DropDownList);
      // A stray wheel turn must not change a direction or a currency.
      combo.SetIgnoreWheel(true);
      return combo;
    }
    case K::Pages: {
      auto& pages = form.Make<TPageControl>(parent, name);
      pages.SetTabPosition(TTabPosition::Bottom);
      pages.SetTabHeight(20);
      return pages;
    }
    case K::Sheet:
      return form.Make<TTabSheet>(parent, name);
    case K::Date:
      return form.Make<TDatePicker>(parent, name);
    case K::Rich: {
      auto& rich = form.Make<TRichEdit>(parent, name);
      rich.SetReadOnly(true);
      rich.SetScrollBars(TScrollBars::Vertical);
      rich.SetHasBorder(false);
      TFont font;
      font.Name = "宋体";
      font.SetSize(9);
      font.Charset = charset::Gb2312;
      font.Color = clWindowText;
      rich.SetDefAttributes(font);
      rich.SetFont(font);
      return rich;
    }
    case K::Grid:
      return form.Make<TDBGrid>(parent, name);
    case K::TabStrip:
      return form.Make<TDirectionTabs>(parent, name);
    case K::MoneyPanel: {
      auto& panel = form.Make<TAmountPanel>(parent, name);
      panel.SetStartPos(AmountStart);
      panel.SetLineSpace(AmountSpace);
      panel.SetLineNum(AmountColumns);
      panel.SetTitleStr(
          {"金额", "千", "百", "十", "亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"});
      panel.SetTitleColor({"clYellow", "clLime", "clWhite", "clWhite", "clLime", "clLime", "clWhite",
                           "clWhite", "clLime", "clWhite", "clWhite", "clLime", "clWhite", "clWhite",
                           "clWhite"});
      return panel;
    }
    case K::ToolBar: {
      auto& bar = form.Make<TToolBar>(parent, name);
      auto* images = dynamic_cast<TImageList*>(form.FindComponent(FormImages));
      if (images == nullptr)
        throw std::logic_error("no image list " + std::string(FormImages) + " for " + name);
      bar.SetImages(images);
      bar.SetButtonSize(ToolW, ToolH);
      return bar;
    }
    case K::ToolButton: {
      auto& button = form.Make<TToolButton>(parent, name);
      button.SetImageIndex(row.ImageIndex);
      if (row.Flags & (rfToggle | rfGrouped)) {
        button.SetStyle(TToolButtonStyle::Check);
        button.SetGrouped((row.Flags & rfGrouped) != 0);
        button.SetAllowAllUp((row.Flags & rfGrouped) == 0);
        button.SetDown((row.Flags & rfDown) != 0);
      }
      return button;
    }
    case K::ToolSpacer: {
      auto& spacer = form.Make<TToolButton>(parent, name);
      spacer.SetStyle(TToolButtonStyle::Divider);
      return spacer;
    }
  }
  throw std::logic_error("unknown row kind of " + name);
}

}  // namespace

std::span<const TControlRow> VantrelControlRows() { return Rows(); }
std::span<const TComboItemsRow> VantrelComboRows() { return kComboRows; }

void BuildVantrelLayout(TForm& form) {
  for (const TControlRow& row : Rows()) {
    auto* parent = dynamic_cast<TControl*>(form.FindComponent(row.Parent));
    if (parent == nullptr)
      throw std::logic_error("no parent " + std::string(row.Parent) + " for " + std::string(row.Name));
    if (form.FindComponent(row.Name) != nullptr) throw std::logic_error("a second " + std::string(row.Name));
    TControl& control = MakeRow(form, *parent, row);
    if (row.Kind != K::Sheet) control.SetBounds(row.Left, row.Top, row.Width, row.Height);
    control.SetCaption(std::string(row.Caption));
    control.SetTag(row.Tag);
    if (!row.Hint.empty()) {
      control.SetHint(std::string(row.Hint));
      control.SetShowHint(true);
    }
    if (row.Flags & rfHidden) control.SetVisible(false);
    if (row.Flags & rfDisabled) control.SetEnabled(false);
    control.SetTabOrder(static_cast<int>(parent->Controls().size()) - 1);
    if (const TAlign align = AlignOf(row.Flags); align != TAlign::None) control.SetAlign(align);
  }
  for (const TComboItemsRow& row : kComboRows) {
    auto* combo = form.Find<TComboBox>(row.Name);
    if (combo == nullptr) throw std::logic_error("no list " + std::string(row.Name));
    combo->SetItems({row.Items.begin(), row.Items.end()});
    combo->SetValues({row.Values.begin(), row.Values.end()});
    combo->SetItemIndex(row.ItemIndex);
  }
}

}  // namespace vantrel
