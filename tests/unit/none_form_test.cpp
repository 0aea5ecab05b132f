/*
 * Exercises the base dialog form on a headless backend: its layout, the texts and settings it
 * takes from ini files, message boxes, logging, focus and modal runs. TTestLogin derives from it
 * as a real dialog would, placing controls in the inherited panels and calling FormCreate from its
 * own OnCreate. The fixture points the program's paths at a temporary folder, so an ini file that
 * creation should read has to be written before Create. Keys and text enter through the backend,
 * and a modal script is registered before the ShowModal call it drives.
 */
#include "forms/none_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/paths.h"
#include "common/text.h"
#include "test_support.h"
#include "ui/headless.h"
#include "ui/painted_control.h"
#include "ui/tab_strip.h"

namespace vantrel {
namespace {

// The part of a tab strip the base form uses.
class TTestStrip : public TPaintedControl, public ITabStrip {
 public:
  TTestStrip(TForm& owner, std::string name) : TPaintedControl(owner, std::move(name)) {}
  // Dropping the index to -1 lets a test tell a replaced strip from an untouched one, whose index
  // starts at 0.
  void ReplaceTabs(const std::vector<std::string>& captions) override {
    tabs = captions;
    tabIndex = -1;
  }
  std::vector<std::string> TabCaptions() const override { return tabs; }
  // The list starts filled, so an empty one later proves that the form cleared it.
  std::vector<std::string> tabs{"全部", "入金", "出金"};
  int tabIndex = 0;
};

// A derived form as the system's dialogs are built on the base layout.
class TTestLogin : public TfrmNoneForm {
 public:
  // Members are initialised in the order of their declaration, so Panel1 has to be declared before
  // txtHost, which is made inside it. One strip sits in the button bar and the other directly on
  // the form, so the caption lookup is checked at both depths.
  TTestLogin(std::uintptr_t owner, bool asDialog)
      : TfrmNoneForm(owner, asDialog, "frmLoginMoney"),
        txtUser(Make<TEdit>(PanMore, "txtUser")),
        txtPass(Make<TEdit>(PanMore, "txtPass")),
        Panel1(Make<TPanel>(PanMore, "Panel1")),
        txtHost(Make<TComboBox>(Panel1, "txtHost")),
        RTBIOKind(Make<TTestStrip>(PanStatu, "RTBIOKind")),
        RTBOther(Make<TTestStrip>(*this, "RTBOther")),
        btnOk(Make<TButton>(PanStatu, "btnOk")),
        btnExit(Make<TButton>(PanStatu, "btnExit")) {
    SetCaption("登录资金划转");
    SetBounds(Left(), Top(), 331, 320);
    PanStatu.SetHeight(38);
    PanStatu.SetTabOrder(10);  // the button bar comes last
    txtPass.SetPasswordChar('*');
    btnOk.SetDefault(true);
    btnExit.SetCancel(true);
    btnExit.SetModalResult(mrCancel);
    // FormCreate runs first and the two values are recorded after it. They show what is already
    // settled inside OnCreate and what changes later.
    OnCreate = [this](TComponent& sender) {
      FormCreate(sender);
      captionInCreate = Caption();
      borderInCreate = BorderStyle();
    };
  }

  TEdit& txtUser;
  TEdit& txtPass;
  TPanel& Panel1;
  TComboBox& txtHost;
  TTestStrip& RTBIOKind;
  TTestStrip& RTBOther;
  TButton& btnOk;
  TButton& btnExit;
  std::string captionInCreate;
  // Starts as None, which no test expects, so reading Sizeable from it also proves that OnCreate
  // ran.
  TBorderStyle borderInCreate = TBorderStyle::None;
};

class NoneForm : public ::testing::Test {
 protected:
  // The test text is UTF-8 and goes to disk as GBK, the encoding the form's reads are checked
  // against. The name is appended directly, so the folder path has to end with a delimiter.
  void WriteIni(const std::string& utf8, const std::string& name = "Bank.ini") {
    WriteFileAtomic(dir_.Path() + name, Utf8ToGbk(utf8));
  }

  // The order of these three matters: paths_ is built from dir_, and destruction runs backwards,
  // so the backend goes first and the folder last. A form created in a test body is gone before
  // any of them.
  TempDir dir_;
  TPathsScope paths_{dir_.Path()};
  THeadlessBackend ui;
};

TEST_F(NoneForm, FrameLayoutOfTheBaseForm) {
  // The owner is just a number here; the test checks that the form hands it back unchanged.
  auto form = TfrmNoneForm::Create(0x1234, false);
  EXPECT_EQ(form->Name(), "frmNoneForm");
  EXPECT_EQ(form->Caption(), "资金划转");
  EXPECT_EQ(form->Width(), 911);
  EXPECT_EQ(form->Height(), 578);
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_EQ(form->Position(), TFormPosition::ScreenCenter);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::Sizeable);
  EXPECT_EQ(form->OwnerWindow(), 0x1234u);
  EXPECT_EQ(form->Font().Name, "MS Sans Serif");
  EXPECT_EQ(form->Font().Height, -11);

  std::vector<std::string> names;
  for (TComponent* c : form->Components()) names.push_back(c->Name());
  // The comparison is ordered, so adding, renaming or reordering a component of the base form
  // breaks it.
  EXPECT_EQ(names, (std::vector<std::string>{"lblBottom", "lblRight", "PanBack", "PanMore", "PanStatu",
                                             "ilImages", "pnlWait", "lblWait", "btnWaitCancel", "tmrWait"}));
  // The wait strip stays hidden until a request has waited a second.
  EXPECT_FALSE(form->pnlWait.Visible());
  EXPECT_FALSE(form->tmrWait.Enabled());
  EXPECT_EQ(form->pnlWait.Align(), TAlign::Bottom);
  EXPECT_EQ(form->btnWaitCancel.Caption(), "取消");

  // One-pixel margins at the bottom and the right; the panels fill the rest and the bar
  // lies along the bottom of PanMore.
  const int w = form->ClientWidth();
  const int h = form->ClientHeight();
  // The bottom margin takes the full width, so the right one ends a pixel above it and the corner
  // belongs to lblBottom.
  EXPECT_EQ(form->lblBottom.BoundsRect(), (TRect{0, h - 1, w, h}));
  EXPECT_EQ(form->lblRight.BoundsRect(), (TRect{w - 1, 0, w, h - 1}));
  EXPECT_EQ(form->PanBack.BoundsRect(), (TRect{0, 0, w - 1, h - 1}));
  EXPECT_EQ(form->PanMore.Parent(), &form->PanBack);
  EXPECT_EQ(form->PanMore.BoundsRect(), (TRect{0, 0, w - 1, h - 1}));
  EXPECT_EQ(form->PanStatu.Parent(), &form->PanMore);
  // With a client height of 500 the 24-pixel bar would run from 475 to 499, ending where PanMore
  // ends.
  EXPECT_EQ(form->PanStatu.BoundsRect(), (TRect{0, h - 1 - 24, w - 1, h - 1}));
  EXPECT_EQ(form->PanStatu.BorderSides(), sdTop);
  EXPECT_EQ(form->PanStatu.BevelOuter(), TBevelCut::Raised);
  EXPECT_EQ(form->PanBack.BevelOuter(), TBevelCut::None);
  EXPECT_TRUE(form->lblBottom.Transparent());
  EXPECT_FALSE(form->lblBottom.AutoSize());

  // PanMore's font reaches what the derived forms place inside it.
  EXPECT_EQ(form->PanMore.Font().Name, "宋体");
  EXPECT_EQ(form->PanMore.Font().Height, -12);
  EXPECT_EQ(form->PanMore.Font().Charset, charset::Gb2312);
  EXPECT_EQ(form->PanStatu.Font(), form->PanMore.Font());
  // PanBack still has the form's font, so the switch to the Chinese font begins at PanMore and not
  // higher up.
  EXPECT_EQ(form->PanBack.Font().Name, "MS Sans Serif");
  EXPECT_EQ(form->ilImages.Width(), 16);
  EXPECT_EQ(form->ilImages.Height(), 16);
  // Every picture the log page's tool bar names exists and shows something.
  for (int index : {0, 1, 8, 9, 10, 11, 12, 13, 81, 101, 103, 147}) {
    const auto& pixels = form->ilImages.Pixels(index);
    // 16 by 16 pixels make 256. The assertion names the index, as the pictures in use are
    // scattered through the list.
    ASSERT_EQ(pixels.size(), 256u) << index;
    // The top byte of a pixel is read as its opacity, so one pixel that is not fully transparent
    // is enough.
    EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }))
        << index;
  }
}

TEST_F(NoneForm, AsDialogAppliesTheDialogBorderAfterOnCreate) {
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  // Inside OnCreate the form still has the sizeable border. The dialog border follows once the
  // handler is done, so a client size measured in OnCreate may no longer hold afterwards.
  EXPECT_EQ(form->borderInCreate, TBorderStyle::Sizeable);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::Dialog);
  // The layout follows the client area of the new border.
  EXPECT_EQ(form->PanStatu.BoundsRect().Bottom, form->PanMore.Height());
  // One pixel of the width goes to lblRight.
  EXPECT_EQ(form->PanBack.Width(), form->ClientWidth() - 1);
  EXPECT_EQ(form->txtUser.Font().Name, "宋体");
}

struct TCaptionCase {
  const char* Name;
  const char* Ini;  // nullptr: no Bank.ini at all
  const char* Expected;
};

// GoogleTest finds this overload through the namespace of TCaptionCase and prints the name instead
// of the raw bytes of the row.
void PrintTo(const TCaptionCase& c, std::ostream* os) { *os << c.Name; }

class NoneFormCaption : public NoneForm, public ::testing::WithParamInterface<TCaptionCase> {};

TEST_P(NoneFormCaption, CaptionComesFromLabelCaptionWhenConfigured) {
  // This has to come before Create, because the caption is looked up while OnCreate runs.
  if (GetParam().Ini != nullptr) WriteIni(GetParam().Ini);
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  EXPECT_EQ(form->Caption(), GetParam().Expected);
  EXPECT_EQ(form->captionInCreate, GetParam().Expected);  // replaced within OnCreate
}

// Name becomes the suffix of the test's name, so GoogleTest needs it unique and free of blanks and
// punctuation. The last three rows fall back to the caption set in TTestLogin's constructor; the
// second also has blanks around the equals sign, which must not reach the caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoneFormCaption,
    ::testing::Values(
        TCaptionCase{"Configured", "[LabelCaption]\r\nfrmLoginMoney=登录(模拟)\r\n", "登录(模拟)"},
        TCaptionCase{"KeyWithoutRegardToCase", "[labelcaption]\r\nFRMLOGINMONEY = 交易登录\r\n", "交易登录"},
        TCaptionCase{"OtherFormsOnly", "[LabelCaption]\r\nfrmVantrel=出入金\r\n", "登录资金划转"},
        TCaptionCase{"NoSection", "[system]\r\nHost=127.0.0.1\r\n", "登录资金划转"},
        TCaptionCase{"NoFile", nullptr, "登录资金划转"}),
    [](const ::testing::TestParamInfo<TCaptionCase>& info) { return std::string(info.param.Name); });

TEST_F(NoneForm, ComboItemsComeFromTheSectionOfPrefixAndComboName) {
  // The section name is the prefix and the combo's name with nothing between them. The [txtHost]
  // section is a decoy that would show up if the prefix were ignored.
  WriteIni(
      "[frmLoginMoneytxtHost]\r\n"
      "1=主站\r\n"
      "2=a=b\r\n"
      "no equals sign\r\n"
      "3=备用\r\n"
      "[txtHost]\r\n"
      "1=wrong section\r\n");
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  // An old entry and a selection are put in first, so the checks below prove that the list is
  // replaced, not extended, and the selection dropped.
  form->txtHost.SetItems({"old"});
  form->txtHost.SetItemIndex(0);
  form->LoadComboItems(form->Name(), form->txtHost);
  // Values in file order, each the text after the first "="; a line without one is an
  // empty entry.
  EXPECT_EQ(form->txtHost.Items(), (std::vector<std::string>{"主站", "a=b", "", "备用"}));
  EXPECT_EQ(form->txtHost.ItemIndex(), -1);
  // No section is called frmVantreltxtHost, and the combo is emptied rather than left with its
  // previous items.
  form->LoadComboItems("frmVantrel", form->txtHost);
  EXPECT_TRUE(form->txtHost.Items().empty());
}

TEST_F(NoneForm, SectionValueListsReadTheNamedFileBesideTheLibrary) {
  WriteIni("[Kinds]\r\nx=1\r\ny=2\r\n", "Other.ini");
  auto form = TfrmNoneForm::Create(0, true);
  EXPECT_EQ(form->ReadSectionValueList("Kinds", "Other.ini"), (std::vector<std::string>{"1", "2"}));
  // Neither Bank.ini nor Missing.ini exists in this test; a missing file reads as an empty list,
  // not as an error.
  EXPECT_TRUE(form->ReadSectionValueList("Kinds", "Bank.ini").empty());
  EXPECT_TRUE(form->ReadSectionValueList("Kinds", "Missing.ini").empty());
}

TEST_F(NoneForm, TabStripCaptionsComeFromTheSectionNamedLikeTheStrip) {
  WriteIni("[RTBIOKind]\r\na=全部明细\r\nb=存入\r\nc=取出\r\nd=其他\r\n");
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  EXPECT_EQ(form->RTBIOKind.tabs, (std::vector<std::string>{"全部明细", "存入", "取出", "其他"}));
  // -1 shows that the captions arrived through ReplaceTabs during creation, as the test itself
  // never calls it.
  EXPECT_EQ(form->RTBIOKind.tabIndex, -1);
  // A strip without a section of its own is left with no tabs.
  EXPECT_TRUE(form->RTBOther.tabs.empty());
}

TEST_F(NoneForm, WithoutBankIniEveryStripLosesItsTabs) {
  // A missing file counts like a missing section: the captions a strip was built with are no
  // fallback.
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  EXPECT_TRUE(form->RTBIOKind.tabs.empty());
  EXPECT_TRUE(form->RTBOther.tabs.empty());
}

TEST_F(NoneForm, MessageBoxAddsTheQuestionIconToQuestionsAndTheInformationIconElse) {
  auto form = TfrmNoneForm::Create(0, true);
  ui.QueueAnswer(id::Yes);
  // 4 asks for Yes and No, and the queued Yes comes back as 6. The next box has no queued answer
  // and returns Ok.
  EXPECT_EQ(form->ShowMessageBox("确定要划转吗?", 4, "系统提示"), 6);
  EXPECT_EQ(form->ShowMessageBox("请输入正确的交易商号!", 0, "系统提示"), id::Ok);
  ASSERT_EQ(ui.MessageBoxes().size(), 2u);
  EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x24u);  // Yes and No, the question icon
  EXPECT_EQ(ui.MessageBoxes()[0].Text, "确定要划转吗?");
  EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
  EXPECT_EQ(ui.MessageBoxes()[0].Owner, "frmNoneForm");
  // Button flags of 0 mean a lone OK button, so only the information icon, 0x40, remains.
  EXPECT_EQ(ui.MessageBoxes()[1].Flags, 0x40u);
  EXPECT_EQ(MessageBoxButtons(ui.MessageBoxes()[0].Flags), (std::vector<int>{id::Yes, id::No}));
}

TEST_F(NoneForm, TypedReadsFallBackToTheirDefaults) {
  auto form = TfrmNoneForm::Create(0, true);
  EXPECT_EQ(form->ReadIniString("system", "Host", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(form->ReadIniInteger("system", "Port", 12345), 12345);
  EXPECT_TRUE(form->ReadIniBool("system", "PassOnlyNumber", true));
  // The form already exists and has just returned its defaults, so the reads below also show that
  // a value is taken from the file at the call and not kept from creation.
  WriteIni(
      "[system]\r\nHost=10.0.0.2\r\nPort=x12\r\nTimeOut=5000\r\nPassOnlyNumber=0\r\nAutoQueryFlag=2\r\n"
      "WindowOpenURL=yes\r\n");
  EXPECT_EQ(form->ReadIniString("system", "Host", "127.0.0.1"), "10.0.0.2");
  EXPECT_EQ(form->ReadIniString("system", "Missing", "dflt"), "dflt");
  EXPECT_EQ(form->ReadIniInteger("system", "Port", 12345), 12345);  // not a number
  EXPECT_EQ(form->ReadIniInteger("system", "TimeOut", 0), 5000);
  EXPECT_FALSE(form->ReadIniBool("system", "PassOnlyNumber", true));
  // Any number but zero should count as true, which 2 shows here; text that is no number, such as
  // "yes" below, gives the default.
  EXPECT_TRUE(form->ReadIniBool("system", "AutoQueryFlag", false));
  EXPECT_FALSE(form->ReadIniBool("system", "WindowOpenURL", false));  // not a number
  EXPECT_EQ(form->GetLabelCaption("frmVantrel", "客户端出入金"), "客户端出入金");
}

TEST_F(NoneForm, WriteLogAppendsALineToTodaysFile) {
  auto form = TfrmNoneForm::Create(0, true);
  form->WriteLog("uMoneyLogin ->  btnOkClick -> 连接失败");
  std::string all;
  // Collecting all log files in the folder keeps the test independent of how the day's file is
  // named.
  for (const auto& entry : std::filesystem::directory_iterator(LogPath())) {
    if (entry.path().extension() == ".log") all += ReadWholeFile(entry.path().string()).value_or("");
  }
  // The searched text starts with two blanks and ends with CR LF. That pins the separator and the
  // line end while leaving open what stands before them, which may change from run to run.
  EXPECT_NE(GbkToUtf8(all).find("  uMoneyLogin ->  btnOkClick -> 连接失败\r\n"), std::string::npos);
}

TEST_F(NoneForm, FocusMovesInTabOrderSkippingHiddenAndDisabledParents) {
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  std::vector<std::string> seen;
  // Clears the focus so that each walk starts afresh, then notes the focused control before each
  // Tab. Five steps bound the loop, since Tab wraps round and would never run out of controls.
  auto walk = [&] {
    seen.clear();
    form->SetActiveControl(nullptr);
    form->FocusFirst();
    for (int i = 0; i < 5 && form->ActiveControl() != nullptr; ++i) {
      seen.push_back(form->ActiveControl()->Name());
      ui.PressKey(*form, vk::Tab);
    }
  };
  walk();
  EXPECT_EQ(seen, (std::vector<std::string>{"txtUser", "txtPass", "txtHost", "btnOk", "btnExit"}));
  form->Panel1.SetEnabled(false);
  form->txtPass.Hide();
  walk();
  // Three stops remain, so the five steps wrap round to txtUser and btnOk. txtHost drops out
  // although it is enabled itself, because its parent Panel1 is not.
  EXPECT_EQ(seen, (std::vector<std::string>{"txtUser", "btnOk", "btnExit", "txtUser", "btnOk"}));
  // Setting the focus directly obeys the same rule as Tab and reports the refusal.
  EXPECT_FALSE(form->txtHost.SetFocus());
  EXPECT_FALSE(form->txtPass.SetFocus());
}

TEST_F(NoneForm, KeyPreviewLetsTheFormSeeKeysFirst) {
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  std::vector<std::string> order;
  // The character comes by reference, and setting it to 0 swallows the key before the focused
  // control sees it.
  form->OnKeyPress = [&](TComponent&, char32_t& c) {
    order.push_back("form");
    if (c == 'z') c = 0;
  };
  form->txtUser.OnKeyPress = [&](TComponent&, char32_t&) { order.push_back("txtUser"); };
  form->txtUser.SetFocus();
  ui.TypeText(*form, "az");
  // "a" passes the form and reaches txtUser; "z" stops at the form, so neither the edit's handler
  // nor its text notices it.
  EXPECT_EQ(order, (std::vector<std::string>{"form", "txtUser", "form"}));
  EXPECT_EQ(form->txtUser.Text(), "a");
}

TEST_F(NoneForm, AModalHandlerDrivesTheDerivedForm) {
  auto form = TfrmNoneForm::Create<TTestLogin>(0, true);
  // Leaving without a modal result keeps the dialog open, so the user can correct the input.
  // Setting mrOk is what ends ShowModal.
  form->btnOk.OnClick = [&](TComponent&) {
    if (Trim(form->txtPass.Text()).empty()) {
      form->ShowMessageBox("密码不正确,请核实!", 0, "系统提示");
      form->txtPass.SetFocus();
      return;
    }
    form->SetModalResult(mrOk);
  };
  ui.OnModal("frmLoginMoney", [&](TForm& f) {
    // The cast holds because the script is registered under the name that TTestLogin passes to its
    // base.
    auto& login = static_cast<TTestLogin&>(f);
    // Nothing sets the focus beforehand, so this text lands in txtUser only if showing the form
    // focuses its first control.
    ui.TypeText(login, "A001");
    ui.PressKey(login, vk::Return);  // the default button
    EXPECT_TRUE(login.txtPass.Focused());
    // Goes into txtPass because the refused click moved the focus there; the Return after it finds
    // a password and closes the form.
    ui.TypeText(login, "123456");
    ui.PressKey(login, vk::Return);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->txtUser.Text(), "A001");
  EXPECT_EQ(form->txtPass.Text(), "123456");
  ASSERT_EQ(ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(ui.MessageBoxes()[0].Text, "密码不正确,请核实!");
  // Esc ends the next showing through the cancel button.
  ui.OnModal("frmLoginMoney", [&](TForm& f) { ui.PressKey(f, vk::Escape); });
  // The same form is shown a second time, so the mrOk left by the first run must not end or answer
  // this one. btnExit has no click handler; its modal result alone closes the form.
  EXPECT_EQ(form->ShowModal(), mrCancel);
}

}  // namespace
}  // namespace vantrel
