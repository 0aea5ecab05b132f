// A form's rows: the controls made from them under their parents, what each switch
// sets, and a row that names no control or parent, or gives a switch its control's kind
// does not take, is refused.

#include "forms/control_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/ip_edit.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/image_list.h"
#include "ui/std_controls.h"
#include "ui/string_grid.h"
#include "ui/tool_bar.h"

namespace vantrel {
namespace {

using K = TRowKind;

// The controls are made by hand, so ApplyControlRows is tested here without MakeRowControls.
// Member order matters: the backend comes before the form, and the form before the references to
// controls made on it.
class ControlRows : public ::testing::Test {
 protected:
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmRows");
  TLabel& label = form->Make<TLabel>(*form, "lblName");
  TEdit& edit = form->Make<TEdit>(*form, "txtName");
  TButton& button = form->Make<TButton>(*form, "btnKey");
  TCheckBox& check = form->Make<TCheckBox>(*form, "chkNext");
};

TEST_F(ControlRows, EachRowSetsWhatItsSwitchesSay) {
  // After the bounds and switches a row gives the maximum length, tab order, tag, hint and image
  // index. For txtName 15 is the length and 1 the tab order; btnKey has to spell out 0, -1, 0 to
  // get to its hint.
  const TControlRow rows[] = {
      {K::Label, "lblName", "frmRows", "名称：", 16, 32, 80, 12, rfFixedSize | rfRight},
      {K::Edit, "txtName", "frmRows", "", 104, 28, 180, 21, rfPassword | rfUpper | rfReadOnly | rfDisabled,
       15, 1},
      {K::Button, "btnKey", "frmRows", "键盘", 286, 28, 30, 21, rfFlat | rfDefault, 0, -1, 0, "软键盘"},
      {K::CheckBox, "chkNext", "frmRows", "下一个", 16, 60, 96, 17, rfChecked | rfHidden, 0, 0},
  };
  ApplyControlRows(*form, rows);
  // The label keeps the bounds its caption would change.
  EXPECT_EQ(label.BoundsRect(), RectOfSize(16, 32, 80, 12));
  EXPECT_EQ(label.Caption(), "名称：");
  EXPECT_EQ(label.Alignment(), TAlignment::RightJustify);
  EXPECT_EQ(edit.BoundsRect(), RectOfSize(104, 28, 180, 21));
  EXPECT_EQ(edit.TabOrder(), 1);
  // rfPassword has two effects: the mask character and the input method turned off.
  EXPECT_EQ(edit.PasswordChar(), U'*');
  EXPECT_TRUE(edit.ImeDisabled());
  EXPECT_EQ(edit.CharCase(), TEditCharCase::Upper);
  EXPECT_TRUE(edit.ReadOnly());
  EXPECT_FALSE(edit.Enabled());
  EXPECT_EQ(edit.MaxLength(), 15);
  EXPECT_TRUE(button.Flat());
  EXPECT_FALSE(button.TabStop());
  EXPECT_TRUE(button.Default());
  EXPECT_FALSE(button.Cancel());
  EXPECT_EQ(button.Hint(), "软键盘");
  // No switch asks for this: the hint text in the row is enough to have it shown.
  EXPECT_TRUE(button.ShowHint());
  EXPECT_TRUE(check.Checked());
  EXPECT_FALSE(check.Visible());
  EXPECT_EQ(check.TabOrder(), 0);
}

// The switches of the funds form's inputs, panels and tool buttons, on controls made
// from their rows; a label that sizes itself takes its text's size after its bounds.
TEST(RowControls, TheFundsFormsSwitchesSetTheirControls) {
  THeadlessBackend ui;
  std::unique_ptr<TForm> made = CreateForm<TForm>("frmMade");
  made->MakeComponent<TImageList>("ilImages");
  // This panel has no row of its own, yet rows name it as their parent, so it must exist before
  // MakeRowControls runs.
  made->Make<TPanel>(*made, "panRoot");  // as a form's PanMore
  const TControlRow rows[] = {
      {K::Panel, "panTop", "panRoot", "", 0, 0, 300, 40, rfAlignTop | rfBare | rfBold},
      {K::Edit, "txtAmount", "panTop", "", 4, 4, 120, 20, rfAmount | rfPicker | rfNoPaste},
      {K::ComboBox, "cmbKind", "panTop", "", 130, 4, 80, 20, rfList | rfHidden},
      {K::Label, "lblSized", "panTop", "金额", 220, 4, 90, 12},
      {K::ToolBar, "tbTools", "panRoot", "", 0, 40, 300, 26},
      {K::ToolButton, "btnBold", "tbTools", "", 0, 0, 23, 22, rfToggle | rfDown, 0, -1, 7, "粗体", 8},
      {K::ToolButton, "btnLeft", "tbTools", "", 23, 0, 23, 22, rfGrouped, 0, -1, 8, "左对齐", 11},
  };
  // Two passes over the same rows: the first creates the controls under their parents, the second
  // finds them by name and sets them. Applying first would throw, as a row whose control does not
  // exist is refused.
  MakeRowControls(*made, rows);
  ApplyControlRows(*made, rows);
  auto& top = RowControl<TPanel>(*made, "panTop");
  EXPECT_EQ(top.Align(), TAlign::Top);
  EXPECT_EQ(top.BevelOuter(), TBevelCut::None);
  EXPECT_TRUE(top.Font().Style & fsBold);
  auto& amount = RowControl<TEdit>(*made, "txtAmount");
  // rfAmount stands for three settings: a decimal number, two places shown, and no negative
  // values. The button and the refused paste come from rfPicker and rfNoPaste.
  EXPECT_EQ(amount.Numeric(), TNumericKind::Float);
  EXPECT_EQ(amount.DisplayFormat(), "0.00");
  EXPECT_FALSE(amount.AllowNegative());
  EXPECT_TRUE(amount.ButtonVisible());
  EXPECT_TRUE(amount.PasteRefused());
  auto& kind = RowControl<TComboBox>(*made, "cmbKind");
  // rfList gives both the fixed drop-down list and the ignored mouse wheel.
  EXPECT_EQ(kind.Style(), TComboStyle::DropDownList);
  EXPECT_TRUE(kind.IgnoreWheel());
  EXPECT_FALSE(kind.Visible());
  // The row says 90 wide but lacks rfFixedSize, so the caption decides the width. The label in the
  // test above has that switch and keeps its 80.
  EXPECT_NE(RowControl<TLabel>(*made, "lblSized").Width(), 90);
  auto& bold = RowControl<TToolButton>(*made, "btnBold");
  EXPECT_EQ(bold.Style(), TToolButtonStyle::Check);
  // A toggle button may be released again, leaving none down. The rfGrouped button below is the
  // opposite case: it belongs to a group and does not allow all of its buttons to be up.
  EXPECT_TRUE(bold.AllowAllUp());
  EXPECT_TRUE(bold.Down());
  // The numbers on either side of the hint are easily swapped: 7, before it, is the tag and 8,
  // after it, the image index.
  EXPECT_EQ(bold.Tag(), 7);
  EXPECT_EQ(bold.ImageIndex(), 8);
  EXPECT_EQ(bold.Hint(), "粗体");
  auto& left = RowControl<TToolButton>(*made, "btnLeft");
  EXPECT_TRUE(left.Grouped());
  EXPECT_FALSE(left.AllowAllUp());
  EXPECT_FALSE(left.Down());
}

TEST_F(ControlRows, ARowWithoutItsControlOrWithAnUnsuitableSwitchIsRefused) {
  // The first row names a control the form does not have. The others name existing ones and carry
  // a single setting their kind does not take; in the last that is no switch but a maximum length
  // of 8 on a label.
  const TControlRow cases[] = {
      {K::Edit, "txtMissing", "frmRows", "", 0, 0, 10, 10},
      {K::Label, "lblName", "frmRows", "", 0, 0, 10, 10, rfChecked},
      {K::CheckBox, "chkNext", "frmRows", "", 0, 0, 10, 10, rfPassword},
      {K::Edit, "txtName", "frmRows", "", 0, 0, 10, 10, rfDefault},
      {K::Button, "btnKey", "frmRows", "", 0, 0, 10, 10, rfFixedSize},
      {K::Label, "lblName", "frmRows", "", 0, 0, 10, 10, 0, 8},
  };
  for (const TControlRow& row : cases) {
    SCOPED_TRACE(std::string(row.Name));
    // Each row goes in as a span of one, so an exception can only come from that row and an
    // earlier refusal does not hide a later one.
    EXPECT_THROW(ApplyControlRows(*form, std::span(&row, 1)), std::logic_error);
  }
}

TEST(RowControls, EachRowMakesItsKindUnderItsParentInRowOrder) {
  THeadlessBackend ui;
  std::unique_ptr<TForm> made = CreateForm<TForm>("frmMade");
  TPanel& root = made->Make<TPanel>(*made, "panRoot");  // as a dialog's PanMore
  // A parent's row must come before those of its children, but the children need not follow it
  // directly: cmbIn belongs to grpBox although panBar and btnGo stand between. The fields left out
  // keep their defaults, as only kind, name and parent matter here.
  const TControlRow rows[] = {
      {K::GroupBox, "grpBox", "panRoot"},  {K::Edit, "txtIn", "grpBox"},
      {K::Label, "lblIn", "grpBox"},       {K::Panel, "panBar", "panRoot"},
      {K::Button, "btnGo", "panBar"},      {K::ComboBox, "cmbIn", "grpBox"},
      {K::IPEdit, "txtAddress", "panBar"}, {K::StringGrid, "sgList", "panRoot"},
  };
  MakeRowControls(*made, rows);
  TGroupBox& box = RowControl<TGroupBox>(*made, "grpBox");
  TPanel& bar = RowControl<TPanel>(*made, "panBar");
  EXPECT_EQ(box.Parent(), &root);
  EXPECT_EQ(bar.Parent(), &root);
  // Compares pointers in order, so it checks which controls are in the box and also that they
  // stand in row order: txtIn, lblIn, cmbIn.
  EXPECT_EQ(box.Controls(),
            (std::vector<TControl*>{&RowControl<TEdit>(*made, "txtIn"), &RowControl<TLabel>(*made, "lblIn"),
                                    &RowControl<TComboBox>(*made, "cmbIn")}));
  EXPECT_EQ(bar.Controls(), (std::vector<TControl*>{&RowControl<TButton>(*made, "btnGo"),
                                                    &RowControl<TIPEdit>(*made, "txtAddress")}));
  EXPECT_EQ(RowControl<TStringGrid>(*made, "sgList").Parent(), &root);
  // A control asked for as another kind is a programming error, not a null reference.
  EXPECT_THROW(RowControl<TEdit>(*made, "lblIn"), std::logic_error);
}

TEST(RowControls, ARowWithoutItsParentOrWithATakenNameIsRefused) {
  THeadlessBackend ui;
  std::unique_ptr<TForm> made = CreateForm<TForm>("frmMade");
  TPanel& root = made->Make<TPanel>(*made, "panRoot");  // as a dialog's PanMore
  // Made successfully first, so that the cases below have a row-made name to collide with and a
  // valid parent to name.
  const TControlRow first[] = {{K::Panel, "panBar", "panRoot"}};
  MakeRowControls(*made, first);
  const TControlRow cases[] = {
      {K::Button, "btnGo", "panMissing"},  // the parent is not made (yet)
      {K::Edit, "panBar", "panRoot"},      // the name is taken
      {K::Label, "panRoot", "panBar"},     // so is one made by hand
  };
  for (const TControlRow& row : cases) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_THROW(MakeRowControls(*made, std::span(&row, 1)), std::logic_error);
  }
  // The one control is panBar. Of the refused rows only the edit named panRoot as its parent, so a
  // count of 2 would mean it was attached before its taken name was noticed.
  EXPECT_EQ(root.Controls().size(), 1u);
}

}  // namespace
}  // namespace vantrel
