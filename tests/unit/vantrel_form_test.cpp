// The funds form driven headless with the sample Bank.ini against the middleware
// simulator in-process: the layout, the start-up steps and what an error skips, the
// account set-up and permissions for one, two and no accounts, flags kept between
// openings, the password and amount inputs, the notifications and the log page.

#include "forms/vantrel_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/bank_list.h"
#include "forms/vantrel_layout.h"
#include "protocol/requests_session.h"
#include "test_support.h"
#include "ui/headless.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"
#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

TEST_F(VantrelForm, EveryTableRowIsAControlOnItsParentWithItsCaptionAndBounds) {
  auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
  for (const TControlRow& row : VantrelControlRows()) {
    SCOPED_TRACE(std::string(row.Name));
    auto* control = form->Find<TControl>(row.Name);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->Parent(), nullptr);
    EXPECT_EQ(control->Parent()->Name(), row.Parent);
  }
  // A few rows as laid out (before any Bank.ini caption).
  EXPECT_EQ(form->txtBankNo1.BoundsRect(), RectOfSize(300, 10, 170, 20));
  EXPECT_TRUE(form->txtBankNo1.ButtonVisible());
  EXPECT_TRUE(form->txtBankNo1.ReadOnly());
  EXPECT_EQ(form->lblMTPass2.Caption(), "(新密码只能输入%d位以内数字)");
  EXPECT_EQ(form->btn_UnionPayIn.Caption(), "银联出入金");
  for (TEdit* edit : {&form->txtMoneyPass1, &form->txtBankPass1, &form->txtOldPass, &form->txtMoneyPass3,
                      &form->txtBankPass3, &form->txtMoneyPass5, &form->txtBankPass5, &form->txtMoneyPass6,
                      &form->txtBankPass6, &form->txtMoneyPass7, &form->txtMoneyPass8, &form->txtNewPass1,
                      &form->txtNewPass2}) {
    EXPECT_EQ(edit->PasswordChar(), U'*') << edit->Name();
    EXPECT_TRUE(edit->PasteRefused()) << edit->Name();
    EXPECT_TRUE(edit->ImeDisabled()) << edit->Name();
  }
  EXPECT_FALSE(form->txtMemo1.PasteRefused());
  EXPECT_EQ(&form->txtBankPass6.OwnerForm(), form.get());
  EXPECT_EQ(form->txtBankPass6.Parent(), &form->PanBankPwdMask6);
  EXPECT_FALSE(form->PanBankPwdMask1.Visible());
  EXPECT_FALSE(form->txtBankID8.Visible());
  EXPECT_FALSE(form->txtMonMB1.Enabled());
  EXPECT_EQ(form->txtMoney8.MaxLength(), 10);
  EXPECT_EQ(form->txtIO8.Values(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(form->txtIO8.ItemIndex(), 0);
  EXPECT_EQ(form->btnMove4.Tag(), 3);
  // The scroll buttons at the right end of the status strip read |< < > >|.
  EXPECT_EQ(form->btnMove4.Left() + form->btnMove4.Width(), form->PanStatu.AlignArea().Right);
  for (const auto& [a, b] :
       {std::pair{&form->btnMove1, &form->btnMove2}, std::pair{&form->btnMove2, &form->btnMove3},
        std::pair{&form->btnMove3, &form->btnMove4}}) {
    EXPECT_EQ(a->Left() + a->Width(), b->Left()) << a->Caption() << " " << b->Caption();
  }
  EXPECT_EQ(form->PanelUp.Height(), 176);
  EXPECT_EQ(form->PageControl.TabPosition(), TTabPosition::Bottom);
  EXPECT_EQ(form->PanStatu.Height(), 19);
  EXPECT_EQ(form->RTBIOKind.Width(), 193);
  EXPECT_TRUE(form->PanTips.Font().Bold());
  // Combo boxes drop the wheel.
  form->txtIO1.SetItemIndex(1);
  ui.Wheel(form->txtIO1, 120);
  EXPECT_EQ(form->txtIO1.ItemIndex(), 1);

  // The nine pages in their order.
  std::vector<std::string> pages;
  for (TTabSheet* page : form->PageControl.Pages()) pages.push_back(page->Name() + ":" + page->Caption());
  EXPECT_EQ(pages, (std::vector<std::string>{
                       "TabSheet1:出入金", "TabSheet2:查询转账明细", "TabSheet3:修改资金密码",
                       "TabSheet4:查询银行监管余额", "TabSheet5:查银行资金余额", "TabSheet7:购汇结汇",
                       "TabSheet8:查询市场资金", "TabSheet9:入金登记申请", "TabSheet6:日志"}));
  EXPECT_EQ(form->TBItem1.Caption(), "查看出入金状态");
  EXPECT_FALSE(form->TBItem1.Enabled());
  // The base form's creation gave the strip the sample's captions.
  EXPECT_EQ(form->RTBIOKind.TabCaptions(), (std::vector<std::string>{"全部", "入金", "出金"}));
}

TEST_F(VantrelForm, OneAccountFillsTheInputsAndShowsThePagesItsBankAllows) {
  auto form = Open("A001", [&](TfrmVantrel& f) {
    EXPECT_EQ(f.txtTradeNo1.Text(), "A001");
    EXPECT_EQ(f.txtTradeNo8.Text(), "A001");
    EXPECT_EQ(f.txtBankNo1.Text(), "6222020012345678");
    // Page one shows the bank name with its number in brackets, page two the plain name. The
    // number is also held on its own in txtBankID1.
    EXPECT_EQ(f.txtBankName1.Text(), "华信银行(002)");
    EXPECT_EQ(f.txtBankID1.Text(), "002");
    EXPECT_EQ(f.txtBankName2.Text(), "华信银行");
    EXPECT_EQ(f.txtBankNo8.Text(), "6222020012345678");
    EXPECT_EQ(f.txtBankNo6.Text(), "");  // the exchange page is filled through the picker
    EXPECT_EQ(f.PageControl.ActivePage(), &f.TabSheet1);
    // Bank 002 allows everything; bank 999 purchase and settlement.
    EXPECT_EQ(TabsShown(f), std::vector<bool>(9, true));
    EXPECT_FALSE(f.btnHttp.Visible());  // BankType 0 (NetBank off)
    EXPECT_TRUE(f.btnOk1.Visible());
    EXPECT_TRUE(f.btnOk1.Enabled());
    EXPECT_FALSE(f.btn_UnionPayIn.Visible());  // UNIONPAYIN and UNIONPAYOUT are 1
    EXPECT_TRUE(f.txtIO1.Enabled());
    EXPECT_EQ(f.txtIO1.ItemIndex(), 1);  // DefaultIOType=1
    EXPECT_FALSE(f.PanBankPwdMask1.Visible());
    EXPECT_TRUE(f.txtMoneyPass1.Visible());
    EXPECT_TRUE(f.txtMoneyPass1.Enabled());
    // The details grid's own copy of TBItem1 is enabled by "90015"; the form's stays off.
    ASSERT_NE(f.MoreGridFormat, nullptr);
    // The copy is found by name in the grid's own popup menu. Starting from false makes a missing
    // item fail the test just as a disabled one would.
    bool copyEnabled = false;
    for (TMenuItem* item : f.MoreGridFormat->GridPopupMenu().Items())
      if (item->Name() == "TBItem1") copyEnabled = item->Enabled();
    EXPECT_TRUE(copyEnabled);
    EXPECT_FALSE(f.TBItem1.Enabled());
    // Settings, captions and lists of the sample.
    EXPECT_EQ(f.TabSheet1.Caption(), "银行转账");
    EXPECT_EQ(f.TabSheet9.Caption(), "入金登记申请");
    EXPECT_EQ(f.lblMoney8.Caption(), "申请金额");
    EXPECT_EQ(f.btnOk8.Caption(), "提交申请");
    EXPECT_EQ(f.lblMTPass1.Caption(), "(密码最大只能输入6位)");
    EXPECT_EQ(f.lblMTPass2.Caption(), "(新密码只能输入6位以内数字)");
    EXPECT_EQ(f.txtMoneyPass1.MaxLength(), 6);
    // The old password may be longer than the limit of 6 for the other input, so a trader with a
    // longer password can still type it in order to change it.
    EXPECT_EQ(f.txtOldPass.MaxLength(), 10);
    EXPECT_EQ(f.txtRate6.Items(), (std::vector<std::string>{"0.购汇", "1.结汇"}));
    EXPECT_EQ(f.btnOk6.Caption(), "0.购汇");
    EXPECT_EQ(f.txtMonMB3.Items(), f.txtMonMB1.Items());
    EXPECT_TRUE(state_.Forms.Settings.AutoQueryFlag);
    EXPECT_EQ(f.RTBIOKind.TabIndex(), 0);
    // The grids are dressed under the node head "Money" and carry their code lists.
    EXPECT_EQ(f.MoreGridFormat->NodeName(), "MoneyDBMoreGrid");
    EXPECT_EQ(f.MarketGridFormat->NodeName(), "MoneyDBMarketGrid");
    // The column is looked up by field name, not by position. Its code list and its display list
    // must have the same length, since a code without a text, or a text without a code, could not
    // be paired.
    bool found = false;
    for (int i = 0; i < f.DBMoreGrid.ColumnCount(); ++i) {
      const TGridColumn& column = f.DBMoreGrid.Column(i);
      if (column.FieldName != "CardIDType") continue;
      found = true;
      EXPECT_FALSE(column.KeyList.empty());
      EXPECT_EQ(column.KeyList.size(), column.PickList.size());
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(ui.MessageBoxes().empty());
  });
  // Open returns after the modal showing has ended, so the form object is still valid here but
  // these members are null. Code that needs the queries or grid formats must run inside the
  // callback.
  EXPECT_EQ(form->QuerySysParam, nullptr);  // freed by FormClose
  EXPECT_EQ(form->MoreGridFormat, nullptr);
  // The chosen bank and the permission flags live in the shared library state, not in the form, so
  // they outlast the closing and are what the next opening starts from.
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "002");
  EXPECT_TRUE(state_.Forms.Permissions.UnionPayIn == false && state_.Forms.Permissions.StateQuery);
}

// Closing the funds form leaves no password behind: neither the session's funds password
// nor one typed into a password input (which holds it masked, not encrypted).
TEST_F(VantrelForm, ClosingTheFormClearsTheSessionPasswordAndEveryPasswordInput) {
  std::vector<TEdit*> inputs;
  auto form = Open("A001", [&](TfrmVantrel& f) {
    for (const TControlRow& row : VantrelControlRows())
      if (row.Flags & rfPassword) inputs.push_back(f.Find<TEdit>(row.Name));
    // Typed on the first page as a trader types it; pasted into every other input.
    ASSERT_TRUE(ui.Focus(f.txtMoneyPass1));
    ui.TypeText(f, "123456");
    for (TEdit* input : inputs)
      if (input->Text().empty()) ui.SetText(*input, "654321");
    EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "123456");
    ui.CloseByUser(f);
  });
  EXPECT_EQ(form->ModalResult(), mrCancel);
  EXPECT_EQ(state_.Forms.CurrentBank.MoneyPass, "");
  ASSERT_FALSE(inputs.empty());
  for (const TEdit* input : inputs) EXPECT_EQ(input->Text(), "") << input->Name();
}

TEST_F(VantrelForm, TwoAccountsLeaveTheInputsEmptyAndEvaluateOnlyTheTransferFlags) {
  // Values a first opening may have left: the two-account start-up never touches them.
  state_.Forms.Permissions.UnionPayOut = true;
  state_.Forms.Permissions.CustodyBalance = false;
  Open("A002", [&](TfrmVantrel& f) {
    EXPECT_EQ(f.txtBankNo1.Text(), "");
    EXPECT_EQ(f.txtBankName1.Text(), "");
    EXPECT_EQ(f.txtBankNo8.Text(), "");
    // These pages stay visible although CustodyBalance is false. With a single account the flags
    // decide which of them are shown; with two, no account has been chosen yet.
    EXPECT_TRUE(f.TabSheet4.TabVisible());
    EXPECT_TRUE(f.TabSheet5.TabVisible());
    EXPECT_TRUE(f.TabSheet8.TabVisible());
    EXPECT_TRUE(f.TabSheet9.TabVisible());
    EXPECT_EQ(f.PageControl.ActivePage(), &f.TabSheet1);
  });
  // The first account (003) was read and its transfer flags evaluated.
  EXPECT_EQ(state_.Forms.CurrentBank.BankID, "003");
  EXPECT_TRUE(state_.Forms.Permissions.TransferIn);
  EXPECT_TRUE(state_.Forms.Permissions.TransferOut);
  EXPECT_TRUE(state_.Forms.Permissions.IfRate);
  EXPECT_TRUE(state_.Forms.Permissions.UnionPayOut);
  EXPECT_FALSE(state_.Forms.Permissions.CustodyBalance);
  // The filter stays on the session's accounts.
  EXPECT_EQ(state_.Session.SessionDataSet.RecordCount(), 2);
}

TEST_F(VantrelForm, NoAccountLeavesThePasswordPageActive) {
  Open("A003", [&](TfrmVantrel& f) {
    EXPECT_EQ(f.PageControl.ActivePage(), &f.TabSheet3);
    // True at 2, 5 and 8: password change, exchange and log. The exchange page depends on the
    // parameters of bank 999 and not on the trader owning an account, so it is shown even here.
    EXPECT_EQ(TabsShown(f), (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
    EXPECT_TRUE(f.DBMoreGrid.Visible());
  });
}

TEST_F(VantrelForm, FlagsAreKeptBetweenTwoOpenings) {
  // Both openings work on the same state_ and the same simulator, because LogIn starts one only
  // when none exists. A flag can therefore carry over from the first form to the second.
  Open("A001", [](TfrmVantrel&) {});
  EXPECT_TRUE(state_.Forms.Permissions.MarketFunds);
  // A002 has two accounts: its start-up evaluates only the transfer flags and leaves
  // "90011" as the first opening set it.
  Open("A002", [](TfrmVantrel&) {});
  EXPECT_TRUE(state_.Forms.Permissions.MarketFunds);
}

TEST_F(VantrelForm, OnlyTransferInAllowedDisablesTheListOnTransferIn) {
  Open("B007", [&](TfrmVantrel& f) {
    // Bank 007 has 50005=0 and 50006=1, and 0 allows while 1 denies, so transfer in is the only
    // direction left. The sample's DefaultIOType=1 would select index 1 anyway; it is the disabled
    // list that proves the restriction.
    EXPECT_FALSE(f.txtIO1.Enabled());
    EXPECT_EQ(f.txtIO1.ItemIndex(), 1);
    EXPECT_TRUE(f.btnOk1.Enabled());
    // No rows of bank 007 for the other parameters: nothing allowed there.
    EXPECT_FALSE(f.TabSheet4.TabVisible());
    EXPECT_FALSE(f.TabSheet9.TabVisible());
  });
}

TEST_F(VantrelForm, PasswordListsSwitchTheBankPasswordPanels) {
  Open("B005", [&](TfrmVantrel& f) {
    // Bank 005: PASSWORD=50006,50015,50017.
    ui.SelectItem(f.txtIO1, 0);
    // 50006 is the transfer out, and it is in the bank's password list, so direction 0 asks for
    // the bank password and hides the funds password. Direction 1 is not in the list and swaps
    // them back.
    EXPECT_TRUE(f.PanBankPwdMask1.Visible());
    EXPECT_FALSE(f.txtMoneyPass1.Visible());
    EXPECT_FALSE(f.RzLabel59.Visible());
    EXPECT_FALSE(f.lblBankPassFlag30.Visible());
    ui.SelectItem(f.txtIO1, 1);
    EXPECT_FALSE(f.PanBankPwdMask1.Visible());
    EXPECT_TRUE(f.txtMoneyPass1.Visible());
    // The panels of the two balance pages come from the same list but do not follow the direction:
    // they are up while page one is set to transfer in and has its own panel hidden.
    EXPECT_TRUE(f.PanBankPwdMask4.Visible());
    EXPECT_FALSE(f.txtMoneyPass3.Visible());
    EXPECT_FALSE(f.RzLabel18.Visible());
    EXPECT_TRUE(f.PanBankPwdMask5.Visible());
    EXPECT_FALSE(f.lblBankPassFlag01.Visible());
    EXPECT_FALSE(f.PanBankPwdMask6.Visible());
    EXPECT_TRUE(f.txtMoneyPass6.Visible());
    // "UNIONPAYIN"=1 for 005, "UNIONPAYOUT"=1: the button follows the direction.
    EXPECT_FALSE(f.btn_UnionPayIn.Visible());
    // The caption is kept in step with the direction even while the button is hidden, so it is
    // already right if the button appears later.
    EXPECT_EQ(f.btn_UnionPayIn.Caption(), "银联入金");
  });
}

TEST_F(VantrelForm, OnlineBankKindsDecideTheTransferButtons) {
  // With NetBank=0 the form treats an account as BankType 0, whatever the middleware reports. It
  // has to be on before the form opens for the types 3 and 2 of the two traders to count.
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "NetBank=0", "NetBank=1"); });
  Open("B003", [&](TfrmVantrel& f) {
    EXPECT_EQ(state_.Forms.CurrentBank.BankType, 3);
    EXPECT_FALSE(f.btnOk1.Visible());
    EXPECT_TRUE(f.btnHttp.Visible());
    EXPECT_TRUE(f.btnHttp.Enabled());
    EXPECT_FALSE(f.txtMoneyPass1.Enabled());
  });
  // Type 2 splits the directions: a transfer out goes through the online bank button and a
  // transfer in through the ordinary one. Type 3 above leaves only the online bank button.
  Open("B002", [&](TfrmVantrel& f) {
    ui.SelectItem(f.txtIO1, 0);
    EXPECT_FALSE(f.btnOk1.Enabled());
    EXPECT_TRUE(f.btnHttp.Enabled());
    ui.SelectItem(f.txtIO1, 1);
    EXPECT_TRUE(f.btnOk1.Enabled());
    EXPECT_FALSE(f.btnHttp.Enabled());
  });
}

TEST_F(VantrelForm, TheExchangePageNeedsPurchaseOrSettlementForBank999) {
  // The simulator has to be started before Open, since LogIn would otherwise start one with the
  // unedited scenario. A001 has no exchange account, so the hidden page can only come from the two
  // parameters now denying both kinds.
  StartSimulator(
      [](std::string t) { return Replaced(std::move(t), "90008=0\n90009=0", "90008=1\n90009=1"); });
  Open("A001", [&](TfrmVantrel& f) { EXPECT_FALSE(f.TabSheet7.TabVisible()); });
}

TEST_F(VantrelForm, AFailedSystemParameterQueryKeepsTheFlags) {
  LogIn("A001");
  // Stopping after the login leaves the accounts in the session but makes the parameter query of
  // the start-up fail. The account inputs can still be filled, while the flags cannot be
  // refreshed.
  sim_->Stop();
  // The two flags get opposite values so that the pages mirror them: TabSheet4 is shown for true
  // and TabSheet8 hidden for false. A reset to one common default would break one of the two
  // checks.
  state_.Forms.Permissions.CustodyBalance = true;
  state_.Forms.Permissions.MarketFunds = false;
  auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
  form->SetTradeNo("A001");
  ui.OnModal("frmVantrel", [&](TForm&) {
    EXPECT_EQ(form->txtBankNo1.Text(), "6222020012345678");
    EXPECT_TRUE(form->TabSheet4.TabVisible());
    EXPECT_FALSE(form->TabSheet8.TabVisible());
    EXPECT_FALSE(form->PanBankPwdMask4.Visible());
  });
  form->ShowModal();
  // The query's notifications are off: nothing is shown.
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(VantrelForm, WithoutBankIniTheListsAreEmptyAndTheStartUpRunsOn) {
  // The fixture's constructor has already written the file, so it must be removed before the form
  // is created. The account number still appears because it comes from the login's data set.
  RemoveFile(home_.Path() + "Bank.ini");
  Open("A001", [&](TfrmVantrel& f) {
    EXPECT_TRUE(f.txtIO1.Items().empty());
    EXPECT_TRUE(f.txtRate6.Items().empty());
    EXPECT_EQ(f.txtBankNo1.Text(), "6222020012345678");
    // These are the built-in defaults: at most 6 characters, digits only, no automatic query. The
    // last one differs from the sample's AutoQueryFlag=1, which shows that nothing of the sample
    // was read.
    EXPECT_EQ(f.lblMTPass1.Caption(), "(密码最大只能输入6位)");
    EXPECT_TRUE(state_.Forms.Settings.PassOnlyNumber);
    EXPECT_FALSE(state_.Forms.Settings.AutoQueryFlag);
  });
  EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(VantrelForm, AGridSectionWithoutACodeColumnEndsTheStartUpWithAMessage) {
  WriteSampleIni(
      [](std::string t) { return Replaced(std::move(t), "CardIDType=证件类型", "CardKind=证件类型"); });
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].Text.find("CardIDType"), std::string::npos);
    EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    // Skipped: the lists, the account set-up.
    EXPECT_EQ(f.txtIO1.Items(), (std::vector<std::string>{"0.出金", "1.入金"}));
    // The list has its entries but no choice, because the step that applies DefaultIOType comes
    // after the one that failed.
    EXPECT_EQ(f.txtIO1.ItemIndex(), -1);
    EXPECT_EQ(f.txtBankNo1.Text(), "");
  });
  // A missing log file is read as empty text, so it fails at the search below instead of throwing.
  // The log is stored in GBK and must be converted before it is compared.
  const std::string log = GbkToUtf8(ReadWholeFile(LogPath() + FormatYmd(NowLocal()) + ".log").value_or(""));
  EXPECT_NE(log.find("uVantrel ->  FormShow -> "), std::string::npos);
}

TEST_F(VantrelForm, PasswordFilterMasksAcceptedCharactersOnly) {
  // The mask keeps every digit and ASCII letter printable and off the space.
  for (char c : std::string("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
    // The bounds matter because the input's text is trimmed before it is unmasked. A password
    // character masked to a space or a control character could be cut off at either end and lost
    // without notice.
    const char masked = static_cast<char>(c ^ TfrmVantrel::PasswordMask);
    EXPECT_GT(masked, ' ') << c;
    EXPECT_LT(masked, 0x7F) << c;
    EXPECT_NE(masked, c);
  }
  struct TCase {
    bool OnlyNumber;
    const char* Input;
    const char* Typed;
    const char* Expected;
  };
  // The setting governs the funds password and the old password only. The new password inputs take
  // digits even with PassOnlyNumber=0, so "a1b2" leaves "12" there, while txtOldPass keeps "x12"
  // whole.
  const TCase cases[] = {
      {true, "txtMoneyPass1", "a5b", "5"},  {false, "txtMoneyPass1", "a5B-", "a5B"},
      {true, "txtOldPass", "x12", "12"},    {false, "txtOldPass", "x12", "x12"},
      {false, "txtNewPass1", "a1b2", "12"}, {false, "txtNewPass2", "Z9", "9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Input) + " " + c.Typed);
    // Each case starts again from the untouched sample file, so edits do not pile up, and the form
    // is opened anew to read the changed setting.
    WriteSampleIni([&](std::string t) {
      return Replaced(std::move(t), "PassOnlyNumber=1",
                      c.OnlyNumber ? "PassOnlyNumber=1" : "PassOnlyNumber=0");
    });
    Open("A001", [&](TfrmVantrel& f) {
      auto& edit = *f.Find<TEdit>(c.Input);
      // The page must be active before its input can take the focus. The cast holds only for
      // inputs placed directly on a tab sheet; one inside a panel, such as txtBankPass6, has the
      // panel as its parent.
      f.PageControl.SetActivePage(static_cast<TTabSheet*>(edit.Parent()));
      ASSERT_TRUE(ui.Focus(edit));
      ui.TypeText(f, c.Typed);
      EXPECT_NE(edit.Text(), c.Expected);
      EXPECT_EQ(TfrmVantrel::UnmaskPassword(Trim(edit.Text())), c.Expected);
    });
  }
}

// Every digit of an amount up to hundreds of billions shows inside the panel, and the
// panel inside its page: a clipped panel showed 100.00 as "10".
TEST_F(VantrelForm, TheMoneyPanelShowsEveryDigitColumnInsideThePage) {
  Open("A001", [&](TfrmVantrel& f) {
    TQxMoneyPanel& panel = f.QxMoneyPanel;
    ASSERT_EQ(panel.LineNum(), 14);
    EXPECT_EQ(panel.TitleStr().at(4), "亿");
    EXPECT_EQ(panel.TitleStr().back(), "分");
    const TControl& sheet = *panel.Parent();
    // The panel's right edge is measured in the page and the last digit's in the panel. Both
    // checks are needed, since a digit may fit its panel while the panel runs off the page.
    EXPECT_LE(panel.Left() + panel.Width(), sheet.ClientWidth());
    EXPECT_LE(panel.DigitRect(panel.LineNum() - 1).Right, panel.Width());
    ASSERT_TRUE(ui.Focus(f.txtMoney1));
    ui.TypeText(f, "100");
    const std::vector<std::string> columns = panel.ColumnTexts();
    // 100 yuan are 100.00, so the digits 1, 0, 0, 0, 0 fill the last five columns down to the fen.
    // The sixth from the right must be a blank and not a leading zero.
    const std::vector<std::string> last(columns.end() - 6, columns.end());
    EXPECT_EQ(last, (std::vector<std::string>{" ", "1", "0", "0", "0", "0"}));
  });
}

TEST_F(VantrelForm, AmountInputsKeepTwoDecimalsAndShowOnTheMoneyPanel) {
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_TRUE(ui.Focus(f.txtMoney1));
    ui.TypeText(f, "12.34");
    // The money value counts ten-thousandths of a yuan, so 12.34 becomes 123400.
    EXPECT_EQ(f.QxMoneyPanel.Money().Value, 123400);
    // Both characters are refused: the 5 would be a third decimal and the point a second one.
    ui.TypeText(f, "5.");
    EXPECT_EQ(f.txtMoney1.Text(), "12.34");
    // Backspace passes the filter (the edit then deletes).
    char32_t back = 8;
    f.txtMoney1KeyPress(f.txtMoney1, back);
    EXPECT_EQ(back, 8u);
    f.txtMoney1.SetText("12.3");
    // The caret goes behind the single decimal of "12.3", where one more digit is allowed. At
    // position 0 below, a digit is accepted although both decimals are taken, so the filter looks
    // at where the character lands and not only at how many decimals exist.
    f.txtMoney1.SetSelection(4, 0);
    ui.TypeText(f, "9");
    EXPECT_EQ(f.txtMoney1.Text(), "12.39");
    f.txtMoney1.SetSelection(0, 0);
    ui.TypeText(f, "7");
    EXPECT_EQ(f.txtMoney1.Text(), "712.39");
    // Entering: 0 empties the input, a positive amount is selected whole.
    ASSERT_TRUE(ui.Focus(f.txtMemo1));
    f.txtMoney1.SetText("0");
    // The focus was moved to the memo first because the entry handling runs only when the input
    // gains the focus. Without that step "0" would stay in place.
    f.txtMoney1.SetFocus();
    EXPECT_EQ(f.txtMoney1.Text(), "");
    EXPECT_EQ(f.QxMoneyPanel.Money().Value, 0);
    f.txtMemo1.SetFocus();
    f.txtMoney1.SetText("5.00");
    f.txtMoney1.SetFocus();
    // All four characters of "5.00" are selected, so the next key typed replaces the old amount
    // instead of adding to it.
    EXPECT_EQ(f.txtMoney1.SelLength(), 4);
    // Clearing the page empties the amount and puts the panel back to zero.
    ui.Click(f.btnClear1);
    EXPECT_EQ(f.txtMoney1.Text(), "");
    EXPECT_EQ(f.QxMoneyPanel.Money().Value, 0);
    EXPECT_EQ(f.ActiveControl(), &f.txtMoneyPass1);
  });
}

TEST_F(VantrelForm, KeysMoveThroughTheInputsAndF4OpensNoList) {
  Open("A001", [&](TfrmVantrel& f) {
    ASSERT_TRUE(ui.Focus(f.txtIO1));
    // F4 normally drops down the list of a combo box. The form takes the key away, and the index
    // shows that the choice is not touched either.
    ui.PressKey(f, vk::F4);
    EXPECT_FALSE(f.txtIO1.DroppedDown());
    EXPECT_EQ(f.txtIO1.ItemIndex(), 1);
    ui.PressKey(f, vk::Return);
    EXPECT_EQ(f.ActiveControl(), &f.txtMoney1);
    ui.PressKey(f, vk::Up);
    EXPECT_EQ(f.ActiveControl(), &f.txtIO1);
  });
}

TEST_F(VantrelForm, EachPageShowsItsGridAndTheStripOnlyWithTheDetails) {
  Open("A001", [&](TfrmVantrel& f) {
    // Pages 0, 1, 2 and 8 share the details grid; the others each have their own. A count of
    // exactly one visible grid together with the check on the expected one rules out a grid left
    // over from the previous page.
    const std::pair<int, TDBGrid*> cases[] = {
        {0, &f.DBMoreGrid},   {1, &f.DBMoreGrid},      {2, &f.DBMoreGrid},
        {3, &f.DBMoneyGrid},  {4, &f.DBCardMoneyGrid}, {5, &f.DBRateMoreGrid},
        {6, &f.DBMarketGrid}, {7, &f.DBInMoreGrid},    {8, &f.DBMoreGrid}};
    for (const auto& [page, grid] : cases) {
      SCOPED_TRACE(page);
      ui.SelectPage(f.PageControl, page);
      int shown = 0;
      for (TDBGrid* g : {&f.DBMoreGrid, &f.DBInMoreGrid, &f.DBMoneyGrid, &f.DBCardMoneyGrid,
                         &f.DBRateMoreGrid, &f.DBMarketGrid})
        shown += g->Visible() ? 1 : 0;
      EXPECT_EQ(shown, 1);
      EXPECT_TRUE(grid->Visible());
      EXPECT_EQ(f.RTBIOKind.Visible(), grid == &f.DBMoreGrid);
    }
  });
}

TEST_F(VantrelForm, NotificationsAndTheLengthWarning) {
  state_.Forms.CurrentBank.MoneyPass = "123456789";
  auto form = Open("A001", [&](TfrmVantrel& f) {
    ui.ClearMessageBoxes();
    // The text is trimmed first, so blanks alone raise no box and the padded message below appears
    // without its spaces.
    f.SendText(WM_TRANSFER_NOTIFY, "  ", 0);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    f.SendText(WM_TRANSFER_NOTIFY, " 交易成功 ", 2);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Text, "交易成功");
    EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    ui.ClearMessageBoxes();
    // The login within Open has put 123456 into MoneyPass, so the nine-character password is set
    // here, while the form is showing.
    state_.Forms.CurrentBank.MoneyPass = "123456789";
    // The warning belongs to activation and is not limited to once per form: two rounds give two
    // boxes.
    for (int i = 0; i < 2; ++i) {
      ui.Deactivate(f);
      ui.Activate(f);
    }
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_TRUE(AnyBoxContains("您的密码长度大于8位,请先修改您的资金密码!"));
    ui.ClearMessageBoxes();
    // The length is taken after trimming: ten characters with the blanks, eight without, which is
    // still within the limit.
    state_.Forms.CurrentBank.MoneyPass = " 12345678 ";
    ui.Deactivate(f);
    ui.Activate(f);
    EXPECT_TRUE(ui.MessageBoxes().empty());
  });
}

TEST_F(VantrelForm, LogBlocksTakeTheirLevelsColourAfterTheDaysLog) {
  // The day's file of the trader, as the requests write it (GBK, CR LF); it replaces
  // the blocks the login wrote there.
  LogIn("A001");
  TBankLogin probe(state_.Session);
  probe.Paras.CustTradeID = "A001";
  WriteFileAtomic(probe.LogFileName(), Utf8ToGbk("第一行\r\n第二行\r\n"));
  Open(
      "A001",
      [&](TfrmVantrel& f) {
        EXPECT_EQ(f.DayLogFileName(), probe.LogFileName());
        EXPECT_EQ(f.RichLogs.Lines(), (std::vector<std::string>{"第一行", "第二行"}));
        f.SendText(WM_TRANSFER_LOG, "红", 1);
        f.SendText(WM_TRANSFER_LOG, "仍红", 2);
        f.SendText(WM_TRANSFER_LOG, "黑", 0);
        f.SendText(WM_TRANSFER_LOG, "", 0);
        const auto& paragraphs = f.RichLogs.Paragraphs();
        ASSERT_EQ(paragraphs.size(), 6u);
        // Paragraphs 0 and 1 are the two lines of the file, so the sent blocks start at 2. Levels
        // 1 and 2 both give red and level 0 goes back to black.
        const auto colour = [&](std::size_t i) { return paragraphs[i].Runs.at(0).Attributes.value().Color; };
        EXPECT_EQ(colour(2), clRed);
        EXPECT_EQ(colour(3), clRed);
        EXPECT_EQ(colour(4), clBlack);
        EXPECT_TRUE(paragraphs[5].Runs.empty());
      },
      false);
}

TEST_F(VantrelForm, TheDaysLogIsNamedSafelyFromTheTraderNumber) {
  auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
  form->SetTradeNo(" ..\\..\\x:y ");
  TBankLogin probe(state_.Session);
  probe.Paras.CustTradeID = " ..\\..\\x:y ";
  // The form and the requests build the name separately and must agree, or the log page would read
  // a different file from the one being written. The separators and dots in the number must not
  // lead out of the log directory either.
  EXPECT_EQ(form->DayLogFileName(), probe.LogFileName());
  EXPECT_EQ(DirectoryOf(form->DayLogFileName()), LogPath());
}

TEST_F(VantrelForm, SevenPageCaptionsOrNone) {
  // Removing entry 7 leaves six captions. An incomplete set is dropped as a whole, so page one
  // keeps the layout's caption instead of the sample's 银行转账.
  WriteSampleIni([](std::string t) { return Replaced(std::move(t), "7=市场资金\r\n", ""); });
  Open("A001", [&](TfrmVantrel& f) { EXPECT_EQ(f.TabSheet1.Caption(), "出入金"); });
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST_F(VantrelForm, AnAccountChoiceFillsOnlyTheActivePageAndAppliesItsBank) {
  Open("A002", [&](TfrmVantrel& f) {
    // The picker has copied account 005 into CurrentBank (PASSWORD=50006,50015,50017).
    TBankInfo& bank = state_.Forms.CurrentBank;
    bank.BankID = "005";
    bank.BankName = "南岭银行";
    bank.CustBankAcctNo = "6216610022334455";
    bank.MoneyType = 1;
    // The page is selected before the message is sent because the handler fills whichever page is
    // active at that moment.
    ui.SelectPage(f.PageControl, 3);
    // The value 99 marks an account choice and not a text to show, so the handler reads the
    // account from CurrentBank. Its fields must be set beforehand, as they are above.
    f.Send(WM_TRANSFER_NOTIFY, 99, 0);
    EXPECT_EQ(f.txtBankNo3.Text(), "6216610022334455");
    EXPECT_EQ(f.txtBankName3.Text(), "南岭银行(005)");
    EXPECT_EQ(f.txtBankID3.Text(), "005");
    EXPECT_EQ(f.txtMonMB3.ItemIndex(), 1);
    EXPECT_TRUE(f.btnOk3.Enabled());
    EXPECT_TRUE(f.PanBankPwdMask4.Visible());
    EXPECT_FALSE(f.txtMoneyPass3.Visible());
    // The focus goes to the bank password because the bank's list has just hidden the funds
    // password on this page.
    EXPECT_EQ(f.ActiveControl(), &f.txtBankPass3);
    // Other pages keep their inputs.
    EXPECT_EQ(f.txtBankNo1.Text(), "");
    EXPECT_EQ(f.txtBankNo5.Text(), "");

    ui.SelectPage(f.PageControl, 0);
    // Transfer out is chosen because 50006 is in this bank's password list; with transfer in, the
    // bank password panel would stay hidden.
    ui.SelectItem(f.txtIO1, 0);
    f.Send(WM_TRANSFER_NOTIFY, 99, 0);
    EXPECT_EQ(f.txtBankName1.Text(), "南岭银行(005)");
    EXPECT_TRUE(f.PanBankPwdMask1.Visible());
    EXPECT_FALSE(f.txtMoneyPass1.Visible());
    EXPECT_TRUE(f.btn_UnionPayIn.Visible() == state_.Forms.Permissions.UnionPayIn);
    EXPECT_EQ(f.ActiveControl(), &f.txtIO1);

    // An exchange account on page 5: both kinds allowed for 999.
    bank.BankID = "999";
    ui.SelectPage(f.PageControl, 5);
    f.Send(WM_TRANSFER_NOTIFY, 99, 0);
    // Only BankID was changed, so the old name appears with the new number: the caption is put
    // together from CurrentBank and not looked up by number.
    EXPECT_EQ(f.txtBankName6.Text(), "南岭银行(999)");
    EXPECT_TRUE(f.txtRate6.Enabled());
    EXPECT_TRUE(f.btnOk6.Enabled());
    EXPECT_FALSE(f.PanBankPwdMask6.Visible());
    // No box: a choice is no message.
    for (const auto& box : ui.MessageBoxes()) ADD_FAILURE() << box.Text;
  });
}

TEST_F(VantrelForm, ThePickerBelowTheBankInputFillsThePageWithTheChosenAccount) {
  Open("A002", [&](TfrmVantrel& f) {
    // Page 0 lists the two ordinary accounts, never the exchange account.
    std::vector<std::string> listed;
    ui.OnModal("frmBankList", [&](TForm& form) {
      auto& picker = static_cast<TfrmBankList&>(form);
      TRecordSet& accounts = state_.Session.SessionDataSet;
      // The walk leaves the data set behind its last record. The click that follows makes a row
      // current again, and the double click then takes that row as the choice.
      for (accounts.First(); !accounts.Eof(); accounts.Next())
        listed.push_back(accounts.FieldByName("BankID").AsString());
      // The last row: a click on it, then a double click, as the trader chooses.
      const auto cell = picker.DBGrid.CellRect(1, static_cast<int>(listed.size()) - 1);
      ASSERT_TRUE(cell.has_value());
      ui.MouseDown(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
      ui.MouseUp(picker.DBGrid, TMouseButton::Left, cell->Left + 4, cell->Top + 4);
      ASSERT_TRUE(ui.DoubleClick(picker.DBGrid));
    });
    ASSERT_TRUE(ui.ClickEditButton(f.txtBankNo1));
    EXPECT_EQ(listed, (std::vector<std::string>{"003", "005"}));
    EXPECT_EQ(f.txtBankName1.Text(), "南岭银行(005)");
    EXPECT_EQ(f.txtBankNo1.Text(), state_.Forms.CurrentBank.CustBankAcctNo);
    EXPECT_EQ(state_.Forms.CurrentBank.BankID, "005");

    // The exchange page lists only the exchange account.
    listed.clear();
    ui.SelectPage(f.PageControl, 5);
    // The handler registered for the picker is still in place and runs again for this showing.
    // That is why the list was cleared, and with a single row the click lands on row 0.
    ASSERT_TRUE(ui.ClickEditButton(f.txtBankNo6));
    EXPECT_EQ(listed, (std::vector<std::string>{"999"}));
    EXPECT_NE(f.txtBankName6.Text().find("(999)"), std::string::npos) << f.txtBankName6.Text();
  });
}

// An error that escapes an operation's handler (here the message box layer failing at
// one box) reaches the trader in a box of its own; an operation that moves money also
// says whether anything went out, as its request knows.
TEST_F(VantrelForm, AnErrorInAnOperationsHandlerIsShownWithWhatBecameOfTheRequest) {
  struct TCase {
    const char* Name;
    const char* Trader;
    std::function<void(TfrmVantrel&)> Drive;  // up to the press of the button
    std::string FailingBox;                   // a part of the box whose showing fails
    std::string Note;                         // the error box's second line, empty: none
    middleware::TFault Fault = middleware::TFault::None;
    std::int64_t Moved = 0;  // of the trader's market funds, in fen
    bool NetBank = false;    // [system] NetBank: the online-bank buttons in use
  };
  const std::string notSent = "请求未发送，资金没有变动。";
  const auto transfer = [this](TfrmVantrel& f) {
    ASSERT_TRUE(ui.Focus(f.txtMoneyPass1));
    ui.TypeText(f, "123456");
    ASSERT_TRUE(ui.Focus(f.txtMoney1));
    ui.TypeText(f, "100");
    ASSERT_TRUE(ui.Click(f.btnOk1));
  };
  const auto press = [this](int page, std::string button) {
    return [this, page, button](TfrmVantrel& f) {
      ui.SelectPage(f.PageControl, page);
      TButton* found = f.Find<TButton>(button);
      ASSERT_NE(found, nullptr) << button;
      ASSERT_TRUE(ui.Click(*found));
    };
  };
  const std::vector<TCase> cases = {
      {"transfer, the confirmation fails", "A001", transfer, "确定要划转吗", notSent},
      {"transfer, the question after a lost reply fails", "A001", transfer, "是否现在查询转账明细",
       "本笔业务的结果未知", middleware::TFault::CloseMidReply, 10000},
      {"exchange, its first check fails", "A002", press(5, "btnOk6"), "请选择正确的银行账号!", notSent},
      {"deposit application, its first check fails", "A001", press(7, "btnOk8"), "请输入正确的客户资金密码!",
       notSent},
      {"password change, its first check fails", "A001", press(2, "btnOk4"), "旧密码不正确", ""},
      {"online bank, the failure box fails", "B003",
       [this](TfrmVantrel& f) {
         sim_->Stop();
         ASSERT_TRUE(ui.Click(f.btnHttp));
       },
       "连接资金中间件失败", "", middleware::TFault::None, 0, true},
  };
  const std::string failure = "界面无法显示提示框";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteSampleIni(
        [&](std::string t) { return c.NetBank ? Replaced(std::move(t), "NetBank=0", "NetBank=1") : t; });
    if (sim_) sim_->Stop();
    TServerOptions options;
    options.Fault = c.Fault;
    options.FaultTradeCode = "90004";
    options.FaultTimes = 1;
    StartSimulator(nullptr, options);
    const std::int64_t fundsBefore = sim_->Market().Trader(c.Trader).value().MarketFunds;
    bool failed = false;
    ui.SetMessageBoxResponder([&](const THeadlessBackend::TMessageBoxCall& call) {
      if (!failed && call.Text.find(c.FailingBox) != std::string::npos) {
        failed = true;
        throw std::runtime_error(failure);
      }
      return (call.Flags & 0x0F) == 4 ? mrYes : mrOk;
    });
    ui.ClearMessageBoxes();
    Open(c.Trader, [&](TfrmVantrel& f) {
      c.Drive(f);
      ASSERT_TRUE(failed);
      ASSERT_FALSE(ui.MessageBoxes().empty());
      const auto& box = ui.MessageBoxes().back();
      if (c.Note.empty()) {
        EXPECT_EQ(box.Text, failure);
      } else {
        EXPECT_TRUE(box.Text.starts_with(failure + "\r\n\r")) << box.Text;
        EXPECT_NE(box.Text.find(c.Note), std::string::npos) << box.Text;
      }
      EXPECT_EQ(box.Title, "系统提示");
      EXPECT_EQ(box.Flags, 0x40u);
    });
    EXPECT_EQ(sim_->Market().Trader(c.Trader).value().MarketFunds, fundsBefore + c.Moved);
  }
}

}  // namespace
}  // namespace vantrel
