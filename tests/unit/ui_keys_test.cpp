// Focus, tab order and the key chain of the ui model, driven through the headless backend.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/restrict_warning.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/page_control.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

// Two panels of inputs and a bottom bar of buttons, as the system's dialogs are laid out.
class TKeysForm : public TForm {
 public:
  // Each Make call creates a control inside the parent passed first and returns a reference that
  // the form keeps as a member. The order of the calls counts: among siblings without a tab order
  // of their own it is the order in which Tab visits them.
  TKeysForm()
      : TForm("frmKeys"),
        panTop(Make<TPanel>(*this, "panTop")),
        txtA(Make<TEdit>(panTop, "txtA")),
        txtB(Make<TEdit>(panTop, "txtB")),
        panHidden(Make<TPanel>(*this, "panHidden")),
        txtHidden(Make<TEdit>(panHidden, "txtHidden")),
        grpOff(Make<TGroupBox>(*this, "grpOff")),
        chkOff(Make<TCheckBox>(grpOff, "chkOff")),
        txtC(Make<TEdit>(*this, "txtC")),
        lblInfo(Make<TLabel>(*this, "lblInfo")),
        btnOk(Make<TButton>(*this, "btnOk")),
        btnExit(Make<TButton>(*this, "btnExit")) {
    // Only the two parents are hidden or disabled; txtHidden and chkOff keep their own state, so a
    // refused focus on them can only come from the parent.
    panHidden.Hide();
    grpOff.SetEnabled(false);
    btnOk.SetDefault(true);
    btnExit.SetCancel(true);
  }

  // Members are initialised in the order declared here, not the order of the constructor's list,
  // so a parent must stay above the controls made in it: txtA is built from panTop.
  TPanel& panTop;
  TEdit& txtA;
  TEdit& txtB;
  TPanel& panHidden;
  TEdit& txtHidden;
  TGroupBox& grpOff;
  TCheckBox& chkOff;
  TEdit& txtC;
  TLabel& lblInfo;
  TButton& btnOk;
  TButton& btnExit;
};

// gtest builds a new fixture for each test, so what one test hides, disables or reorders does not
// reach the next.
class UiKeys : public ::testing::Test {
 protected:
  // Declared before the form so that it exists when the form is created and outlives it, since
  // members are destroyed in reverse order.
  THeadlessBackend ui;
  std::unique_ptr<TKeysForm> form = CreateForm<TKeysForm>();
};

std::string FocusedName(const TForm& form) {
  return form.ActiveControl() != nullptr ? form.ActiveControl()->Name() : "(none)";
}

TEST_F(UiKeys, CanFocusNeedsVisibleAndEnabledParents) {
  EXPECT_TRUE(form->txtA.CanFocus());
  EXPECT_FALSE(form->txtHidden.CanFocus());  // its panel is hidden
  EXPECT_FALSE(form->chkOff.CanFocus());     // its group box is disabled
  EXPECT_FALSE(form->lblInfo.CanFocus());    // labels never take the focus
  form->panHidden.Show();
  form->grpOff.SetEnabled(true);
  EXPECT_TRUE(form->txtHidden.CanFocus());
  EXPECT_TRUE(form->chkOff.CanFocus());
  EXPECT_FALSE(form->txtHidden.Focused());
  EXPECT_FALSE(form->lblInfo.SetFocus());
}

TEST_F(UiKeys, TabMovesThroughTabStopsSkippingWhatCannotTakeTheFocus) {
  // Makes the check box a tab stop, so that only its disabled group box can be the reason it is
  // skipped.
  form->chkOff.SetTabStop(true);
  form->FocusFirst();
  std::vector<std::string> forward{FocusedName(*form)};
  for (int i = 0; i < 5; ++i) {
    ui.PressKey(*form, vk::Tab);
    forward.push_back(FocusedName(*form));
  }
  // Creation order within each parent; the hidden panel's edit and the disabled group
  // box's check box are skipped; the order wraps round.
  EXPECT_EQ(forward, (std::vector<std::string>{"txtA", "txtB", "txtC", "btnOk", "btnExit", "txtA"}));
  ui.PressKey(*form, vk::Tab, ssShift);
  EXPECT_EQ(FocusedName(*form), "btnExit");
}

TEST_F(UiKeys, TabOrderValuesDecideTheOrderAmongSiblings) {
  form->txtC.SetTabOrder(-1);  // before panTop among the form's own children
  form->txtB.SetTabOrder(0);
  form->txtA.SetTabOrder(1);
  // With no starting control the search begins at the first stop. The second argument chooses the
  // direction, so false from txtC wraps back to btnExit.
  EXPECT_EQ(form->FindNextControl(nullptr, true, true), &form->txtC);
  EXPECT_EQ(form->FindNextControl(&form->txtC, true, true), &form->txtB);
  EXPECT_EQ(form->FindNextControl(&form->txtB, true, true), &form->txtA);
  EXPECT_EQ(form->FindNextControl(&form->txtC, false, true), &form->btnExit);
}

TEST_F(UiKeys, EnterAndExitFollowTheFocusAndHidingAParentTakesItAway) {
  std::vector<std::string> events;
  for (TEdit* e : {&form->txtA, &form->txtB}) {
    e->OnEnter = [&events](TComponent& s) { events.push_back("enter " + s.Name()); };
    e->OnExit = [&events](TComponent& s) { events.push_back("exit " + s.Name()); };
  }
  // The first SetFocus records only an enter. The second raises the exit of txtA before the enter
  // of txtB, and hiding the panel raises an exit with no enter after it, as the focus goes
  // nowhere.
  ASSERT_TRUE(form->txtA.SetFocus());
  ASSERT_TRUE(form->txtB.SetFocus());
  form->panTop.Hide();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"enter txtA", "exit txtA", "enter txtB", "exit txtB"}));
}

TEST_F(UiKeys, KeyPreviewSeesEveryKeyBeforeTheControl) {
  std::vector<std::string> order;
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TComponent&, TKeyCode& k, TShiftState) {
    order.push_back("form down " + std::to_string(k));
  };
  form->OnKeyPress = [&](TComponent&, char32_t& c) {
    // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
    VANTREL_STRING_COPY_BEGIN
    order.push_back("form press " + std::string(1, char(c)));
    VANTREL_STRING_COPY_END
  };
  form->OnKeyUp = [&](TComponent&, TKeyCode& k, TShiftState) {
    order.push_back("form up " + std::to_string(k));
  };
  form->txtA.OnKeyDown = [&](TComponent&, TKeyCode& k, TShiftState) {
    order.push_back("edit down " + std::to_string(k));
  };
  form->txtA.OnKeyPress = [&](TComponent&, char32_t& c) {
    // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
    VANTREL_STRING_COPY_BEGIN
    order.push_back("edit press " + std::string(1, char(c)));
    VANTREL_STRING_COPY_END
  };
  form->txtA.OnKeyUp = [&](TComponent&, TKeyCode& k, TShiftState) {
    order.push_back("edit up " + std::to_string(k));
  };
  form->txtA.SetFocus();
  ui.TypeText(*form, "x");
  EXPECT_EQ(order, (std::vector<std::string>{"form down 88", "edit down 88", "form press x", "edit press x",
                                             "form up 88", "edit up 88"}));
  EXPECT_EQ(form->txtA.Text(), "x");

  // Without key preview only the control hears it.
  order.clear();
  form->SetKeyPreview(false);
  ui.TypeText(*form, "y");
  EXPECT_EQ(order, (std::vector<std::string>{"edit down 89", "edit press y", "edit up 89"}));
}

TEST_F(UiKeys, AConsumedKeyDownStopsTheControlButNotItsCharacter) {
  // As on Windows: the character was made from the key before the handlers saw it.
  form->SetKeyPreview(true);
  bool editSawKey = false;
  form->OnKeyDown = [](TComponent&, TKeyCode& k, TShiftState) {
    // The key is passed by reference, and setting it to 0 consumes it. KeyA plus 16 is the code of
    // the Q key, 81.
    if (k == vk::KeyA + ('q' - 'a')) k = 0;
  };
  form->txtA.OnKeyDown = [&](TComponent&, TKeyCode&, TShiftState) { editSawKey = true; };
  form->txtA.SetFocus();
  ui.TypeText(*form, "q");
  EXPECT_FALSE(editSawKey);
  EXPECT_EQ(form->txtA.Text(), "q");
}

TEST_F(UiKeys, KeyPressMayChangeOrDropTheCharacter) {
  form->txtA.OnKeyPress = [](TComponent&, char32_t& c) {
    if (c >= '0' && c <= '9') {
      // '1' is 0x31 and becomes 0x24, '2' is 0x32 and becomes 0x27; the edit inserts what the
      // handler leaves in c.
      c = c ^ 0x15;  // stored masked
    } else if (c != 8) {
      // Character 8 is backspace. It has to pass unchanged, or the Back key below would delete
      // nothing.
      c = 0;  // dropped
    }
  };
  form->txtA.SetFocus();
  ui.TypeText(*form, "1a2");
  EXPECT_EQ(form->txtA.Text(), (std::string{char('1' ^ 0x15), char('2' ^ 0x15)}));
  ui.PressKey(*form, vk::Back);
  EXPECT_EQ(form->txtA.Text(), std::string{char('1' ^ 0x15)});
}

TEST_F(UiKeys, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
  std::vector<std::string> clicks;
  bool pressSawEnter = false;
  form->btnOk.OnClick = [&](TComponent&) { clicks.push_back("ok"); };
  form->btnExit.OnClick = [&](TComponent&) { clicks.push_back("exit"); };
  form->txtA.OnKeyPress = [&](TComponent&, char32_t& c) { pressSawEnter = pressSawEnter || c == 13; };
  form->txtA.SetFocus();
  ui.PressKey(*form, vk::Return);
  ui.PressKey(*form, vk::Escape);
  // A focused button takes Enter itself.
  form->btnExit.SetFocus();
  ui.PressKey(*form, vk::Return);
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "exit", "exit"}));
  EXPECT_FALSE(pressSawEnter);  // the default button took the key

  // A disabled default button leaves Enter to the edit.
  form->btnOk.SetEnabled(false);
  form->txtA.SetFocus();
  // btnOk cannot be clicked now, so character 13 arrives at the edit's OnKeyPress and the number
  // of clicks stays three.
  ui.PressKey(*form, vk::Return);
  EXPECT_TRUE(pressSawEnter);
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UiKeys, AChangedKeyGoesOnToTheControl) {
  auto& combo = form->Make<TComboBox>(*form, "txtIO1");
  combo.SetItems({"0.出金", "1.入金"});
  combo.SetItemIndex(1);
  // The funds form's navigation: Left goes on as Up, Right as Down, F4 is swallowed.
  combo.OnKeyDown = [](TComponent&, TKeyCode& k, TShiftState) {
    if (k == vk::Left) k = vk::Up;
    if (k == vk::Right) k = vk::Down;
    if (k == vk::F4) k = 0;
  };
  int changes = 0;
  combo.OnChange = [&](TComponent&) { ++changes; };
  combo.SetFocus();
  ui.PressKey(*form, vk::Left);
  EXPECT_EQ(combo.ItemIndex(), 0);
  ui.PressKey(*form, vk::Right);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_EQ(changes, 2);
  ui.PressKey(*form, vk::F4);
  EXPECT_FALSE(combo.DroppedDown());
  // Without the handler the same key drops the list down, which shows that it was the handler that
  // held it back.
  combo.OnKeyDown = nullptr;
  ui.PressKey(*form, vk::F4);
  EXPECT_TRUE(combo.DroppedDown());
}

TEST_F(UiKeys, ArrowsMoveBetweenButtonsButStayInsideEdits) {
  form->txtA.SetFocus();
  ui.TypeText(*form, "ab");
  ui.PressKey(*form, vk::Left);
  EXPECT_EQ(FocusedName(*form), "txtA");
  // The caret stood at 2 after typing, and Left took it to 1 without leaving the edit.
  EXPECT_EQ(form->txtA.SelStart(), 1);
  form->btnOk.SetFocus();
  ui.PressKey(*form, vk::Right);
  EXPECT_EQ(FocusedName(*form), "btnExit");
  ui.PressKey(*form, vk::Up);
  EXPECT_EQ(FocusedName(*form), "btnOk");
}

struct TTypingCase {
  // Also becomes the last part of the test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* Name;
  // 0 sets no limit, as the Plain case with its six characters shows.
  int MaxLength;
  TEditCharCase CharCase;
  TNumericKind Numeric;
  bool ReadOnly;
  const char* Typed;
  const char* Expected;
};

void PrintTo(const TTypingCase& c, std::ostream* os) { *os << c.Name; }

class UiTyping : public UiKeys, public ::testing::WithParamInterface<TTypingCase> {};

TEST_P(UiTyping, EditTakesWhatItsSettingsAllow) {
  const TTypingCase& c = GetParam();
  TEdit& edit = form->txtA;
  edit.SetMaxLength(c.MaxLength);
  edit.SetCharCase(c.CharCase);
  edit.SetNumeric(c.Numeric);
  edit.SetReadOnly(c.ReadOnly);
  edit.SetFocus();
  ui.TypeText(*form, c.Typed);
  EXPECT_EQ(edit.Text(), c.Expected);
}

// MaxLength counts characters, not bytes: 中文a is three characters in seven bytes. Float drops the
// letter and the second point of 1a2.3.4, which leaves 12.34. Integer keeps the leading minus but
// drops the point and the x, so -1.5x gives -15. Two backspaces cut abc to a before d is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiTyping,
    ::testing::Values(
        TTypingCase{"Plain", 0, TEditCharCase::Normal, TNumericKind::None, false, "Ab1 中文", "Ab1 中文"},
        TTypingCase{"MaxLength", 3, TEditCharCase::Normal, TNumericKind::None, false, "中文abc", "中文a"},
        TTypingCase{"Upper", 0, TEditCharCase::Upper, TNumericKind::None, false, "ab12c", "AB12C"},
        TTypingCase{"ReadOnly", 0, TEditCharCase::Normal, TNumericKind::None, true, "abc", ""},
        TTypingCase{"Float", 0, TEditCharCase::Normal, TNumericKind::Float, false, "1a2.3.4", "12.34"},
        TTypingCase{"Integer", 0, TEditCharCase::Normal, TNumericKind::Integer, false, "-1.5x", "-15"},
        TTypingCase{"BackspaceEditsInPlace", 0, TEditCharCase::Normal, TNumericKind::None, false, "abc\b\bd",
                    "ad"}),
    [](const ::testing::TestParamInfo<TTypingCase>& info) { return std::string(info.param.Name); });

TEST_F(UiKeys, TypingReplacesTheSelection) {
  TEdit& edit = form->txtA;
  edit.SetText("12.34");
  // Focus comes before the selection, because entering an edit by code selects its whole text and
  // would replace the range set here.
  edit.SetFocus();
  edit.SetSelection(1, 3);
  EXPECT_EQ(edit.SelText(), "2.3");
  // Start 1 and length 3 leave 1 in front and 4 behind; the 9 goes between them and the caret ends
  // after it, at 2.
  ui.TypeText(*form, "9");
  EXPECT_EQ(edit.Text(), "194");
  EXPECT_EQ(edit.SelStart(), 2);
}

TEST_F(UiKeys, EnteringAnEditByCodeSelectsItsTextButAClickDoesNot) {
  form->txtB.SetText("5.00");
  form->txtB.SetFocus();
  EXPECT_EQ(form->txtB.SelLength(), 4);
  form->txtA.SetFocus();
  ui.Focus(form->txtB);
  EXPECT_EQ(form->txtB.SelLength(), 0);
}

TEST_F(UiKeys, ControlsOnAnInactiveSheetCannotTakeTheFocus) {
  auto& pages = form->Make<TPageControl>(*form, "PageControl");
  auto& sheet1 = form->Make<TTabSheet>(pages, "TabSheet1");
  auto& sheet2 = form->Make<TTabSheet>(pages, "TabSheet2");
  auto& sheet3 = form->Make<TTabSheet>(pages, "TabSheet3");
  auto& onFirst = form->Make<TEdit>(sheet1, "txtOnFirst");
  auto& onSecond = form->Make<TEdit>(sheet2, "txtOnSecond");
  EXPECT_EQ(pages.ActivePage(), &sheet1);
  EXPECT_TRUE(onFirst.CanFocus());
  EXPECT_FALSE(onSecond.CanFocus());
  int changes = 0;
  pages.OnChange = [&](TComponent&) { ++changes; };
  // Acts as the user choosing the second tab, as pages count from 0, and so raises OnChange once.
  ui.SelectPage(pages, 1);
  EXPECT_TRUE(onSecond.CanFocus());
  EXPECT_FALSE(onFirst.CanFocus());
  EXPECT_EQ(changes, 1);
  // Hiding the active sheet's tab shows the sheet of the tab that takes its place.
  sheet2.SetTabVisible(false);
  EXPECT_EQ(pages.ActivePage(), &sheet3);
  // The third sheet had the last tab, so the choice falls back to the one tab left.
  sheet3.SetTabVisible(false);
  EXPECT_EQ(pages.ActivePage(), &sheet1);
  pages.SetActivePage(&sheet2);  // a sheet without a tab cannot be shown
  EXPECT_EQ(pages.ActivePage(), &sheet1);
  EXPECT_EQ(changes, 1);  // code never raises the change event
}

}  // namespace
}  // namespace vantrel
