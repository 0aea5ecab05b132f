// Forms of the ui model: creation, modal showing through the headless backend, closing,
// message handlers (sent and posted), the application's forms, and what the backend is
// told.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ui/application.h"
#include "ui/form.h"
#include "ui/headless.h"
#include "ui/painted_control.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

// A small dialog with one edit and two ways to end it: btnOk carries a modal result, btnExit calls
// Close. The controls are made in the order of the members, so txtName comes first and is the
// first tab stop. The members are references; the form owns the controls.
class TDialog : public TForm {
 public:
  explicit TDialog(std::string name = "frmDialog")
      : TForm(std::move(name)),
        txtName(Make<TEdit>(*this, "txtName")),
        btnOk(Make<TButton>(*this, "btnOk")),
        btnExit(Make<TButton>(*this, "btnExit")) {
    btnOk.SetModalResult(mrOk);
    btnExit.OnClick = [this](TComponent&) { Close(); };
  }
  TEdit& txtName;
  TButton& btnOk;
  TButton& btnExit;
};

// The backend is a fixture member, so it outlives the forms that the test bodies hold as locals.
class UiForm : public ::testing::Test {
 protected:
  THeadlessBackend ui;
};

TEST_F(UiForm, OnCreateSeesTheWholeLayout) {
  class TLate : public TDialog {
   public:
    TLate() : TDialog("frmLate"), lblLate(Make<TLabel>(*this, "lblLate")) {
      // Set in the constructor but run by CreateForm once the most derived constructor is done.
      // The label of the derived class can therefore be found, here under a name in other letter
      // case.
      OnCreate = [this](TComponent&) { seen = FindComponent("LBLLATE") != nullptr; };
    }
    TLabel& lblLate;
    bool seen = false;
  };
  auto form = CreateForm<TLate>();
  EXPECT_TRUE(form->seen);
  EXPECT_EQ(form->Find<TLabel>("lbllate"), &form->lblLate);
  // Find checks the kind as well as the name and gives null on a mismatch, so a wrong cast is not
  // possible through it.
  EXPECT_EQ(form->Find<TEdit>("lblLate"), nullptr);  // a name of another kind
}

TEST_F(UiForm, ModalHandlerDrivesTheFormAndItsButtonEndsTheShowing) {
  auto form = CreateForm<TDialog>();
  std::vector<std::string> events;
  form->OnShow = [&](TComponent&) { events.push_back("show"); };
  form->OnActivate = [&](TComponent&) { events.push_back("activate"); };
  form->OnClose = [&](TComponent&, TCloseAction&) { events.push_back("close"); };
  // The handler plays the user and runs inside ShowModal, so ShowModal returns only after it.
  ui.OnModal("frmDialog", [&](TForm& f) {
    events.push_back("handler");
    auto& dialog = static_cast<TDialog&>(f);
    EXPECT_TRUE(dialog.Modal());
    EXPECT_TRUE(dialog.txtName.Focused());  // the first tab stop has the focus
    ui.TypeText(dialog, "张三");
    // The click only sets the modal result; it does not leave the handler, which goes on to record
    // "after click".
    EXPECT_TRUE(ui.Click(dialog.btnOk));
    events.push_back("after click");
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Modal());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->txtName.Text(), "张三");
  // The showing ends after the handler that set the result returns.
  EXPECT_EQ(events, (std::vector<std::string>{"show", "activate", "handler", "after click", "close"}));
  EXPECT_EQ(ui.ModalShowings(), std::vector<std::string>{"frmDialog"});
  EXPECT_NE(form->Handle(), 0u);
}

TEST_F(UiForm, CloseEndsAModalShowingWithCancelAndAShowingWithoutHandlerEndsAtOnce) {
  auto form = CreateForm<TDialog>();
  // The exit button has no modal result of its own; it is Close that turns the end of the showing
  // into mrCancel.
  ui.OnModal("frmDialog", [&](TForm& f) { ui.Click(static_cast<TDialog&>(f).btnExit); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // A test that forgets its handler thus gets a cancelled dialog instead of a hang, and the
  // showing is still recorded.
  ui.RemoveModalHandler("frmDialog");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(ui.ModalShowings().size(), 2u);
}

TEST_F(UiForm, NestedModalShowingsRunInsideEachOther) {
  auto outer = CreateForm<TDialog>("frmOuter");
  auto inner = CreateForm<TDialog>("frmInner");
  TModalResult innerResult = mrNone;
  // btnOk already carries mrOk when this handler runs. The inner showing must end on its own
  // result and leave the outer one's alone, so the two results below differ.
  outer->btnOk.OnClick = [&](TComponent&) {
    // As the login dialog does: hidden, result set, then the next form modally.
    EXPECT_EQ(Application().TopModalForm(), outer.get());
    innerResult = inner->ShowModal();
    EXPECT_EQ(Application().TopModalForm(), outer.get());
  };
  ui.OnModal("frmOuter", [&](TForm& f) { ui.Click(static_cast<TDialog&>(f).btnOk); });
  ui.OnModal("frmInner", [&](TForm& f) {
    EXPECT_EQ(Application().TopModalForm(), &f);
    // A result set from code ends a showing just as a button does.
    f.SetModalResult(mrYes);
  });
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(innerResult, mrYes);
  EXPECT_EQ(ui.ModalShowings(), (std::vector<std::string>{"frmOuter", "frmInner"}));
  EXPECT_EQ(Application().TopModalForm(), nullptr);
}

TEST_F(UiForm, CloseActionNoneOrARefusedQueryKeepsTheFormOpen) {
  auto form = CreateForm<TDialog>();
  int queries = 0;
  // Refuses the first query and allows the later ones.
  form->OnCloseQuery = [&](TComponent&, bool& canClose) { canClose = ++queries > 1; };
  ui.OnModal("frmDialog", [&](TForm& f) {
    // A refusal resets the result to mrNone, so it has to be set again. The second query comes
    // when the handler returns and ends the showing, which makes two in all.
    f.SetModalResult(mrOk);
    EXPECT_FALSE(f.CheckModalEnd());  // refused: the showing goes on
    EXPECT_EQ(f.ModalResult(), mrNone);
    f.SetModalResult(mrOk);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
}

TEST_F(UiForm, ErrorsInHandlersReachTheTestAndTheFormRecovers) {
  auto form = CreateForm<TDialog>();
  form->btnOk.OnClick = [](TComponent&) { throw std::runtime_error("boom"); };
  ui.OnModal("frmDialog", [&](TForm& f) { ui.Click(static_cast<TDialog&>(f).btnOk); });
  // The error passes through Click and ShowModal to the test. On its way the form must leave the
  // modal state and the stack of modal forms, or later showings would find it still on top.
  EXPECT_THROW(form->ShowModal(), std::runtime_error);
  EXPECT_FALSE(form->Modal());
  EXPECT_EQ(Application().TopModalForm(), nullptr);
}

TEST_F(UiForm, ScreenCentredFormsArePlacedBeforeShowing) {
  auto form = CreateForm<TDialog>();
  form->SetBounds(0, 0, 400, 300);
  form->SetPosition(TFormPosition::ScreenCenter);
  // Set before the showing, since the place is worked out then: (1000 - 400) / 2 is 300 and (800 -
  // 300) / 2 is 250. Without a handler ShowModal returns at once.
  ui.SetScreenSize({1000, 800});
  form->ShowModal();
  EXPECT_EQ(form->BoundsRect(), (TRect{300, 250, 700, 550}));
}

TEST_F(UiForm, SentMessagesArriveAtOnceWithTheirText) {
  auto form = CreateForm<TDialog>();
  std::vector<TMessage> got;
  // 0x7E9 is 2025, the number that transfer_log_test.cpp expects for WM_TRANSFER_LOG.
  form->SetMessageHandler(0x7E9, [&](const TMessage& m) { got.push_back(m); });
  EXPECT_TRUE(form->SendText(0x7E9, "连接成功", 1));
  EXPECT_TRUE(form->SendText(0x7E9, "", 0));
  // The return value tells whether the form has a handler for that number.
  EXPECT_FALSE(form->SendText(0x7EA, "nobody listens", 0));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Text, "连接成功");
  // WParam only says whether there is a text; the text itself is in the message's Text, and the
  // caller's number is in LParam.
  EXPECT_EQ(got[0].WParam, 1);
  EXPECT_EQ(got[0].LParam, 1);
  EXPECT_EQ(got[1].WParam, 0);  // an empty text travels as "no text"
}

TEST_F(UiForm, PostedMessagesWaitForTheInterfaceThreadAndKeepTheirOrder) {
  auto form = CreateForm<TDialog>();
  // Needs no lock: handlers run only in ProcessPosted, on the test's own thread. The counter of
  // the waker is atomic because that one runs on the posting thread.
  std::vector<std::intptr_t> got;
  form->SetMessageHandler(1324, [&](const TMessage& m) { got.push_back(m.LParam); });
  std::atomic<int> wakes{0};
  form->PostQueue()->SetWaker([&] { ++wakes; });
  std::thread worker([&] {
    for (int i = 1; i <= 100; ++i) form->PostSink().Post(1324, 0, i);
  });
  // Joined before any check, so all hundred posts are in the queue by then.
  worker.join();
  EXPECT_TRUE(got.empty());  // nothing is delivered on the posting thread
  // The waker is called for each post, not just when the queue was empty before.
  EXPECT_EQ(wakes.load(), 100);
  EXPECT_EQ(ui.ProcessPosted(), 100u);
  ASSERT_EQ(got.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i + 1);
}

TEST_F(UiForm, APostAfterTheFormHasGoneIsDropped) {
  auto form = CreateForm<TDialog>();
  // Holding the queue keeps it alive beyond its form, as a worker thread might do. A late post
  // then finds a valid but closed queue and is dropped.
  const auto queue = form->PostQueue();
  form.reset();
  queue->Post(1124, 0, 0);
  EXPECT_EQ(queue->Size(), 0u);
  EXPECT_EQ(ui.ProcessPosted(), 0u);
}

TEST_F(UiForm, AnAdoptedFormClosedWithFreeIsReleasedWhenIdle) {
  // The application now owns the form, and the test keeps only a reference.
  auto& picker = Application().AdoptForm(CreateForm<TDialog>("frmBankList"));
  picker.OnClose = [](TComponent&, TCloseAction& action) { action = TCloseAction::Free; };
  picker.ShowForm();
  EXPECT_TRUE(picker.Visible());
  // Close only hides the form and marks it for release, so a handler of the form that calls Close
  // does not lose the object under its feet.
  picker.Close();
  EXPECT_FALSE(picker.Visible());
  ASSERT_TRUE(Application().Owns(picker));
  // The form is destroyed here. The reference is dead from now on, so the check goes by name.
  ui.ProcessPosted();
  const auto& forms = Application().Forms();
  EXPECT_TRUE(std::none_of(forms.begin(), forms.end(), [](TForm* f) { return f->Name() == "frmBankList"; }));
}

TEST_F(UiForm, MessageBoxesAreAnsweredInOrderAndRecorded) {
  auto form = CreateForm<TDialog>();
  // A queued answer is used up by the first box, before the responder is asked. With neither of
  // them the box is answered with Ok, as the third call shows.
  ui.QueueAnswer(id::No);
  ui.SetMessageBoxResponder(
      [](const THeadlessBackend::TMessageBoxCall& call) { return call.Text == "继续?" ? id::Yes : id::Ok; });
  auto& services = Application().Services();
  EXPECT_EQ(services.ShowMessageDialog(form.get(), "确定要删除吗?", "系统提示", 0x44), id::No);
  EXPECT_EQ(services.ShowMessageDialog(form.get(), "继续?", "系统提示", 0x44), id::Yes);
  ui.SetMessageBoxResponder(nullptr);
  EXPECT_EQ(services.ShowMessageDialog(nullptr, "完成", "系统提示", 0x40), id::Ok);
  ASSERT_EQ(ui.MessageBoxes().size(), 3u);
  EXPECT_EQ(ui.MessageBoxes()[0].Owner, "frmDialog");
  EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x44u);
  EXPECT_EQ(ui.MessageBoxes()[2].Owner, "");
  // On Windows 0x04 asks for the buttons Yes and No and 0x40 for the information sign, so 0x44
  // gives two buttons.
  EXPECT_EQ(MessageBoxButtons(0x44), (std::vector<int>{id::Yes, id::No}));
}

TEST_F(UiForm, TheBackendHearsOfChangesOnlyOnceTheFormIsRealised) {
  auto form = CreateForm<TDialog>();
  form->txtName.SetText("before");
  // Before it is realised a form has no native controls to update, so the change stays in the
  // model.
  EXPECT_TRUE(ui.Changes().empty());
  ui.OnModal("frmDialog", [&](TForm&) {
    ui.ClearChanges();  // what the showing itself reported
    form->txtName.SetText("during");
    form->btnOk.SetEnabled(false);
    auto& late = form->Make<TEdit>(*form, "txtLate");
    EXPECT_NE(late.NativeHandle(), 0u);  // a control made on a realised form is created at once
    // Plays the user's typing in the native edit. Reporting it back to the backend would write the
    // same text into the control again.
    ui.SetText(form->txtName, "typed");  // native changes are not echoed back
  });
  form->ShowModal();
  // Only the two changes made from code count. Making txtLate is a creation and not a change.
  ASSERT_EQ(ui.Changes().size(), 2u);
  EXPECT_EQ(ui.Changes()[0].Control, "frmDialog.txtName");
  EXPECT_EQ(ui.Changes()[0].What, TProp::Text);
  EXPECT_EQ(ui.Changes()[1].What, TProp::Enabled);
  EXPECT_EQ(form->txtName.Text(), "typed");
}

TEST_F(UiForm, DestroyingAComponentTakesItsChildrenAndTheFocus) {
  auto form = CreateForm<TDialog>();
  auto& panel = form->Make<TPanel>(*form, "panExtra");
  auto& inner = form->Make<TEdit>(panel, "txtInner");
  // The focus must be inside the panel first, or the check for a null active control would prove
  // nothing.
  ASSERT_TRUE(inner.SetFocus());
  form->DestroyComponent(panel);
  EXPECT_EQ(form->FindComponent("txtInner"), nullptr);
  EXPECT_EQ(form->FindComponent("panExtra"), nullptr);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // The three controls made by TDialog are left.
  EXPECT_EQ(form->Controls().size(), 3u);
}

// Each recorded call keeps the tools as they were at that moment, so the later changes of brush
// and pen do not alter it. The centred text measures 24 x 12: (40 - 24) / 2 is 8, which starts it
// at 18, and (19 - 12) / 2 rounds down to 3.
TEST_F(UiForm, PaintedControlsDrawOnTheRecordingCanvas) {
  auto form = CreateForm<TDialog>();
  auto& strip = form->Make<TPaintedControl>(*form, "RTBIOKind");
  strip.SetBounds(0, 0, 193, 19);
  TFont font;
  font.Name = "宋体";
  font.Height = -12;
  strip.SetFont(font);
  strip.OnPaint = [](TPaintedControl& self, TCanvas& canvas) {
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(self.ClientRect());
    canvas.Pen.Color = clRed;
    canvas.MoveTo(0, 0);
    canvas.LineTo(self.Width(), 0);
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Font.Color = clRed;
    canvas.TextRect({10, 0, 50, 19}, "入金", tf::Center | tf::VCenter | tf::SingleLine);
  };
  const TRecordingCanvas canvas = ui.Paint(strip);
  // Three calls for four drawing steps: MoveTo only sets the start of the line that LineTo
  // records.
  ASSERT_EQ(canvas.Calls().size(), 3u);
  EXPECT_EQ(canvas.Calls()[0].Op, TCanvasOp::FillRect);
  EXPECT_EQ(canvas.Calls()[0].Rect, (TRect{0, 0, 193, 19}));
  EXPECT_EQ(canvas.Calls()[0].Brush.Color, clBtnFace);
  EXPECT_EQ(canvas.Calls()[1].Points, (std::vector<TPoint>{{0, 0}, {193, 0}}));
  EXPECT_EQ(canvas.Calls()[1].Pen.Color, clRed);
  EXPECT_EQ(canvas.Texts(), std::vector<std::string>{"入金"});
  EXPECT_EQ(canvas.Calls()[2].Font.Name, "宋体");  // the canvas starts with the control's font
  // Two characters of 12 pixels centred in 40 x 19.
  EXPECT_EQ(
      LayoutTextRect({10, 0, 50, 19}, strip.MeasureText("入金"), tf::Center | tf::VCenter | tf::SingleLine),
      (TRect{18, 3, 42, 15}));
  strip.Invalidate();
  // The strip belongs to a form never shown, and its repaint request is counted all the same.
  EXPECT_EQ(ui.InvalidateCount(strip), 1);
}

// A form never shown is not reported when it goes; the repaint requests of its controls
// must not be looked at when a shown form goes later (AddressSanitizer catches the read).
TEST_F(UiForm, RepaintsOfAFormNeverShownDoNotOutliveIt) {
  auto shown = CreateForm<TDialog>("frmShown");
  auto& shownStrip = shown->Make<TPaintedControl>(*shown, "RTBShown");
  shown->ShowForm();
  {
    auto hidden = CreateForm<TDialog>("frmHidden");
    // Leaves a repaint request behind for a control that dies at the end of this block.
    hidden->Make<TPaintedControl>(*hidden, "RTBHidden").Invalidate();
  }
  shownStrip.Invalidate();
  EXPECT_EQ(ui.InvalidateCount(shownStrip), 1);
  // Reporting the end of a shown form is the moment when a leftover request would be read.
  shown.reset();
}

}  // namespace
}  // namespace vantrel
