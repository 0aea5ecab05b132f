// Controls of the ui model: alignment, check boxes and radio buttons, drop-down lists,
// numeric edits, tool buttons, the rich text pane, menus, the address box and colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/headless.h"
#include "ui/menus.h"
#include "ui/rich_edit.h"
#include "ui/std_controls.h"
#include "ui/tool_bar.h"

namespace vantrel {
namespace {

// Builds controls on a fresh form over a headless backend and drives them from two sides: setters
// stand for program code, and the backend's Click, SelectItem, Wheel, Focus and SetText stand for
// the user. The tests then read the state back from the controls, and where events matter,
// handlers record them in a local list or counter. Many checks depend on which side made the
// change, since some controls raise events for both and others for the user alone. Checks within a
// test build on the state left by the earlier ones, so their order matters. The colour and font
// tests at the end are plain conversions and need neither form nor backend.
class UiControls : public ::testing::Test {
 protected:
  // Declared before the form: members are built in this order and destroyed in reverse, so the
  // backend exists before the form is created and until it is gone.
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmTest");
};

// Top panels take their strips first, then the bottom one, then the left one from what remains
// between them, and the client panel gets the rest. With 400 x 300 that leaves 50 to 276 in height
// for the left and client panels.
TEST_F(UiControls, AlignmentSharesTheClientAreaInItsOrder) {
  form->SetBorderStyle(TBorderStyle::None);
  form->SetBounds(0, 0, 400, 300);
  auto& client = form->Make<TPanel>(*form, "panClient");
  auto& bottom = form->Make<TPanel>(*form, "panBottom");
  auto& left = form->Make<TPanel>(*form, "panLeft");
  auto& top1 = form->Make<TPanel>(*form, "panTop1");
  auto& top2 = form->Make<TPanel>(*form, "panTop2");
  auto& hidden = form->Make<TPanel>(*form, "panHidden");
  bottom.SetHeight(24);
  left.SetWidth(50);
  top1.SetHeight(30);
  top2.SetBounds(0, 100, 10, 20);  // lower than top1, so it goes below it
  hidden.SetHeight(40);
  hidden.Hide();
  for (auto* p : {&client, &bottom, &left, &top1, &top2, &hidden}) p->SetBevelOuter(TBevelCut::None);
  // The client panel is aligned first on purpose: it must still end up with what the later ones
  // leave over.
  client.SetAlign(TAlign::Client);
  bottom.SetAlign(TAlign::Bottom);
  left.SetAlign(TAlign::Left);
  top1.SetAlign(TAlign::Top);
  top2.SetAlign(TAlign::Top);
  hidden.SetAlign(TAlign::Top);
  EXPECT_EQ(top1.BoundsRect(), (TRect{0, 0, 400, 30}));
  EXPECT_EQ(top2.BoundsRect(), (TRect{0, 30, 400, 50}));
  EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 276, 400, 300}));
  EXPECT_EQ(left.BoundsRect(), (TRect{0, 50, 50, 276}));
  EXPECT_EQ(client.BoundsRect(), (TRect{50, 50, 400, 276}));
  // Resizing the form and showing a control lay everything out again.
  form->SetBounds(0, 0, 500, 400);
  // Showing the panel claims its 40 pixels at the top, so the client's top moves from 50 to 90.
  // The bottom strip follows the new form height: 400 - 24 = 376.
  hidden.Show();
  EXPECT_EQ(bottom.BoundsRect(), (TRect{0, 376, 500, 400}));
  EXPECT_EQ(client.BoundsRect(), (TRect{50, 90, 500, 376}));
}

// Four buttons placed side by side (or one above the other) as designed, then aligned one
// at a time, as a form's table of controls builds them: the alignment moves the first
// ones before the later ones are aligned, yet the group keeps its design order, in any
// order of aligning.
TEST_F(UiControls, AnAlignedGroupKeepsItsDesignOrder) {
  form->SetBorderStyle(TBorderStyle::None);
  form->SetBounds(0, 0, 400, 300);
  struct TCase {
    TAlign Align;
    std::vector<int> AlignOrder;  // which button is aligned when
  };
  // Each side is tried in design order and backwards; Right also gets a mixed order, in which the
  // second and fourth buttons move before their neighbours do.
  const std::vector<TCase> cases = {
      {TAlign::Right, {0, 1, 2, 3}},  {TAlign::Right, {3, 2, 1, 0}}, {TAlign::Right, {1, 3, 0, 2}},
      {TAlign::Left, {0, 1, 2, 3}},   {TAlign::Left, {3, 2, 1, 0}},  {TAlign::Bottom, {0, 1, 2, 3}},
      {TAlign::Bottom, {3, 2, 1, 0}}, {TAlign::Top, {0, 1, 2, 3}},   {TAlign::Top, {3, 2, 1, 0}},
  };
  // Earlier bars stay on the form, merely hidden, so a running number keeps the component names
  // distinct.
  int made = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Align));
    auto& bar = form->Make<TPanel>(*form, "panBar" + std::to_string(made++));
    bar.SetBevelOuter(TBevelCut::None);
    bar.SetBounds(0, 0, 400, 300);
    const bool across = c.Align == TAlign::Left || c.Align == TAlign::Right;
    std::vector<TButton*> buttons;
    for (int i = 0; i < 4; ++i) {
      auto& b = form->Make<TButton>(bar, "btnMove" + std::to_string(i + 1));
      // Designed at the far edge of the bar, in the reading order |< < > >|.
      if (across) {
        // Lefts are 320, 340, 360 and 380, so the last button ends exactly at the bar's width of
        // 400.
        b.SetBounds(320 + 20 * i, 0, 20, 19);
      } else {
        // Tops are 220 to 280 in steps of 20, so the last button is designed to end at 300, the
        // bar's height, give or take its 19 pixel height.
        b.SetBounds(0, 220 + 20 * i, 20, 19);
      }
      buttons.push_back(&b);
    }
    // The numbers are button indices: {1, 3, 0, 2} aligns btnMove2, then btnMove4, btnMove1 and
    // btnMove3.
    for (const int i : c.AlignOrder) buttons[static_cast<std::size_t>(i)]->SetAlign(c.Align);
    // Each button must end where the next one begins, so a swapped pair fails here as well as a
    // gap or an overlap.
    for (int i = 0; i + 1 < 4; ++i) {
      const TButton& a = *buttons[static_cast<std::size_t>(i)];
      const TButton& b = *buttons[static_cast<std::size_t>(i) + 1];
      if (across) {
        EXPECT_EQ(a.Left() + a.Width(), b.Left()) << a.Name();
      } else {
        EXPECT_EQ(a.Top() + a.Height(), b.Top()) << a.Name();
      }
    }
    // The group sits against its own edge, and a resize keeps the order.
    bar.SetBounds(0, 0, 300, 200);
    // Checking one outer button against the edge is enough, because the loop below ties the others
    // to it. For Right, the last one ends at 300 and the four widths of 20 put the first at 220.
    const TButton& last = *buttons[3];
    const TButton& first = *buttons[0];
    if (c.Align == TAlign::Right) {
      EXPECT_EQ(last.Left() + last.Width(), 300);
    }
    if (c.Align == TAlign::Left) {
      EXPECT_EQ(first.Left(), 0);
    }
    if (c.Align == TAlign::Bottom) {
      EXPECT_EQ(last.Top() + last.Height(), 200);
    }
    if (c.Align == TAlign::Top) {
      EXPECT_EQ(first.Top(), 0);
    }
    for (int i = 0; i + 1 < 4; ++i) {
      const TButton& a = *buttons[static_cast<std::size_t>(i)];
      const TButton& b = *buttons[static_cast<std::size_t>(i) + 1];
      EXPECT_EQ(across ? a.Left() + a.Width() : a.Top() + a.Height(), across ? b.Left() : b.Top());
    }
    bar.Hide();
  }
}

TEST_F(UiControls, APanelsBevelIsKeptFreeOnTheSidesItIsDrawnOn) {
  auto& bar = form->Make<TPanel>(*form, "PanStatu");
  bar.SetBounds(0, 0, 200, 24);
  bar.SetBevelOuter(TBevelCut::Raised);
  bar.SetBorderSides(sdTop);
  auto& inner = form->Make<TPanel>(bar, "panInner");
  inner.SetAlign(TAlign::Client);
  // One bevel of one pixel, drawn on the top side alone, takes one row from the client area and
  // nothing from the other sides.
  EXPECT_EQ(inner.BoundsRect(), (TRect{0, 1, 200, 24}));
  bar.SetBorderSides(sdAll);
  bar.SetBevelInner(TBevelCut::Lowered);
  // Outer and inner bevel take a pixel each on four sides: 200 x 24 shrinks to 2..198 by 2..22.
  // The inner panel is not aligned again, so changing the bevels must lay out the children by
  // itself.
  EXPECT_EQ(inner.BoundsRect(), (TRect{2, 2, 198, 22}));
}

TEST_F(UiControls, ACheckBoxRaisesItsClickFromCodeAsFromTheUser) {
  auto& box = form->Make<TCheckBox>(*form, "ChkProxy");
  int clicks = 0;
  box.OnClick = [&](TComponent&) { ++clicks; };
  box.SetChecked(true);
  box.SetChecked(true);  // no change, no click
  // The user's click flips the box from true to false. Together with the first SetChecked that
  // makes two clicks.
  EXPECT_TRUE(ui.Click(box));
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(clicks, 2);
  box.SetEnabled(false);
  // A click on a disabled box is reported as not delivered, and the handler does not run.
  EXPECT_FALSE(ui.Click(box));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiControls, RadioButtonsOfOneParentAreExclusive) {
  auto& group = form->Make<TGroupBox>(*form, "GroupBox");
  std::vector<TRadioButton*> radios;
  for (int i = 1; i <= 4; ++i)
    radios.push_back(&form->Make<TRadioButton>(group, "RadSock" + std::to_string(i)));
  auto& elsewhere = form->Make<TRadioButton>(*form, "radOther");
  // Checked before the group is touched, so it would lose its check if exclusion reached beyond
  // one parent.
  elsewhere.SetChecked(true);
  std::vector<std::string> clicked;
  for (auto* r : radios) r->OnClick = [&](TComponent& s) { clicked.push_back(s.Name()); };
  radios[2]->SetChecked(true);
  ui.Click(*radios[0]);
  EXPECT_TRUE(radios[0]->Checked());
  EXPECT_FALSE(radios[2]->Checked());
  EXPECT_TRUE(elsewhere.Checked());  // another parent, another group
  // The button that loses its check raises no click; otherwise RadSock3 would appear a second
  // time.
  EXPECT_EQ(clicked, (std::vector<std::string>{"RadSock3", "RadSock1"}));
}

TEST_F(UiControls, AListRaisesItsEventsOnlyForTheUsersChoice) {
  auto& list = form->Make<TComboBox>(*form, "txtRate6");
  list.SetItems({"0.购汇", "1.结汇"});
  list.SetValues({"0", "1"});
  std::vector<std::string> events;
  list.OnClick = [&](TComponent&) { events.push_back("click"); };
  list.OnChange = [&](TComponent&) { events.push_back("change"); };
  // Unlike a check box, a list stays silent when code changes it. Text and value both follow the
  // index, the value coming from the parallel list given to SetValues.
  list.SetItemIndex(1);
  EXPECT_EQ(list.Text(), "1.结汇");
  EXPECT_EQ(list.Value(), "1");
  EXPECT_TRUE(events.empty());
  ui.SelectItem(list, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "change"}));
  // With a selection handler the selection goes there instead of the change event.
  list.OnSelect = [&](TComponent&) { events.push_back("select"); };
  // The click still comes first; the select event takes the place of change.
  ui.SelectItem(list, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "change", "click", "select"}));
  // New items clear the selection.
  list.SetItems({"a", "b"});
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.Text(), "");
  list.SetText("b");  // the text of a list chooses its item
  EXPECT_EQ(list.ItemIndex(), 1);
}

TEST_F(UiControls, AListThatIgnoresTheWheelKeepsItsChoice) {
  auto& list = form->Make<TComboBox>(*form, "txtIO1");
  list.SetItems({"0.出金", "1.入金"});
  list.SetItemIndex(0);
  // A negative wheel step moves the choice down the list, from item 0 to item 1.
  ui.Wheel(list, -120);
  EXPECT_EQ(list.ItemIndex(), 1);
  list.SetIgnoreWheel(true);
  // The wheel now turns the other way, so a list that still listened would go back to item 0.
  ui.Wheel(list, 120);
  EXPECT_EQ(list.ItemIndex(), 1);
}

TEST_F(UiControls, ANumericEditShowsItsValueInTheDisplayFormat) {
  auto& money = form->Make<TEdit>(*form, "txtMoney1");
  auto& other = form->Make<TEdit>(*form, "txtMemo1");
  money.SetNumeric(TNumericKind::Float);
  money.SetDisplayFormat("0.00");
  std::vector<std::string> seen;
  money.OnChange = [&](TComponent& s) { seen.push_back(static_cast<TEdit&>(s).Text()); };
  money.SetValue(2.5);
  EXPECT_EQ(money.Text(), "2.50");
  // Text set while the edit has the focus is kept as given; the display format is applied when the
  // focus leaves. That is why "12.3" and "12.30" are seen as two changes.
  money.SetFocus();
  money.SetText("12.3");
  other.SetFocus();
  EXPECT_EQ(money.Text(), "12.30");
  EXPECT_DOUBLE_EQ(money.Value(), 12.3);
  EXPECT_EQ(seen, (std::vector<std::string>{"2.50", "12.3", "12.30"}));
  money.SetDisplayFormat("#,##0.00");
  money.SetValue(1234567.891);
  EXPECT_EQ(money.Text(), "1,234,567.89");
  // The value is that of the text shown, so the third decimal of 1234567.891 is gone.
  EXPECT_DOUBLE_EQ(money.Value(), 1234567.89);
  money.SetText("abc");
  // Text that is no number reads as 0 here. Fen, tested below, gives no value for such text
  // instead.
  EXPECT_EQ(money.Value(), 0);
}

TEST_F(UiControls, LeavingANumericEditShowsItsExactAmountOrLeavesTheTextAsPasted) {
  struct TCase {
    const char* Format;
    const char* Pasted;
    const char* Shown;  // after the focus left
    // The amount in hundredths, so 2.50 is 250; no value when the text cannot be read exactly.
    std::optional<std::int64_t> Fen;
  };
  // Separators are accepted only with a format that shows them, and only where they split off
  // groups of three digits: "1,234.5" reads as 123450, "12,34.5" does not read. A third decimal is
  // refused rather than rounded.
  const TCase cases[] = {
      {"0.00", "100", "100.00", 10000},
      {"0.00", " 2.5 ", "2.50", 250},
      {"0.00", "0.01", "0.01", 1},
      {"0.00", "12345678.99", "12345678.99", 1234567899},
      // Never through floating point: what cannot be read exactly stays as it came.
      {"0.00", "1,00", "1,00", std::nullopt},
      {"0.00", "1,000.00", "1,000.00", std::nullopt},  // this format shows no separators
      {"0.00", "1e3", "1e3", std::nullopt},
      {"0.00", "0x10", "0x10", std::nullopt},
      {"0.00", "100.005", "100.005", std::nullopt},
      {"0.00", "2.675", "2.675", std::nullopt},
      {"0.00", "inf", "inf", std::nullopt},
      {"#,##0.00", "1234567.8", "1,234,567.80", 123456780},
      {"#,##0.00", "1,234.5", "1,234.50", 123450},
      {"#,##0.00", "1,00", "1,00", std::nullopt},
      {"#,##0.00", "12,34.5", "12,34.5", std::nullopt},
      // A format with fewer decimals would round the amount: it stays as it came.
      {"0", "7", "7", 700},
      {"0", "2.5", "2.5", 250},
  };
  auto& money = form->Make<TEdit>(*form, "txtMoney1");
  auto& other = form->Make<TEdit>(*form, "txtMemo1");
  money.SetNumeric(TNumericKind::Float);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Format) + " \"" + c.Pasted + "\"");
    money.SetDisplayFormat(c.Format);
    // Formatting happens on leaving the edit, so each case must first bring the focus back;
    // without it the later move to the other edit would test nothing.
    ASSERT_TRUE(ui.Focus(money));
    ui.SetText(money, c.Pasted);
    ASSERT_TRUE(ui.Focus(other));
    EXPECT_EQ(money.Text(), c.Shown);
    // The amount does not depend on the display format: "2.5" under format "0" still gives 250.
    EXPECT_EQ(money.Fen(), c.Fen);
  }
}

TEST_F(UiControls, GroupedToolButtonsKeepOneDownAndTogglesMayBeUp) {
  auto& bar = form->Make<TToolBar>(*form, "ToolbarLogs");
  // Buttons take their place in the bar as they are made, so the separator has to be made between
  // the bold button and the alignment pair.
  auto makeButton = [&](const char* name, bool allowAllUp) -> TToolButton& {
    auto& b = form->Make<TToolButton>(bar, name);
    b.SetStyle(TToolButtonStyle::Check);
    b.SetGrouped(true);
    b.SetAllowAllUp(allowAllUp);
    return b;
  };
  auto& bold = makeButton("btnLogB", true);
  auto& spacer = form->Make<TToolButton>(bar, "ToolButton1");
  spacer.SetStyle(TToolButtonStyle::Separator);
  auto& left = makeButton("btnLogLeft", false);
  auto& mid = makeButton("btnLogMid", false);
  left.SetDown(true);
  std::vector<bool> boldSeen;
  bold.OnClick = [&](TComponent&) { boldSeen.push_back(bold.Down()); };
  // AllowAllUp lets the second click release the button, though it is the one that is down in its
  // group.
  ui.Click(bold);
  ui.Click(bold);
  EXPECT_EQ(boldSeen, (std::vector<bool>{true, false}));  // the handler sees the new state
  EXPECT_TRUE(left.Down());                               // the separator ends the bold button's group
  // Both alignment buttons are grouped side by side, so pressing one releases the other.
  ui.Click(mid);
  EXPECT_TRUE(mid.Down());
  EXPECT_FALSE(left.Down());
  ui.Click(mid);  // one of the alignment group stays down
  EXPECT_TRUE(mid.Down());
}

TEST_F(UiControls, TheRichPaneAppendsLinesInTheInsertionColour) {
  auto& pane = form->Make<TRichEdit>(*form, "RichLogs");
  TFont song;
  song.Name = "宋体";
  song.SetSize(9);
  song.Charset = 134;
  pane.SetDefAttributes(song);
  // The attributes are a copy: they are changed and then set back, which affects text inserted
  // from then on.
  TFont red = pane.SelAttributes();
  red.Color = clRed;
  pane.SetSelAttributes(red);
  pane.AppendLines("连接失败\r\n第二行");
  TFont black = pane.SelAttributes();
  black.Color = clBlack;
  pane.SetSelAttributes(black);
  // An empty string still appends one empty line, and the switch to black leaves the earlier red
  // lines as they are.
  pane.AppendLines("");
  EXPECT_EQ(pane.Lines(), (std::vector<std::string>{"连接失败", "第二行", ""}));
  EXPECT_EQ(pane.PlainText(), "连接失败\r\n第二行\r\n");
  ASSERT_EQ(pane.Paragraphs()[1].Runs.size(), 1u);
  EXPECT_EQ(pane.Paragraphs()[1].Runs[0].Attributes->Color, clRed);
  // Positions count one per paragraph break.
  EXPECT_EQ(pane.TextLength(), 4 + 1 + 3 + 1);
  // Start 2, length 4: the two characters 失败, the paragraph break counted as one, and 第. The
  // selected text nevertheless spells the break as two characters, \r\n.
  pane.SetSelection(2, 4);
  EXPECT_EQ(pane.SelText(), "失败\r\n第");
  // Bold on a selection splits runs and keeps each run's colour.
  pane.ModifySelAttributes([](TFont& f) { f.Style |= fsBold; });
  // The selection began in the middle of this paragraph, so its single run is cut in two at
  // position 2.
  const auto& first = pane.Paragraphs()[0].Runs;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].Text, "连接");
  EXPECT_FALSE(first[0].Attributes->Bold());
  EXPECT_TRUE(first[1].Attributes->Bold());
  EXPECT_EQ(first[1].Attributes->Color, clRed);
  // RTF numbers characters as signed 16-bit values: 败 is 36133, and 36133 - 65536 = -29403. Font
  // sizes are in half points, so 9 points become \fs18.
  const std::string rtf = pane.ToRtf();
  EXPECT_NE(rtf.find("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;"), std::string::npos);  // 宋体 in GBK
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos);
  EXPECT_NE(rtf.find("\\fs18"), std::string::npos);
  // Bold 失败; \uN takes a signed number, its fallback "?" comes as \'3f.
  EXPECT_NE(rtf.find("\\b \\u22833\\'3f\\u-29403\\'3f}"), std::string::npos);
  // A cleared pane has no lines at all, not a single empty one.
  pane.Clear();
  EXPECT_EQ(pane.LineCount(), 0);
}

TEST_F(UiControls, TheRichPanesDefaultAttributesFollowTextWithoutItsOwn) {
  auto& pane = form->Make<TRichEdit>(*form, "RichLogs");
  pane.SetLines({"day log"});
  TFont bold = pane.DefAttributes();
  bold.Style |= fsBold;
  // The line was set before this change and has no attributes of its own, so it must turn bold
  // with the default.
  pane.SetDefAttributes(bold);
  EXPECT_TRUE(pane.ToRtf().find("\\b day log") != std::string::npos);
  pane.SetParagraphAlignment(TAlignment::Center);
  EXPECT_EQ(pane.ParagraphAlignment(), TAlignment::Center);
  EXPECT_NE(pane.ToRtf().find("\\pard\\qc"), std::string::npos);
  // A bullet's sign comes from the Symbol font, not from the text's Chinese one.
  pane.SetParagraphBullet(true);
  const std::string rtf = pane.ToRtf();
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset2 Symbol;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1"), std::string::npos) << rtf;
}

TEST_F(UiControls, MenuItemsHoldSubItemsAndClickOnlyWhenEnabled) {
  auto& menu = form->MakeComponent<TPopupMenu>("PopupMenu");
  auto& state = menu.AddItem("TBItem1", "查看出入金状态");
  auto& exportItem = menu.AddItem("TBItemExport", "导出");
  auto& excel = exportItem.AddItem("TBItemExcel", "Excel");
  // A sub-item finds the popup menu through its parent item, and the form finds it by name like a
  // top-level component.
  EXPECT_EQ(excel.Menu(), &menu);
  EXPECT_EQ(form->FindComponent("TBItemExcel"), &excel);
  int clicks = 0;
  state.OnClick = [&](TComponent&) { ++clicks; };
  state.SetEnabled(false);
  // The item is disabled here, so this choice must raise nothing; the one click counted below
  // comes from the popup.
  ui.ChooseMenuItem(state);
  state.SetEnabled(true);
  // Stands for the user: the item returned is the one chosen from the popup shown by Popup.
  ui.PopupResponder = [&](TPopupMenu&) { return &state; };
  menu.Popup(200, 300);
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(ui.PopupsShown().size(), 1u);
  EXPECT_EQ(ui.PopupsShown()[0].At, (TPoint{200, 300}));
  // Destroying an item takes it out of its menu. Its sub-item is read afterwards, so it has to
  // outlive the parent and have its link to it cleared.
  form->DestroyComponent(exportItem);
  EXPECT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(excel.ParentItem(), nullptr);
}

TEST_F(UiControls, TheAddressBoxPacksItsFields) {
  auto& box = form->Make<TIpAddressBox>(*form, "txtServerIP");
  // The first field is the highest byte, so this is 192.168.0.1.
  box.SetAddress((192u << 24) | (168u << 16) | 1u);
  EXPECT_EQ(box.Fields(), (std::array<int, 4>{192, 168, 0, 1}));
  std::vector<int> changed;
  // Packs field and value into one number: field 3 with value 44 is recorded as 3044.
  box.OnFieldChange = [&](TComponent&, int field, int value) { changed.push_back(field * 1000 + value); };
  // 300 does not fit in a byte: 300 - 256 = 44, and the handler gets the reduced value.
  box.NativeFieldChanged(3, 300);  // the low byte is kept
  EXPECT_EQ(box.Fields()[3], 44);
  EXPECT_EQ(changed, std::vector<int>{3044});
  EXPECT_FALSE(box.Blank());
  box.SetFields({-1, -1, -1, -1});
  EXPECT_TRUE(box.Blank());
  EXPECT_EQ(box.Address(), 0u);
}

// Names are read regardless of case and surrounding blanks, numbers as decimal or as hexadecimal
// after $ or 0x. An unknown name or trailing characters give no value instead of some default
// colour.
TEST(UiColours, NamesAndNumbersReadAsColours) {
  EXPECT_EQ(StringToColor("clYellow"), clYellow);
  EXPECT_EQ(StringToColor(" cllime "), clLime);
  EXPECT_EQ(StringToColor("$808040"), TColor{0x808040});
  EXPECT_EQ(StringToColor("0xFFCAFF"), TColor{0xFFCAFF});
  EXPECT_EQ(StringToColor("16777215"), clWhite);
  EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
  EXPECT_EQ(StringToColor("-16777201"), clBtnFace);  // the platform's number of clBtnFace
  EXPECT_EQ(StringToColor("clNoSuch"), std::nullopt);
  EXPECT_EQ(StringToColor("12x"), std::nullopt);
  // A system colour is resolved to a real one, while a plain colour passes through unchanged.
  EXPECT_EQ(DefaultColorToRgb(clWindow), clWhite);
  EXPECT_EQ(DefaultColorToRgb(clRed), clRed);
}

// A negative height is the size in pixels, size * 96 / 72: 9 points give -12. Back from -11 it is
// 8.25, which reads as 8.
TEST(UiFonts, SizeAndHeightConvertAt96Dpi) {
  TFont font;
  EXPECT_EQ(font.Size(), 8);  // "MS Sans Serif" -11
  font.SetSize(9);
  EXPECT_EQ(font.Height, -12);
  font.Height = -12;
  EXPECT_EQ(font.Size(), 9);
}

}  // namespace
}  // namespace vantrel
