// The server list and its entry editor driven headless: what the list shows from
// Bank.ini, adding with "添加下一个", changing, deleting, and what each way of closing
// leaves in Bank.ini (renumbered from 1).

#include "forms/config_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/server_set.h"
#include "forms/test_speed.h"
#include "test_support.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// The list grid's section as deployments ship it.
constexpr const char* GridSection =
    "[SetDBGrid4]\r\nColWidth=40,140,130,70\r\nColTotal=0,0,0,0\r\nColVisual=1,1,1,1\r\nColTag=0,1,2,3\r\n"
    "ColAlign=E,C,C,D\r\nColColor=clWhite,clWhite,clWhite,clWhite\r\nColStyle=0,0,0,0\r\n"
    "ColDBWidth=1,50,64,10\r\nColDataType=0,0,0,0\r\nCol0=选择\r\nCol1=服务器名称\r\nCol2=服务器IP\r\nCol3="
    "端口\r\n\r\n";

// The same section with the list's field sizes (ColDBWidth) replaced.
std::string GridSectionSized(const std::string& sizes) {
  // Works on a copy, so the shared constant stays as it is. The deployed text has to occur in
  // GridSection letter for letter: with no match, find returns npos and replace throws
  // std::out_of_range. Passing "1,12,20,5" gives a section whose name, address and port fields
  // hold 12, 20 and 5 characters.
  std::string section = GridSection;
  const std::string deployed = "ColDBWidth=1,50,64,10";
  section.replace(section.find(deployed), deployed.size(), "ColDBWidth=" + sizes);
  return section;
}

// One entry as text, both as shown and as stored. The port is a string too, so a blank port stays
// distinct from "0". The defaulted comparison is exact in all three members, so a leftover space
// around a name makes a test fail.
struct TServer {
  std::string Name;
  std::string Address;
  std::string Port;
  bool operator==(const TServer&) const = default;
};
using TServers = std::vector<TServer>;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TServer.
// Failed comparisons then print entries as name|address|port instead of raw bytes.
void PrintTo(const TServer& s, std::ostream* os) { *os << s.Name << "|" << s.Address << "|" << s.Port; }

// Gives each test its own Bank.ini in a temporary directory and a headless user interface. A test
// writes the file, runs the list with a callback that acts as the user, then reads the file back.
class ConfigSet : public ::testing::Test {
 protected:
  // Replaces the whole file, so a loop can call it to start each case afresh. The literals here
  // are UTF-8 and the file is GBK, hence the conversion.
  void WriteBankIni(const std::string& servers, bool withGrid = true) {
    WriteFileAtomic(BankIniPath(), Utf8ToGbk((withGrid ? std::string(GridSection) : "") + servers));
  }
  // Builds a new reader at each call, so a check made while a dialog is still open looks at the
  // file as it is then, not at an earlier reading.
  TIniFile Ini() const { return TIniFile(BankIniPath()); }
  // The default of -1 tells a missing Count from a stored 0. Count is read apart from the sections
  // because the two can disagree: deleting the only server leaves Count at 1 with no section.
  int StoredCount() const { return Ini().ReadInteger("MoneyServer", "Count", -1); }
  // Every [MoneyServerN] section in the file, N = 1, 2, ... until the first missing one,
  // plus whether any later-numbered one is left behind.
  TServers StoredServers() const {
    TServers out;
    const TIniFile ini = Ini();
    // The walk ends at the first gap and does not look at Count. With sections 1, 2 and 4 it
    // returns two servers, so a leftover behind a gap needs a SectionExists check of its own.
    for (int i = 1; ini.SectionExists("MoneyServer" + std::to_string(i)); ++i) {
      const std::string s = "MoneyServer" + std::to_string(i);
      out.push_back({ini.ReadString(s, "ServerName", ""), ini.ReadString(s, "ServerIP", ""),
                     ini.ReadString(s, "Port", "")});
    }
    return out;
  }
  // Reads fields 1 to 3 of each record; field 0 is the selection column and is left out. An empty
  // set is at its end right after First, which gives an empty result.
  static TServers Shown(TfrmConfigSet& d) {
    TServers out;
    TRecordSet& set = *d.DataSet();
    const int current = set.RecNo();
    for (set.First(); !set.Eof(); set.Next()) out.push_back({set.GetText(1), set.GetText(2), set.GetText(3)});
    // The walk moves the list's own cursor, and the change and delete buttons act on the current
    // record. Without putting it back, a check made before a click would alter what that click
    // does.
    set.SetRecNo(current);
    return out;
  }

  // Shows the list modally with `drive` running inside; returns the modal result.
  TModalResult Run(const std::function<void(TfrmConfigSet&)>& drive) {
    auto dialog = TfrmNoneForm::Create<TfrmConfigSet>(0, true, net_);
    dialog->SectionPrefix = "MoneyServer";
    // The handler has to be registered before ShowModal, since it runs while that call is in
    // progress. It is looked up by form name, and the cast relies on that name belonging to this
    // class.
    ui.OnModal("frmConfigSet", [&](TForm& f) { drive(static_cast<TfrmConfigSet&>(f)); });
    const TModalResult result = dialog->ShowModal();
    EXPECT_EQ(dialog->Formatter(), nullptr);  // released when the dialog closed
    return result;
  }

  // One entry typed into the open editor, ended by Enter in the port box.
  void TypeEntry(TfrmConfig& e, const TServer& s) {
    // Enter moves from name to address to port, and a third Enter submits the entry. What follows
    // is left to the caller, because it depends on the "添加下一个" box whether the editor stays open.
    ui.Focus(e.txtServerName);
    ui.TypeText(e, s.Name);
    ui.PressKey(e, vk::Return);
    EXPECT_TRUE(e.txtServerIP.Focused());
    ui.TypeText(e, s.Address);
    ui.PressKey(e, vk::Return);
    EXPECT_TRUE(e.txtPort.Focused());
    ui.TypeText(e, s.Port);
    ui.PressKey(e, vk::Return);
  }

  // The order of these members matters: paths_ is built from dir_.Path(), so dir_ must come first.
  // Destruction runs in reverse, so the path override ends before the directory object goes.
  TempDir dir_;
  TPathsScope paths_{dir_.Path(), dir_.Path()};
  THeadlessBackend ui;
  TNetState net_;
};

// The second name is only spaces and the third port is empty. The list therefore holds three
// servers, and any save turns Count from 4 to 3 and removes MoneyServer4, which the tests below
// use as the sign that a save took place.
constexpr const char* FourWithABlank =
    "[MoneyServer]\r\nCount=4\r\n"
    "[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort=8001\r\n"
    "[MoneyServer2]\r\nServerName=  \r\nServerIP=10.0.0.2\r\nPort=8002\r\n"
    "[MoneyServer3]\r\nServerName=备用站\r\nServerIP=funds.example.cn\r\nPort=\r\n"
    "[MoneyServer4]\r\nServerName=三号\r\nServerIP=10.0.0.4\r\nPort=8004\r\n";

TEST_F(ConfigSet, LayoutAndCaptions) {
  // Only the editor has an entry here, so the list shows its built-in caption while the editor
  // takes the one from the file.
  WriteBankIni("[LabelCaption]\r\nfrmConfig=服务器\r\n");
  auto list = TfrmNoneForm::Create<TfrmConfigSet>(0, true, net_);
  EXPECT_EQ(list->Name(), "frmConfigSet");
  EXPECT_EQ(list->Caption(), "系统配置");
  EXPECT_EQ(list->Width(), 472);
  EXPECT_EQ(list->Height(), 276);
  EXPECT_EQ(list->BorderStyle(), TBorderStyle::Dialog);
  EXPECT_EQ(list->PanStatu.Height(), 38);
  EXPECT_TRUE(list->btnOk.Default());
  const TButton* buttons[] = {&list->btnAdd,   &list->btnModi, &list->btnDel,
                              &list->btnCheck, &list->btnOk,   &list->btnExit};
  // Runs parallel to the buttons array by index, in the order from left to right that the loop
  // checks.
  const char* captions[] = {"添 加", "修 改", "删 除", "测 速", "应 用", "返 回"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(captions[i]);
    EXPECT_EQ(buttons[i]->Caption(), captions[i]);
    EXPECT_EQ(buttons[i]->Width(), 61);
    EXPECT_EQ(buttons[i]->Height(), 25);
    EXPECT_EQ(buttons[i]->Parent(), &list->PanStatu);
    EXPECT_LE(buttons[i]->BoundsRect().Right, list->PanStatu.ClientWidth());
    if (i > 0) {
      EXPECT_GT(buttons[i]->Left(), buttons[i - 1]->BoundsRect().Right);  // left to right
    }
  }
  EXPECT_EQ(list->DBGrid4.Parent(), &list->PanMain);

  auto editor = TfrmNoneForm::Create<TfrmConfig>(0, true);
  EXPECT_EQ(editor->Name(), "frmConfig");
  EXPECT_EQ(editor->Caption(), "服务器");  // from [LabelCaption]
  EXPECT_EQ(editor->Width(), 399);
  EXPECT_EQ(editor->Height(), 211);
  // Holds references to the live editor's controls, so the table is valid only as long as the
  // editor exists.
  const struct {
    const TLabel& Label;
    const char* Caption;
    const TEdit& Box;
  } rows[] = {{editor->lblServerName, "服务器名称", editor->txtServerName},
              {editor->lblServerIP, "服务器地址", editor->txtServerIP},
              {editor->lblPort, "端  口", editor->txtPort}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Caption);
    EXPECT_EQ(r.Label.Caption(), r.Caption);
    EXPECT_EQ(r.Label.Alignment(), TAlignment::RightJustify);
    EXPECT_LT(r.Label.BoundsRect().Right, r.Box.Left());  // before its box, on its line
    EXPECT_GE(r.Label.Top(), r.Box.Top());
    EXPECT_LE(r.Label.BoundsRect().Bottom, r.Box.BoundsRect().Bottom);
  }
  EXPECT_EQ(editor->lblIPHint.Caption(), "IP地址或域名");
  EXPECT_EQ(editor->lblIPHint.Font().Color, clRed);
  EXPECT_GT(editor->lblIPHint.Left(), editor->txtServerIP.BoundsRect().Right);
  EXPECT_EQ(editor->txtPort.Numeric(), TNumericKind::Integer);
  EXPECT_EQ(editor->txtPort.MaxLength(), 10);
  EXPECT_EQ(editor->chkNext.Caption(), "添加下一个");
  EXPECT_EQ(editor->btnOk.Caption(), "应  用");
  EXPECT_EQ(editor->btnExit.Caption(), "返  回");
}

TEST_F(ConfigSet, BlankNamesAreSkippedAndTheSaveRenumbersFromOne) {
  WriteBankIni(FourWithABlank);
  // Old sections 1, 3 and 4 become 1, 2 and 3. An empty port does not drop an entry; a blank name
  // does.
  const TServers kept = {
      {"主站", "10.0.0.1", "8001"}, {"备用站", "funds.example.cn", ""}, {"三号", "10.0.0.4", "8004"}};
  const TModalResult result = Run([&](TfrmConfigSet& d) {
    EXPECT_EQ(d.Formatter()->NodeName(), "SetDBGrid4");
    EXPECT_FALSE(d.DBGrid4.ColumnResize);
    EXPECT_EQ(d.DBGrid4.ColumnCount(), 4);  // no space column
    EXPECT_EQ(d.DBGrid4.PopupMenu(), nullptr);
    EXPECT_EQ(Shown(d), kept);
    // Shown has just walked the set and restored the cursor, so this is the position that loading
    // left: the first server.
    EXPECT_EQ(d.DataSet()->RecNo(), 1);
    ui.Click(d.btnOk);
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(StoredServers(), kept);
  EXPECT_FALSE(Ini().SectionExists("MoneyServer4"));
}

// A name longer than the list's field (50 characters here) cannot be shown, but a save
// after deleting another server keeps it, after the shown ones.
TEST_F(ConfigSet, AServerTheListCannotHoldSurvivesASave) {
  // 60 characters against the 50 that ColDBWidth gives the name field, so the entry is left out of
  // the list.
  const std::string longName(60, 'N');
  WriteBankIni(
      "[MoneyServer]\r\nCount=3\r\n"
      "[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort=8001\r\n"
      "[MoneyServer2]\r\nServerName=" +
      longName +
      "\r\nServerIP=10.0.0.2\r\nPort=8002\r\n"
      "[MoneyServer3]\r\nServerName=三号\r\nServerIP=10.0.0.3\r\nPort=8003\r\n");
  // Queued before the dialog runs, because the question comes up inside the click on the delete
  // button and needs its answer ready.
  ui.QueueAnswer(6);  // yes, delete
  Run([&](TfrmConfigSet& d) {
    EXPECT_EQ(Shown(d), (TServers{{"主站", "10.0.0.1", "8001"}, {"三号", "10.0.0.3", "8003"}}));
    ui.Click(d.btnDel);  // the first one
    ui.Click(d.btnOk);
  });
  EXPECT_EQ(StoredCount(), 2);
  // The hidden server was second and is now last: the shown ones are written first, numbered from
  // 1, and the hidden ones follow. Count includes it, 1 shown + 1 hidden = 2.
  EXPECT_EQ(StoredServers(), (TServers{{"三号", "10.0.0.3", "8003"}, {longName, "10.0.0.2", "8002"}}));
}

TEST_F(ConfigSet, ClosingWaysAndWhatTheyLeaveInBankIni) {
  struct TCase {
    const char* Way;
    std::function<void(THeadlessBackend&, TfrmConfigSet&)> Close;
    TModalResult Result;
    bool Saved;
  };
  // The modal result does not tell whether the list was saved: "返 回" and the close button both
  // give mrCancel, but only the first saves. Enter behaves as "应 用", which is the default button.
  const TCase cases[] = {
      {"应 用", [](THeadlessBackend& u, TfrmConfigSet& d) { u.Click(d.btnOk); }, mrOk, true},
      {"返 回", [](THeadlessBackend& u, TfrmConfigSet& d) { u.Click(d.btnExit); }, mrCancel, true},
      {"Enter", [](THeadlessBackend& u, TfrmConfigSet& d) { u.PressKey(d, vk::Return); }, mrOk, true},
      {"close button", [](THeadlessBackend& u, TfrmConfigSet& d) { u.CloseByUser(d); }, mrCancel, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Way);
    // Written again for each case, since an earlier case that saved has already renumbered the
    // file.
    WriteBankIni(FourWithABlank);
    EXPECT_EQ(Run([&](TfrmConfigSet& d) { c.Close(ui, d); }), c.Result);
    EXPECT_EQ(StoredCount(), c.Saved ? 3 : 4);
    EXPECT_EQ(Ini().SectionExists("MoneyServer4"), !c.Saved);
  }
}

TEST_F(ConfigSet, AddingWithAddNextKeepsTheEditorOpenAndSavesEachEntry) {
  WriteBankIni(
      "[MoneyServer]\r\nCount=1\r\n[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort=8001\r\n");
  const TServers added = {
      {"电信", "218.80.1.10", "8001"}, {"联通", "funds.example.cn", "8002"}, {"移动", "10.9.9.9", ""}};
  int editorShowings = 0;
  ui.OnModal("frmConfig", [&](TForm& f) {
    auto& e = static_cast<TfrmConfig&>(f);
    ++editorShowings;
    EXPECT_FALSE(e.EditMode());
    EXPECT_TRUE(e.chkNext.VisibleChain());
    // A blank name is refused, the focus back on it.
    ui.Focus(e.txtServerIP);
    ui.TypeText(e, "1.2.3.4");
    ui.Click(e.btnOk);
    // An ASSERT inside a lambda leaves only the lambda, not the test. It is needed here because
    // the next lines index the first message.
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Text, "服务器名称不能为空!");
    EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x40u);
    EXPECT_TRUE(e.txtServerName.Focused());
    EXPECT_EQ(e.ModalResult(), mrNone);
    // The refused entry left its address in the box. It is cleared so that the first entry below
    // starts from empty boxes.
    ui.SetText(e.txtServerIP, "");

    // A click toggles the box. It is on for the first two entries and is switched off before the
    // third, whose Enter then closes the editor with mrOk.
    ui.Click(e.chkNext);
    for (std::size_t i = 0; i < added.size(); ++i) {
      if (i + 1 == added.size()) ui.Click(e.chkNext);  // the last one closes the editor
      TypeEntry(e, added[i]);
      // The boxes are cleared for the next one.
      EXPECT_EQ(e.txtServerName.Text(), "");
      EXPECT_EQ(e.txtServerIP.Text(), "");
      EXPECT_EQ(e.txtPort.Text(), "");
      if (i + 1 < added.size()) {
        EXPECT_EQ(e.ModalResult(), mrNone) << i;
        EXPECT_TRUE(e.txtServerName.Focused());
      }
    }
    EXPECT_EQ(e.ModalResult(), mrOk);
  });
  Run([&](TfrmConfigSet& d) {
    ui.Click(d.btnAdd);
    TServers expected = {{"主站", "10.0.0.1", "8001"}};
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(Shown(d), expected);
    // Saved at once, before the list closes (by its close button, which saves nothing).
    EXPECT_EQ(StoredServers(), expected);
    EXPECT_EQ(StoredCount(), 4);
    ui.CloseByUser(d);
  });
  // One showing for three entries proves that the editor stayed open between them and was not
  // closed and opened again.
  EXPECT_EQ(editorShowings, 1);
}

// The editor's boxes take what the list's fields hold, as the grid's section sizes them;
// the port box never more than its own 10 digits.
TEST_F(ConfigSet, TheEditorsBoxesHoldNoMoreThanTheListsFields) {
  // Name and address limits equal the field sizes. The port limit is the smaller of the field size
  // and 10: a field of 5 gives 5, one of 16 gives 10. Without a grid section the limits are those
  // of the deployed sizes.
  const struct {
    const char* Why;
    std::string Grid;
    int Name, Address, Port;
  } cases[] = {
      {"as deployed", GridSection, 50, 64, 10},
      {"narrower fields", GridSectionSized("1,12,20,5"), 12, 20, 5},
      {"a wider port field", GridSectionSized("1,30,40,16"), 30, 40, 10},
      {"without the grid section", "", 50, 64, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    WriteFileAtomic(BankIniPath(), Utf8ToGbk(c.Grid + "[MoneyServer]\r\nCount=0\r\n"));
    // Each text is longer than the largest limit in the table (70 over 50 and 64, 20 over 10), so
    // typing runs into the limit in every case.
    const TServer typed{std::string(70, 'n'), std::string(70, 'a'), std::string(20, '9')};
    ui.OnModal("frmConfig", [&](TForm& f) {
      auto& e = static_cast<TfrmConfig&>(f);
      EXPECT_EQ(e.txtServerName.MaxLength(), c.Name);
      EXPECT_EQ(e.txtServerIP.MaxLength(), c.Address);
      EXPECT_EQ(e.txtPort.MaxLength(), c.Port);
      TypeEntry(e, typed);
      EXPECT_EQ(e.ModalResult(), mrOk);
    });
    ui.ClearMessageBoxes();
    Run([&](TfrmConfigSet& d) {
      ui.Click(d.btnAdd);
      ui.Click(d.btnOk);
    });
    // Typing stops at the box's limit, so the entry fits the list's fields and is accepted without
    // a message. With narrower fields 12, 20 and 5 characters are stored.
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(StoredServers(),
              (TServers{{std::string(c.Name, 'n'), std::string(c.Address, 'a'), std::string(c.Port, '9')}}));
  }
}

// A value the list cannot hold (pasted past the box's limit) is refused with its reason;
// the editor stays open with what was typed, so that it can be mended, and the list is
// left as it was.
TEST_F(ConfigSet, AnEntryTheListRefusesKeepsTheEditorOpen) {
  // One character over the 50 of the name field, the smallest excess. It is put in with SetText
  // below, which gets past the limit that typing obeys.
  const std::string tooLong(51, 'N');
  for (const bool changing : {false, true}) {
    SCOPED_TRACE(changing ? "changing" : "adding");
    WriteBankIni(
        "[MoneyServer]\r\nCount=1\r\n[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort="
        "8001\r\n");
    ui.ClearMessageBoxes();
    // Lets the editor's handler look at the list while the editor is open on top of it. It is set
    // in the Run callback before the click that opens the editor.
    TfrmConfigSet* list = nullptr;
    ui.OnModal("frmConfig", [&](TForm& f) {
      auto& e = static_cast<TfrmConfig&>(f);
      ui.SetText(e.txtServerName, tooLong);
      ui.SetText(e.txtServerIP, "10.0.0.9");
      ui.SetText(e.txtPort, "9009");
      ui.Click(e.btnOk);
      ASSERT_EQ(ui.MessageBoxes().size(), 1u);
      EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
      EXPECT_EQ(ui.MessageBoxes()[0].Flags, 0x40u);
      EXPECT_EQ(ui.MessageBoxes()[0].Owner, "frmConfig");
      EXPECT_NE(ui.MessageBoxes()[0].Text.find("50"), std::string::npos) << ui.MessageBoxes()[0].Text;
      EXPECT_EQ(e.ModalResult(), mrNone);
      EXPECT_EQ(e.txtServerName.Text(), tooLong);
      EXPECT_EQ(e.txtServerIP.Text(), "10.0.0.9");
      EXPECT_EQ(e.txtPort.Text(), "9009");
      EXPECT_EQ(Shown(*list), (TServers{{"主站", "10.0.0.1", "8001"}}));

      // Only the name is mended. The address and port stored at the end are those kept from the
      // refused attempt.
      ui.SetText(e.txtServerName, "新站");
      ui.Click(e.btnOk);
      EXPECT_EQ(e.ModalResult(), mrOk);
    });
    Run([&](TfrmConfigSet& d) {
      list = &d;
      ui.Click(changing ? d.btnModi : d.btnAdd);
      ui.CloseByUser(d);
    });
    // Still the one message from the refusal, so the second attempt raised none.
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    TServers expected = {{"新站", "10.0.0.9", "9009"}};
    // Adding puts the new server after the existing one; changing replaces it. The close button
    // saves nothing, so what is stored was written when the editor's entry was accepted.
    if (!changing) expected.insert(expected.begin(), {"主站", "10.0.0.1", "8001"});
    EXPECT_EQ(StoredServers(), expected);
  }
}

// The list has nothing to add up: no sums row, whatever the shared look says.
TEST_F(ConfigSet, TheListShowsNoSumsRow) {
  // The flag is switched on in the file so that the test shows the dialog overriding it, not
  // merely a default of off.
  WriteBankIni("[GridParam]\r\nFooterCountFlag=1\r\n" + std::string(FourWithABlank));
  Run([&](TfrmConfigSet& d) {
    EXPECT_FALSE(d.Formatter()->GridParam().FooterCountFlag());
    EXPECT_EQ(d.DBGrid4.FooterRowCount, 0);
    ui.CloseByUser(d);
  });
}

TEST_F(ConfigSet, ChangingByDoubleClickEditsTheCurrentServer) {
  WriteBankIni(FourWithABlank);
  ui.OnModal("frmConfig", [&](TForm& f) {
    auto& e = static_cast<TfrmConfig&>(f);
    EXPECT_TRUE(e.EditMode());
    EXPECT_FALSE(e.chkNext.Visible());
    EXPECT_EQ(e.txtServerName.Text(), "备用站");
    EXPECT_EQ(e.txtServerIP.Text(), "funds.example.cn");
    EXPECT_EQ(e.txtPort.Text(), "");
    // The spaces around the name and address are there to show that both are trimmed before they
    // are stored.
    ui.SetText(e.txtServerName, "  备用站（新）  ");
    ui.SetText(e.txtServerIP, " 10.0.0.3 ");
    ui.SetText(e.txtPort, "9003");
    ui.Click(e.btnOk);
  });
  Run([&](TfrmConfigSet& d) {
    // Record 2 is "备用站", the third section of the file, because the blank second one is not in the
    // list.
    d.DataSet()->SetRecNo(2);
    ui.DoubleClick(d.DBGrid4);
    ui.Click(d.btnExit);
  });
  EXPECT_EQ(StoredServers(), (TServers{{"主站", "10.0.0.1", "8001"},
                                       {"备用站（新）", "10.0.0.3", "9003"},
                                       {"三号", "10.0.0.4", "8004"}}));

  // 返回 in the editor changes nothing and saves nothing.
  WriteBankIni(FourWithABlank);
  ui.OnModal("frmConfig", [&](TForm& f) {
    auto& e = static_cast<TfrmConfig&>(f);
    ui.SetText(e.txtServerName, "改掉");
    ui.Click(e.btnExit);
  });
  Run([&](TfrmConfigSet& d) {
    ui.Click(d.btnModi);
    EXPECT_EQ(Shown(d)[0].Name, "主站");
    // A save would have renumbered the file and made this 3, so 4 shows that leaving the editor
    // wrote nothing.
    EXPECT_EQ(StoredCount(), 4);  // not saved yet
    ui.CloseByUser(d);
  });
}

TEST_F(ConfigSet, DeletingAsksAndOnlyYesDeletes) {
  struct TCase {
    const char* Ini;
    int Answer;
    TServers Left;
    int Count;
  };
  // Left is compared only when the answer is 6 (Yes), so the empty one in the first case is a
  // filler. In the second case 4 sections less the blank one and the deleted one leave 2.
  const TCase cases[] = {
      {FourWithABlank, 7, {}, 4},  // No: nothing changes, nothing is saved
      {FourWithABlank, 6, {{"主站", "10.0.0.1", "8001"}, {"三号", "10.0.0.4", "8004"}}, 2},
      // The only server: no section is left, Count keeps its old value.
      {"[MoneyServer]\r\nCount=1\r\n[MoneyServer1]\r\nServerName=唯一\r\nServerIP=10.0.0.1\r\nPort=1\r\n",
       6,
       {},
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    WriteBankIni(c.Ini);
    ui.ClearMessageBoxes();
    ui.QueueAnswer(c.Answer);
    Run([&](TfrmConfigSet& d) {
      // Picks "备用站" in the list of three. The last case has no second record, and the test expects
      // its only server to be deleted all the same.
      d.DataSet()->SetRecNo(2);
      ui.Click(d.btnDel);
      // Closing this way saves nothing, so a changed file is the work of the deletion itself.
      ui.CloseByUser(d);
    });
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].Text, "确定要删除吗?");
    EXPECT_EQ(ui.MessageBoxes()[0].Title, "系统提示");
    EXPECT_EQ(ui.MessageBoxes()[0].Flags, 4u + 0x20u);  // Yes and No, the question icon
    EXPECT_EQ(StoredCount(), c.Count);
    if (c.Answer == 6) {
      EXPECT_EQ(StoredServers(), c.Left);
    }
  }
  // An empty list asks nothing, and neither 删除 nor 修改 opens anything.
  WriteBankIni("");
  ui.ClearMessageBoxes();
  Run([&](TfrmConfigSet& d) {
    ui.Click(d.btnDel);
    ui.Click(d.btnModi);
    ui.DoubleClick(d.DBGrid4);
    ui.CloseByUser(d);
  });
  EXPECT_TRUE(ui.MessageBoxes().empty());
  // ModalShowings covers the whole test, and none of the cases above opens the editor, so the
  // count has to be zero and not just unchanged.
  EXPECT_EQ(std::count(ui.ModalShowings().begin(), ui.ModalShowings().end(), "frmConfig"), 0);
}

// Without a grid section in Bank.ini the list keeps its own four columns, so the servers
// still show and the next save does not erase them.
TEST_F(ConfigSet, WithoutTheGridSectionTheListStillHoldsTheServers) {
  WriteBankIni(FourWithABlank, false);
  Run([&](TfrmConfigSet& d) {
    // An ASSERT, because the next line reads column 1 and must not run when the columns are
    // missing.
    ASSERT_EQ(d.DBGrid4.ColumnCount(), 4);
    EXPECT_EQ(d.DBGrid4.Column(1).Title.Caption, "服务器名称");
    EXPECT_EQ(Shown(d).size(), 3u);
    ui.Click(d.btnOk);
  });
  EXPECT_EQ(StoredCount(), 3);
  EXPECT_EQ(StoredServers().size(), 3u);
}

TEST_F(ConfigSet, SpeedTestSavesFirstAndShowsTheSavedList) {
  WriteBankIni(FourWithABlank);
  std::vector<std::vector<std::string>> rows;
  // Copies the rows out while the speed test is open, so that they can be compared after both
  // dialogs have closed. Row 0 holds no server, so the loop starts at 1.
  ui.OnModal("frmTestSpeed", [&](TForm& f) {
    auto& t = static_cast<TfrmTestSpeed&>(f);
    EXPECT_EQ(t.SectionPrefix, "MoneyServer");
    for (int r = 1; r < t.SGrid.RowCount(); ++r)
      rows.push_back({t.SGrid.Cell(0, r), t.SGrid.Cell(1, r), t.SGrid.Cell(2, r), t.SGrid.Cell(3, r)});
    ui.Click(t.btnExit);
  });
  Run([&](TfrmConfigSet& d) {
    ui.Click(d.btnCheck);
    ui.CloseByUser(d);
  });
  // The numbers run 1, 2, 3 and not 1, 3, 4, so the speed test shows the list after the save has
  // renumbered it.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "主站", "10.0.0.1", "8001"},
                                                         {"2", "备用站", "funds.example.cn", ""},
                                                         {"3", "三号", "10.0.0.4", "8004"}}));
  // The list was left by its close button, which does not save, so this 3 comes from the save made
  // by the click on "测 速".
  EXPECT_EQ(StoredCount(), 3);
}

}  // namespace
}  // namespace vantrel
