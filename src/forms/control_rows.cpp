#include "forms/control_rows.h"

#include <stdexcept>
#include <string>

#include "controls/ip_edit.h"
#include "forms/vantrel_seams.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/page_control.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/string_grid.h"
#include "ui/tool_bar.h"

namespace vantrel {

namespace {

// The image list of a form whose tool bars show pictures.
constexpr std::string_view FormImages = "ilImages";

template <class T>
T& Taking(TControl& control, TRowFlags flags) {
  if (auto* typed = dynamic_cast<T*>(&control)) return *typed;
  throw std::logic_error("switches " + std::to_string(flags) + " do not suit " + control.Name());
}

// One small maker per kind: the control under its parent with what its kind always has.
using TMaker = TControl& (*)(TForm& form, TControl& parent, const TControlRow& row);

template <class T>
TControl& MakePlain(TForm& form, TControl& parent, const TControlRow& row) {
  return form.Make<T>(parent, std::string(row.Name));
}

TControl& MakePages(TForm& form, TControl& parent, const TControlRow& row) {
  auto& pages = form.Make<TPageControl>(parent, std::string(row.Name));
  pages.SetTabPosition(TTabPosition::Bottom);
  pages.SetTabHeight(20);
  return pages;
}

// A read-only log pane in the form's 9-point Song face.
TControl& MakeRich(TForm& form, TControl& parent, const TControlRow& row) {
  auto& rich = form.Make<TRichEdit>(parent, std::string(row.Name));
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

TControl& MakeToolBar(TForm& form, TControl& parent, const TControlRow& row) {
  auto& bar = form.Make<TToolBar>(parent, std::string(row.Name));
  auto* images = dynamic_cast<TImageList*>(form.FindComponent(FormImages));
  if (images == nullptr)
    throw std::logic_error("no image list " + std::string(FormImages) + " for " + bar.Name());
  bar.SetImages(images);
  return bar;
}

TControl& MakeToolSpacer(TForm& form, TControl& parent, const TControlRow& row) {
  auto& spacer = form.Make<TToolButton>(parent, std::string(row.Name));
  spacer.SetStyle(TToolButtonStyle::Divider);
  return spacer;
}

// The compiler holds the table complete: a new kind without its maker does not build.
TMaker MakerOf(TRowKind kind) {
  switch (kind) {
    case TRowKind::Label:
      return MakePlain<TLabel>;
    case TRowKind::Edit:
      return MakePlain<TEdit>;
    case TRowKind::Button:
      return MakePlain<TButton>;
    case TRowKind::CheckBox:
      return MakePlain<TCheckBox>;
    case TRowKind::RadioButton:
      return MakePlain<TRadioButton>;
    case TRowKind::GroupBox:
      return MakePlain<TGroupBox>;
    case TRowKind::Panel:
      return MakePlain<TPanel>;
    case TRowKind::ComboBox:
      return MakePlain<TComboBox>;
    case TRowKind::SpinEdit:
      return MakePlain<TSpinEdit>;
    case TRowKind::IPEdit:
      return MakePlain<TIPEdit>;
    case TRowKind::DBGrid:
      return MakePlain<TDBGrid>;
    case TRowKind::StringGrid:
      return MakePlain<TStringGrid>;
    case TRowKind::Pages:
      return MakePages;
    case TRowKind::Sheet:
      return MakePlain<TTabSheet>;
    case TRowKind::Date:
      return MakePlain<TDatePicker>;
    case TRowKind::Rich:
      return MakeRich;
    case TRowKind::TabStrip:
      return MakePlain<TDirectionTabs>;
    case TRowKind::MoneyPanel:
      return MakePlain<TAmountPanel>;
    case TRowKind::ToolBar:
      return MakeToolBar;
    case TRowKind::ToolButton:
      return MakePlain<TToolButton>;
    case TRowKind::ToolSpacer:
      return MakeToolSpacer;
  }
  throw std::logic_error("a row kind without a maker");
}

TAlign AlignOf(TRowFlags flags) {
  if (flags & rfAlignTop) return TAlign::Top;
  if (flags & rfAlignBottom) return TAlign::Bottom;
  if (flags & rfAlignLeft) return TAlign::Left;
  if (flags & rfAlignRight) return TAlign::Right;
  if (flags & rfAlignClient) return TAlign::Client;
  return TAlign::None;
}

constexpr TRowFlags LabelFlags = rfFixedSize | rfCentre | rfRight;
constexpr TRowFlags EditFlags = rfReadOnly | rfPassword | rfUpper | rfNoPaste | rfPicker | rfAmount;
constexpr TRowFlags ButtonFlags = rfFlat | rfDefault | rfCancel;
constexpr TRowFlags PanelFlags = rfBare | rfBold;
constexpr TRowFlags ToolButtonFlags = rfToggle | rfGrouped | rfDown;

void ApplyLabel(TControl& control, TRowFlags flags) {
  auto& label = Taking<TLabel>(control, flags);
  if (flags & rfFixedSize) label.SetAutoSize(false);
  if (flags & rfCentre) label.SetAlignment(TAlignment::Center);
  if (flags & rfRight) label.SetAlignment(TAlignment::RightJustify);
}

void ApplyEdit(TControl& control, TRowFlags flags, int maxLength) {
  auto& edit = Taking<TEdit>(control, flags);
  if (flags & rfReadOnly) edit.SetReadOnly(true);
  if (flags & rfUpper) edit.SetCharCase(TEditCharCase::Upper);
  if (maxLength > 0) edit.SetMaxLength(maxLength);
  if (flags & rfPassword) {
    edit.SetPasswordChar(U'*');
    edit.SetImeDisabled(true);
  }
  if (flags & rfNoPaste) edit.SetPasteRefused(true);
  if (flags & rfPicker) edit.SetButtonVisible(true);
  if (flags & rfAmount) {
    edit.SetNumeric(TNumericKind::Float);
    edit.SetDisplayFormat("0.00");
    edit.SetAllowNegative(false);
  }
}

void ApplyButton(TControl& control, TRowFlags flags) {
  auto& button = Taking<TButton>(control, flags);
  if (flags & rfFlat) {
    button.SetFlat(true);
    button.SetTabStop(false);
  }
  if (flags & rfDefault) button.SetDefault(true);
  if (flags & rfCancel) button.SetCancel(true);
}

void ApplyPanel(TControl& control, TRowFlags flags) {
  auto& panel = Taking<TPanel>(control, flags);
  if (flags & rfBare) panel.SetBevelOuter(TBevelCut::None);
  if (flags & rfBold) {
    TFont font = panel.Font();
    font.Style |= fsBold;
    panel.SetFont(font);
  }
}

void ApplyList(TControl& control, TRowFlags flags) {
  auto& combo = Taking<TComboBox>(control, flags);
  combo.SetStyle(TComboStyle::DropDownList);
  // A stray wheel turn must not change a direction or a currency.
  combo.SetIgnoreWheel(true);
}

void ApplyToolButton(TControl& control, TRowFlags flags, int imageIndex) {
  auto& button = Taking<TToolButton>(control, flags);
  button.SetImageIndex(imageIndex);
  if (flags & (rfToggle | rfGrouped)) {
    button.SetStyle(TToolButtonStyle::Check);
    button.SetGrouped((flags & rfGrouped) != 0);
    button.SetAllowAllUp((flags & rfGrouped) == 0);
    button.SetDown((flags & rfDown) != 0);
  }
}

}  // namespace

void MakeRowControls(TForm& form, std::span<const TControlRow> rows) {
  for (const TControlRow& row : rows) {
    auto* parent = dynamic_cast<TControl*>(form.FindComponent(row.Parent));
    if (parent == nullptr)
      throw std::logic_error("no parent " + std::string(row.Parent) + " for " + std::string(row.Name));
    if (form.FindComponent(row.Name) != nullptr) throw std::logic_error("a second " + std::string(row.Name));
    MakerOf(row.Kind)(form, *parent, row);
  }
}

void ApplyControlRows(TForm& form, std::span<const TControlRow> rows) {
  for (const TControlRow& row : rows) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(row.Name));
    if (control == nullptr) throw std::logic_error("no control " + std::string(row.Name));
    // A label's size and alignment, then its bounds, then its caption: a label that sizes
    // itself takes the size of its text, one of fixed size keeps its bounds.
    if (const TRowFlags flags = row.Flags & LabelFlags) ApplyLabel(*control, flags);
    if (row.Kind != TRowKind::Sheet) control->SetBounds(row.Left, row.Top, row.Width, row.Height);
    if (!row.Caption.empty()) control->SetCaption(std::string(row.Caption));
    if (row.Tag != 0) control->SetTag(row.Tag);
    if (row.TabOrder >= 0) control->SetTabOrder(row.TabOrder);
    if (row.Flags & rfHidden) control->SetVisible(false);
    if (row.Flags & rfDisabled) control->SetEnabled(false);
    if (const TRowFlags flags = row.Flags & EditFlags; flags != 0 || row.MaxLength > 0)
      ApplyEdit(*control, flags, row.MaxLength);
    if (const TRowFlags flags = row.Flags & ButtonFlags) ApplyButton(*control, flags);
    if (const TRowFlags flags = row.Flags & PanelFlags) ApplyPanel(*control, flags);
    if (row.Flags & rfList) ApplyList(*control, rfList);
    if (row.Kind == TRowKind::ToolButton)
      ApplyToolButton(*control, row.Flags & ToolButtonFlags, row.ImageIndex);
    if (row.Flags & rfChecked) Taking<TCheckBox>(*control, rfChecked).SetChecked(true);
    if (!row.Hint.empty()) {
      control->SetHint(std::string(row.Hint));
      control->SetShowHint(true);
    }
    if (const TAlign align = AlignOf(row.Flags); align != TAlign::None) control->SetAlign(align);
  }
}

}  // namespace vantrel
