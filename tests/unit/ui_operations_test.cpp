// One operation at a time per form: what the user did while a handler runs (the second
// click of a double click, a key typed ahead, a list or page choice, a menu item) waits in
// the message queue; a handler that pumps (ProcessMessages) delivers it. It must not start
// under the running one, and nothing frees a form under a running call of it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/menus.h"
#include "ui/page_control.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

// btnRun's operation pumps the message queue, as a handler that waits for a page or a
// reply does; every other control records what reached its handlers.
class TBusyForm : public TForm {
 public:
  explicit TBusyForm(std::string name = "frmBusy")
      : TForm(std::move(name)),
        btnRun(Make<TButton>(*this, "btnRun")),
        btnOther(Make<TButton>(*this, "btnOther")),
        btnDefault(Make<TButton>(*this, "btnDefault")),
        txtInput(Make<TEdit>(*this, "txtInput")),
        txtAccount(Make<TEdit>(*this, "txtAccount")),
        cmbKind(Make<TComboBox>(*this, "cmbKind")),
        pages(Make<TPageControl>(*this, "pages")),
        sheet0(Make<TTabSheet>(pages, "sheet0")),
        sheet1(Make<TTabSheet>(pages, "sheet1")),
        menu(MakeComponent<TPopupMenu>("menu")),
        itemCopy(menu.AddItem("itemCopy", "复制")) {
    btnRun.OnClick = [this](TComponent&) {
      ++runs;
      Application().ProcessMessages();
      // Still this form's call: it goes on with its own members.
      btnRun.SetCaption("done " + std::to_string(runs));
    };
    btnOther.OnClick = [this](TComponent&) { seen.push_back("btnOther.click"); };
    btnOther.OnDblClick = [this](TComponent&) { seen.push_back("btnOther.dblclick"); };
    btnOther.OnMouseDown = [this](TComponent&, TMouseButton, TShiftState, int, int) {
      seen.push_back("btnOther.mousedown");
    };
    btnDefault.SetDefault(true);
    btnDefault.OnClick = [this](TComponent&) { seen.push_back("btnDefault.click"); };
    txtInput.OnKeyDown = [this](TComponent&, TKeyCode&, TShiftState) { seen.push_back("txtInput.keydown"); };
    txtAccount.SetButtonVisible(true);
    txtAccount.OnButtonClick = [this](TComponent&) { seen.push_back("txtAccount.button"); };
    cmbKind.SetItems({"0.购汇", "1.结汇"});
    cmbKind.SetItemIndex(0);
    cmbKind.OnChange = [this](TComponent&) { seen.push_back("cmbKind.change"); };
    pages.SetActivePage(&sheet0);
    pages.OnChange = [this](TComponent&) { seen.push_back("pages.change"); };
    itemCopy.OnClick = [this](TComponent&) { seen.push_back("itemCopy.click"); };
  }
  TButton& btnRun;
  TButton& btnOther;
  TButton& btnDefault;
  TEdit& txtInput;
  TEdit& txtAccount;
  TComboBox& cmbKind;
  TPageControl& pages;
  TTabSheet& sheet0;
  TTabSheet& sheet1;
  TPopupMenu& menu;
  TMenuItem& itemCopy;
  int runs = 0;
  std::vector<std::string> seen;
};

class UiOperations : public ::testing::Test {
 protected:
  UiOperations() { form->ShowForm(); }
  THeadlessBackend ui;
  std::unique_ptr<TBusyForm> form = CreateForm<TBusyForm>();
};

TEST_F(UiOperations, InputWhileAnOperationRunsStartsNothingOnThatForm) {
  struct TCase {
    const char* Name;
    std::function<void(THeadlessBackend&, TBusyForm&)> Act;
    std::string Handler;  // what the input reaches once no operation runs
  };
  const std::vector<TCase> cases = {
      {"the same button again", [](auto& ui, auto& f) { ui.Click(f.btnRun); }, ""},
      {"another button", [](auto& ui, auto& f) { ui.Click(f.btnOther); }, "btnOther.click"},
      {"a double click", [](auto& ui, auto& f) { ui.DoubleClick(f.btnOther); }, "btnOther.dblclick"},
      {"a mouse press", [](auto& ui, auto& f) { ui.MouseDown(f.btnOther, TMouseButton::Left, 2, 2); },
       "btnOther.mousedown"},
      {"Enter on an edit: the default button",
       [](auto& ui, auto& f) {
         ui.Focus(f.txtInput);
         ui.PressKey(f, vk::Return);
       },
       "btnDefault.click"},
      {"a key typed into an edit",
       [](auto& ui, auto& f) {
         ui.Focus(f.txtInput);
         ui.TypeText(f, "7");
       },
       "txtInput.keydown"},
      {"an edit's button", [](auto& ui, auto& f) { ui.ClickEditButton(f.txtAccount); }, "txtAccount.button"},
      {"an item of a list", [](auto& ui, auto& f) { ui.SelectItem(f.cmbKind, 1); }, "cmbKind.change"},
      {"a page tab", [](auto& ui, auto& f) { ui.SelectPage(f.pages, 1); }, "pages.change"},
      {"a menu item", [](auto& ui, auto& f) { ui.ChooseMenuItem(f.itemCopy); }, "itemCopy.click"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form = CreateForm<TBusyForm>();
    form->ShowForm();
    TBusyForm& f = *form;
    ui.QueueInput([&] { c.Act(ui, f); });
    ASSERT_TRUE(ui.Click(f.btnRun));
    EXPECT_EQ(ui.QueuedInputCount(), 0u);  // the pump delivered it
    EXPECT_EQ(f.runs, 1);
    EXPECT_EQ(f.btnRun.Caption(), "done 1");
    EXPECT_TRUE(f.seen.empty()) << f.seen.front();
    EXPECT_EQ(f.txtInput.Text(), "");
    EXPECT_EQ(f.cmbKind.ItemIndex(), 0);
    EXPECT_EQ(f.pages.ActivePage(), &f.sheet0);
    EXPECT_FALSE(f.OperationRunning());

    // The same input once the operation has ended reaches its handler.
    ui.ClearChanges();
    c.Act(ui, f);
    if (c.Handler.empty()) {
      EXPECT_EQ(f.runs, 2);
    } else {
      ASSERT_FALSE(f.seen.empty());
      EXPECT_EQ(f.seen.back(), c.Handler);
    }
  }
}

TEST_F(UiOperations, ADroppedChoiceShowsTheModelsItemAndPageAgain) {
  ui.QueueInput([&] {
    ui.ClearChanges();
    ui.SelectItem(form->cmbKind, 1);
    ui.SelectPage(form->pages, 1);
  });
  ASSERT_TRUE(ui.Click(form->btnRun));
  // The native list and tabs already show the user's choice: told to show the model's.
  std::vector<std::string> told;
  for (const auto& change : ui.Changes()) {
    if (change.What == TProp::ItemIndex || change.What == TProp::ActivePage) told.push_back(change.Control);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"frmBusy.cmbKind", "frmBusy.pages"}));
  EXPECT_EQ(form->cmbKind.ItemIndex(), 0);
  EXPECT_EQ(form->cmbKind.Text(), "0.购汇");
  EXPECT_EQ(form->pages.ActivePage(), &form->sheet0);
}

TEST_F(UiOperations, AnotherFormsInputRunsAndAnErrorEndsTheOperation) {
  auto other = CreateForm<TBusyForm>("frmOther");
  other->ShowForm();
  ui.QueueInput([&] { ui.Click(other->btnOther); });
  ASSERT_TRUE(ui.Click(form->btnRun));
  EXPECT_EQ(other->seen, std::vector<std::string>{"btnOther.click"});

  // An error that leaves a handler ends its operation too.
  form->btnOther.OnClick = [](TComponent&) { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(ui.Click(form->btnOther), std::runtime_error);
  EXPECT_FALSE(form->OperationRunning());
  ASSERT_TRUE(ui.Click(form->btnRun));
  EXPECT_EQ(form->runs, 2);
}

TEST_F(UiOperations, ClosingIsAnOperationToo) {
  // The closing waits for something and pumps meanwhile; a click queued then is dropped.
  form->OnClose = [](TComponent&, TCloseAction&) { Application().ProcessMessages(); };
  ui.OnModal("frmBusy", [&](TForm& f) {
    ui.QueueInput([&] { ui.Click(form->btnOther); });
    f.SetModalResult(mrOk);
  });
  form->HideForm();
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(ui.QueuedInputCount(), 0u);
  EXPECT_TRUE(form->seen.empty()) << form->seen.front();
  EXPECT_TRUE(ui.ModalsLeftOpen().empty());
}

TEST_F(UiOperations, AFormReleasedUnderItsOwnRunningCallIsFreedAfterIt) {
  auto adopted = CreateForm<TBusyForm>("frmAdopted");
  TBusyForm& f = *adopted;
  f.OnClose = [](TComponent&, TCloseAction& action) { action = TCloseAction::Free; };
  Application().AdoptForm(std::move(adopted));
  f.ShowForm();
  // The close button pressed while btnRun's handler waits: the pump frees released forms.
  ui.QueueInput([&] { ui.CloseByUser(f); });
  ASSERT_TRUE(ui.Click(f.btnRun));
  ASSERT_TRUE(Application().Owns(f));  // alive for the rest of its handler
  EXPECT_EQ(f.btnRun.Caption(), "done 1");
  EXPECT_TRUE(f.ReleaseRequested());
  ui.ProcessMessages();
  EXPECT_FALSE(Application().Owns(f));
}

}  // namespace
}  // namespace vantrel
