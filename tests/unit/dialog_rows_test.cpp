// A dialog's rows applied to its controls: what each switch sets, and a row that names
// no control or gives a switch its control's kind does not take is refused.

#include "forms/dialog_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ui/form.h"
#include "ui/headless.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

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
      {"lblName", "名称：", 16, 32, 80, 12, -1, dfFixedSize | dfRight},
      {"txtName", "", 104, 28, 180, 21, 1, dfPassword | dfUpper | dfReadOnly | dfDisabled, 15},
      {"btnKey", "键盘", 286, 28, 30, 21, -1, dfFlat | dfDefault, 0, "软键盘"},
      {"chkNext", "下一个", 16, 60, 96, 17, 0, dfChecked | dfHidden},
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
      {"txtMissing", "", 0, 0, 10, 10},
      {"lblName", "", 0, 0, 10, 10, -1, dfChecked},
      {"chkNext", "", 0, 0, 10, 10, -1, dfPassword},
      {"txtName", "", 0, 0, 10, 10, -1, dfDefault},
      {"btnKey", "", 0, 0, 10, 10, -1, dfFixedSize},
      {"lblName", "", 0, 0, 10, 10, -1, 0, 8},
  };
  for (const TDialogRow& row : cases) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_THROW(ApplyDialogRows(*form, std::span(&row, 1)), std::logic_error);
  }
}

}  // namespace
}  // namespace vantrel
