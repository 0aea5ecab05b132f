// A dialog's rows: the controls made from them under their parents, what each switch
// sets, and a row that names no control or parent, or gives a switch its control's kind
// does not take, is refused.

#include "forms/dialog_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/ip_edit.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"
#include "ui/string_grid.h"

namespace vantrel {
namespace {

using K = TDialogKind;

class DialogRows : public ::testing::Test {
 protected:
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmRows");
  TLabel& label = form->Make<TLabel>(*form, "lblName");
  TEdit& edit = form->Make<TEdit>(*form, "txtName");
  TButton& button = form->Make<TButton>(*form, "btnKey");
  TCheckBox& check = form->Make<TCheckBox>(*form, "chkNext");
};

TEST_F(DialogRows, EachRowSetsWhatItsSwitchesSay) {
  const TDialogRow rows[] = {
      {K::Label, "lblName", "frmRows", "名称：", 16, 32, 80, 12, -1, dfFixedSize | dfRight},
      {K::Edit, "txtName", "frmRows", "", 104, 28, 180, 21, 1, dfPassword | dfUpper | dfReadOnly | dfDisabled,
       15},
      {K::Button, "btnKey", "frmRows", "键盘", 286, 28, 30, 21, -1, dfFlat | dfDefault, 0, "软键盘"},
      {K::CheckBox, "chkNext", "frmRows", "下一个", 16, 60, 96, 17, 0, dfChecked | dfHidden},
  };
  ApplyDialogRows(*form, rows);
  // The label keeps the bounds its caption would change.
  EXPECT_EQ(label.BoundsRect(), RectOfSize(16, 32, 80, 12));
  EXPECT_EQ(label.Caption(), "名称：");
  EXPECT_EQ(label.Alignment(), TAlignment::RightJustify);
  EXPECT_EQ(edit.BoundsRect(), RectOfSize(104, 28, 180, 21));
  EXPECT_EQ(edit.TabOrder(), 1);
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
  EXPECT_TRUE(button.ShowHint());
  EXPECT_TRUE(check.Checked());
  EXPECT_FALSE(check.Visible());
  EXPECT_EQ(check.TabOrder(), 0);
}

TEST_F(DialogRows, ARowWithoutItsControlOrWithAnUnsuitableSwitchIsRefused) {
  const TDialogRow cases[] = {
      {K::Edit, "txtMissing", "frmRows", "", 0, 0, 10, 10},
      {K::Label, "lblName", "frmRows", "", 0, 0, 10, 10, -1, dfChecked},
      {K::CheckBox, "chkNext", "frmRows", "", 0, 0, 10, 10, -1, dfPassword},
      {K::Edit, "txtName", "frmRows", "", 0, 0, 10, 10, -1, dfDefault},
      {K::Button, "btnKey", "frmRows", "", 0, 0, 10, 10, -1, dfFixedSize},
      {K::Label, "lblName", "frmRows", "", 0, 0, 10, 10, -1, 0, 8},
  };
  for (const TDialogRow& row : cases) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_THROW(ApplyDialogRows(*form, std::span(&row, 1)), std::logic_error);
  }
}

TEST(DialogControls, EachRowMakesItsKindUnderItsParentInRowOrder) {
  THeadlessBackend ui;
  std::unique_ptr<TForm> made = CreateForm<TForm>("frmMade");
  TPanel& root = made->Make<TPanel>(*made, "panRoot");  // as a dialog's PanMore
  const TDialogRow rows[] = {
      {K::GroupBox, "grpBox", "panRoot"},  {K::Edit, "txtIn", "grpBox"},
      {K::Label, "lblIn", "grpBox"},       {K::Panel, "panBar", "panRoot"},
      {K::Button, "btnGo", "panBar"},      {K::ComboBox, "cmbIn", "grpBox"},
      {K::IPEdit, "txtAddress", "panBar"}, {K::StringGrid, "sgList", "panRoot"},
  };
  MakeDialogControls(*made, rows);
  TGroupBox& box = DialogControl<TGroupBox>(*made, "grpBox");
  TPanel& bar = DialogControl<TPanel>(*made, "panBar");
  EXPECT_EQ(box.Parent(), &root);
  EXPECT_EQ(bar.Parent(), &root);
  EXPECT_EQ(box.Controls(), (std::vector<TControl*>{&DialogControl<TEdit>(*made, "txtIn"),
                                                    &DialogControl<TLabel>(*made, "lblIn"),
                                                    &DialogControl<TComboBox>(*made, "cmbIn")}));
  EXPECT_EQ(bar.Controls(), (std::vector<TControl*>{&DialogControl<TButton>(*made, "btnGo"),
                                                    &DialogControl<TIPEdit>(*made, "txtAddress")}));
  EXPECT_EQ(DialogControl<TStringGrid>(*made, "sgList").Parent(), &root);
  // A control asked for as another kind is a programming error, not a null reference.
  EXPECT_THROW(DialogControl<TEdit>(*made, "lblIn"), std::logic_error);
}

TEST(DialogControls, ARowWithoutItsParentOrWithATakenNameIsRefused) {
  THeadlessBackend ui;
  std::unique_ptr<TForm> made = CreateForm<TForm>("frmMade");
  TPanel& root = made->Make<TPanel>(*made, "panRoot");  // as a dialog's PanMore
  const TDialogRow first[] = {{K::Panel, "panBar", "panRoot"}};
  MakeDialogControls(*made, first);
  const TDialogRow cases[] = {
      {K::Button, "btnGo", "panMissing"},  // the parent is not made (yet)
      {K::Edit, "panBar", "panRoot"},      // the name is taken
      {K::Label, "panRoot", "panBar"},     // so is one made by hand
  };
  for (const TDialogRow& row : cases) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_THROW(MakeDialogControls(*made, std::span(&row, 1)), std::logic_error);
  }
  EXPECT_EQ(root.Controls().size(), 1u);
}

}  // namespace
}  // namespace vantrel
