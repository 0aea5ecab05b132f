// The painted controls of the funds form as screen readers and automation tools read them:
// AccessibleObjectFromWindow on each control's window, as a tool in the trader's session
// does, after the trader has driven the form with the mouse and the keyboard.

#include <windows.h>
// (needs the types of windows.h)
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/record_set.h"
#include "common/wide_text.h"
#include "controls/on_screen_keyboard.h"
#include "desktop_lock_win.h"
#include "forms/library_state.h"
#include "forms/vantrel_form.h"
#include "message_pump_win.h"
#include "protocol/requests_session.h"
#include "test_support.h"
#include "ui/application.h"
#include "vantrel-middleware/middleware_server.h"
#include "vantrel-middleware/scenario.h"
#include "win32/com_ref.h"
#include "win32/com_scope.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

using TAcc = TComRef<IAccessible>;

VARIANT Child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string Taken(HRESULT hr, BSTR text) {
  std::string out = SUCCEEDED(hr) && text ? NarrowToUtf8(std::wstring(text, SysStringLen(text))) : "";
  SysFreeString(text);
  return out;
}
std::string Name(const TAcc& acc, LONG id = CHILDID_SELF) {
  BSTR text = nullptr;
  const HRESULT hr = acc->get_accName(Child(id), &text);
  return Taken(hr, text);
}
std::string Value(const TAcc& acc, LONG id = CHILDID_SELF) {
  BSTR text = nullptr;
  const HRESULT hr = acc->get_accValue(Child(id), &text);
  return Taken(hr, text);
}

LONG Role(const TAcc& acc, LONG id = CHILDID_SELF) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(acc->get_accRole(Child(id), &v), S_OK);
  return v.vt == VT_I4 ? v.lVal : -1;
}
LONG State(const TAcc& acc, LONG id = CHILDID_SELF) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(acc->get_accState(Child(id), &v), S_OK);
  return v.vt == VT_I4 ? v.lVal : 0;
}
LONG ChildCount(const TAcc& acc) {
  LONG n = -1;
  EXPECT_EQ(acc->get_accChildCount(&n), S_OK);
  return n;
}
// A child that is an object of its own (a grid row).
TAcc ChildObject(const TAcc& acc, LONG id) {
  TComRef<IDispatch> dispatch;
  EXPECT_EQ(acc->get_accChild(Child(id), reinterpret_cast<IDispatch**>(dispatch.Put())), S_OK);
  return dispatch.As<IAccessible>(IID_IAccessible);
}

// What a tool calls first; oleacc as the system has it (the library does not link it).
TAcc ClientObjectOf(HWND wnd) {
  static const auto fromWindow = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
  TAcc acc;
  if (!fromWindow) {
    ADD_FAILURE() << "oleacc has no AccessibleObjectFromWindow";
    return acc;
  }
  EXPECT_EQ(fromWindow(wnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, acc.Put()), S_OK);
  return acc;
}

class AccessibleWin : public ::testing::Test {
  testwin::TDesktopLock desktopLock_;  // first: held while the windows live
 protected:
  void SetUp() override {
    sim = std::make_unique<middleware::TMiddlewareServer>(
        middleware::ParseScenario(std::string(middleware::ShippedScenarioText()), "test"),
        middleware::TServerOptions{});
    sim->Start();
    TBankLogin login(state.Session);
    login.Paras.Host = "127.0.0.1";
    login.Paras.Port = sim->Port();
    login.Paras.CustTradeID = "A001";
    login.Paras.CustMoneyPwd = "123456";
    ASSERT_TRUE(login.Execute()) << login.LastMsg;
    state.Session.SessionDataSet.CopyFrom(login.DataSet);
    state.Forms.CurrentBank.MoneyPass = "123456";
    WriteFileAtomic(home.Path() + "Bank.ini",
                    ReadWholeFile(std::string(VANTREL_SOURCE_DIR) + "/config/Bank.ini").value());

    form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state);
    form->SetTradeNo("A001");
    form->ShowForm();
    Pump();
  }
  void TearDown() override {
    if (SoftKeyboard() != nullptr) SoftKeyboard()->Close();
    Pump();
    Application().FreeReleasedForms();
    form.reset();
  }

  void Pump() { testwin::Pump(backend); }
  bool PumpUntil(const std::function<bool()>& condition) { return testwin::PumpUntil(backend, condition); }
  HWND Wnd(const TControl& control) {
    HWND wnd = backend.WindowOf(control);
    EXPECT_NE(wnd, nullptr) << control.Name();
    return wnd;
  }

  // A left click at a client point of the window, as the mouse gives it.
  void ClickAt(HWND wnd, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(wnd, WM_LBUTTONUP, 0, at);
    Pump();
  }
  void Click(const TControl& control) {
    HWND wnd = Wnd(control);
    RECT r{};
    GetClientRect(wnd, &r);
    ClickAt(wnd, r.right / 2, r.bottom / 2);
  }
  void Type(const TControl& edit, const std::wstring& text) {
    Click(edit);
    for (wchar_t ch : text) PostMessageW(Wnd(edit), WM_CHAR, ch, 1);
    Pump();
  }
  // The page tab `index` of the funds form's page control, clicked.
  void ClickPage(int index) {
    HWND tabs = Wnd(form->PageControl);
    RECT r{};
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
    ClickAt(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return form->PageControl.ActivePageIndex() == index; }));
  }
  void QueryDetails() {
    ClickPage(1);
    Click(form->btnOk2);
    ASSERT_TRUE(PumpUntil([&] {
      const TRecordSet* set = form->DBMoreGrid.DataSet();
      return set != nullptr && set->Active() && set->RecordCount() > 0;
    }));
  }

  TComScope com;
  TempDir home;
  TPathsScope paths{home.Path()};
  TWin32Backend backend;
  TWin32Installation installed{backend};
  TLibraryState state;
  std::unique_ptr<middleware::TMiddlewareServer> sim;
  std::unique_ptr<TfrmVantrel> form;
};

TEST_F(AccessibleWin, TheDetailsGridIsATableOfTheHeaderTheRecordsAndTheSums) {
  QueryDetails();
  TDBGrid& grid = form->DBMoreGrid;
  const int rows = grid.DataSet()->RecordCount();
  const TAcc table = ClientObjectOf(Wnd(grid));
  ASSERT_TRUE(table);
  EXPECT_EQ(Role(table), ROLE_SYSTEM_TABLE);
  EXPECT_EQ(Name(table), "DBMoreGrid");
  std::vector<int> columns;
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (grid.Column(c).Visible) columns.push_back(c);
  ASSERT_FALSE(columns.empty());
  ASSERT_GT(grid.FooterRowCount, 0);
  ASSERT_EQ(ChildCount(table), rows + 2);

  const TAcc header = ChildObject(table, 1);
  ASSERT_TRUE(header);
  EXPECT_EQ(Role(header), ROLE_SYSTEM_ROW);
  ASSERT_EQ(ChildCount(header), static_cast<LONG>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(Role(header, static_cast<LONG>(i + 1)), ROLE_SYSTEM_COLUMNHEADER);
    EXPECT_EQ(Name(header, static_cast<LONG>(i + 1)), grid.Column(columns[i]).Title.Caption);
  }
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE(r);
    const TAcc row = ChildObject(table, r + 2);
    ASSERT_TRUE(row);
    EXPECT_EQ(Role(row), ROLE_SYSTEM_ROW);
    ASSERT_EQ(ChildCount(row), static_cast<LONG>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const LONG id = static_cast<LONG>(i + 1);
      EXPECT_EQ(Role(row, id), ROLE_SYSTEM_CELL);
      EXPECT_EQ(Name(row, id), grid.Column(columns[i]).Title.Caption);
      EXPECT_EQ(Value(row, id), grid.CellDisplayText(columns[i], r));
    }
  }
  // The record set's own texts where the grid shows them as stored, the amounts as yuan.
  const TAcc first = ChildObject(table, 2);
  const auto valueOf = [&](const std::string& field) {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (grid.Column(columns[i]).FieldName == field) return Value(first, static_cast<LONG>(i + 1));
    return std::string("(no column)");
  };
  grid.DataSet()->First();
  Pump();
  EXPECT_EQ(valueOf("CompWaterID"), grid.DataSet()->FieldByName("CompWaterID").AsString());
  EXPECT_EQ(valueOf("ChangeMoney"), grid.DataSet()->FieldByName("ChangeMoney").AsString());

  // The sums row last, named by its first cell.
  const TAcc sums = ChildObject(table, rows + 2);
  ASSERT_TRUE(sums);
  EXPECT_EQ(Name(sums), grid.FooterText(columns.front()));
  EXPECT_EQ(Value(sums, 1), grid.FooterText(columns.front()));

  // The current row is the selection.
  VARIANT selection;
  VariantInit(&selection);
  ASSERT_EQ(table->get_accSelection(&selection), S_OK);
  ASSERT_EQ(selection.vt, VT_DISPATCH);
  TComRef<IDispatch> selected(selection.pdispVal);
  const TAcc selectedRow = selected.As<IAccessible>(IID_IAccessible);
  EXPECT_TRUE(State(selectedRow) & STATE_SYSTEM_SELECTED);
  EXPECT_EQ(Name(selectedRow), Name(first));
}

TEST_F(AccessibleWin, TheDirectionStripsTabsAreSelectedByTheirDefaultActionAsByAClick) {
  QueryDetails();
  TRedTabSet& strip = form->RTBIOKind;
  const TAcc list = ClientObjectOf(Wnd(strip));
  ASSERT_TRUE(list);
  EXPECT_EQ(Role(list), ROLE_SYSTEM_PAGETABLIST);
  ASSERT_EQ(ChildCount(list), 3);
  ASSERT_EQ(strip.TabIndex(), 0);
  for (LONG id = 1; id <= 3; ++id) {
    EXPECT_EQ(Role(list, id), ROLE_SYSTEM_PAGETAB);
    EXPECT_EQ(Name(list, id), strip.Tabs()[id - 1]);
    EXPECT_EQ((State(list, id) & STATE_SYSTEM_SELECTED) != 0, id == 1) << id;
  }
  EXPECT_EQ(Name(list, 2), "入金");

  // A tool picks "入金": the strip selects it and the details show the deposits only.
  ASSERT_EQ(list->accDoDefaultAction(Child(2)), S_OK);
  Pump();
  EXPECT_EQ(strip.TabIndex(), 1);
  EXPECT_FALSE(State(list, 1) & STATE_SYSTEM_SELECTED);
  EXPECT_TRUE(State(list, 2) & STATE_SYSTEM_SELECTED);
  TRecordSet& details = *form->DBMoreGrid.DataSet();
  ASSERT_GT(details.RecordCount(), 0);
  for (details.First(); !details.Eof(); details.Next())
    EXPECT_EQ(details.FieldByName("TradeType").AsString(), "1");
  EXPECT_EQ(ChildCount(ClientObjectOf(Wnd(form->DBMoreGrid))), details.RecordCount() + 2);
  EXPECT_EQ(list->accDoDefaultAction(Child(4)), E_INVALIDARG);
}

TEST_F(AccessibleWin, TheMoneyPanelReadsTheAmountTypedIntoTheAmountBox) {
  TQxMoneyPanel& panel = form->QxMoneyPanel;
  Type(form->txtMoney1, L"100");
  ASSERT_EQ(form->txtMoney1.Text(), "100");
  const TAcc amount = ClientObjectOf(Wnd(panel));
  ASSERT_TRUE(amount);
  EXPECT_EQ(Role(amount), ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(Name(amount), "金额");
  EXPECT_EQ(Value(amount), panel.ConvertToChinese() ? "100.00 壹零零.零零" : "100.00");
  EXPECT_EQ(ChildCount(amount), 0);
}

TEST_F(AccessibleWin, AKeyOfTheOnScreenKeyboardTypesThroughItsDefaultAction) {
  Click(form->btnKey1);
  TfFormSK* kb = SoftKeyboard();
  ASSERT_NE(kb, nullptr);
  Pump();
  ASSERT_EQ(form->ActiveControl(), &form->txtMoneyPass1);
  const TAcc keys = ClientObjectOf(Wnd(*kb));
  ASSERT_TRUE(keys);
  EXPECT_EQ(Role(keys), ROLE_SYSTEM_GROUPING);
  ASSERT_EQ(ChildCount(keys), TfFormSK::KeyCount + 3);
  LONG seven = 0;
  for (LONG id = 1; id <= ChildCount(keys); ++id) {
    EXPECT_EQ(Role(keys, id), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_FALSE(Name(keys, id).empty()) << id;
    if (Name(keys, id) == "7") seven = id;
  }
  ASSERT_NE(seven, 0);
  ASSERT_EQ(keys->accDoDefaultAction(Child(seven)), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return TfrmVantrel::UnmaskPassword(form->txtMoneyPass1.Text()) == "7"; }));

  // The key's own window is the same push button.
  TSoftKeyButton* key = nullptr;
  for (int code = 1; code <= TfFormSK::KeyCount; ++code)
    if (kb->Btn(code).Caption() == "8") key = &kb->Btn(code);
  ASSERT_NE(key, nullptr);
  const TAcc eight = ClientObjectOf(Wnd(*key));
  EXPECT_EQ(Role(eight), ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(Name(eight), "8");
  ASSERT_EQ(eight->accDoDefaultAction(Child(CHILDID_SELF)), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return TfrmVantrel::UnmaskPassword(form->txtMoneyPass1.Text()) == "78"; }));

  // The password input tells its role, never what it holds.
  const TAcc password = ClientObjectOf(Wnd(form->txtMoneyPass1));
  ASSERT_TRUE(password);
  for (const std::string& told : {Name(password), Value(password)}) {
    EXPECT_EQ(told.find("78"), std::string::npos) << told;
    EXPECT_EQ(told.find(form->txtMoneyPass1.Text()), std::string::npos);
  }
  EXPECT_TRUE(State(password) & STATE_SYSTEM_PROTECTED);
}

TEST_F(AccessibleWin, TheObjectsOfAClosedFormAnswerThatTheirControlIsGone) {
  QueryDetails();
  ClickPage(0);
  Click(form->btnKey1);
  ASSERT_NE(SoftKeyboard(), nullptr);
  Pump();
  std::vector<TAcc> objects{ClientObjectOf(Wnd(form->DBMoreGrid)), ClientObjectOf(Wnd(form->RTBIOKind)),
                            ClientObjectOf(Wnd(form->QxMoneyPanel)), ClientObjectOf(Wnd(*SoftKeyboard()))};
  objects.push_back(ChildObject(objects[0], 2));  // a row
  for (const TAcc& acc : objects) ASSERT_TRUE(acc);
  SoftKeyboard()->Close();
  Pump();
  Application().FreeReleasedForms();
  form.reset();
  Pump();
  for (const TAcc& acc : objects) {
    LONG n = 0;
    EXPECT_EQ(acc->get_accChildCount(&n), CO_E_OBJNOTCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(acc->get_accName(Child(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(name, nullptr);
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(acc->get_accRole(Child(CHILDID_SELF), &role), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(acc->accDoDefaultAction(Child(1)), CO_E_OBJNOTCONNECTED);
    LONG x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(acc->accLocation(&x, &y, &w, &h, Child(CHILDID_SELF)), CO_E_OBJNOTCONNECTED);
  }
}

struct THeardEvent {
  DWORD Event;
  HWND Wnd;
  LONG Object;
  LONG Child;
  bool operator==(const THeardEvent&) const = default;
};
std::vector<THeardEvent>& HeardEvents() {
  static std::vector<THeardEvent> heard;
  return heard;
}
void CALLBACK HearEvent(HWINEVENTHOOK, DWORD event, HWND wnd, LONG object, LONG child, DWORD, DWORD) {
  HeardEvents().push_back({event, wnd, object, child});
}

TEST_F(AccessibleWin, FocusSelectionAndValueChangesAreToldToTools) {
  QueryDetails();
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, HearEvent,
                                             GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  TDBGrid& grid = form->DBMoreGrid;
  ASSERT_GE(grid.DataSet()->RecordCount(), 2);
  struct TCase {
    const char* What;
    std::function<void()> Do;
    HWND Wnd;
    DWORD Event;
    LONG Child;
  };
  const std::optional<TRect> secondRow = grid.CellRect(0, 1);
  ASSERT_TRUE(secondRow);
  const TCase cases[] = {
      {"a click on the second row selects it",
       [&] { ClickAt(Wnd(grid), secondRow->Left + 4, secondRow->Top + 4); }, Wnd(grid),
       EVENT_OBJECT_SELECTION, 3},
      {"and focuses it, the grid having the focus", [] {}, Wnd(grid), EVENT_OBJECT_FOCUS, 3},
      {"a tab picked by a tool", [&] { ClientObjectOf(Wnd(form->RTBIOKind))->accDoDefaultAction(Child(3)); },
       Wnd(form->RTBIOKind), EVENT_OBJECT_SELECTION, 3},
      {"an amount typed",
       [&] {
         ClickPage(0);
         Type(form->txtMoney1, L"5");
       },
       Wnd(form->QxMoneyPanel), EVENT_OBJECT_VALUECHANGE, CHILDID_SELF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Do();
    const THeardEvent expected{c.Event, c.Wnd, OBJID_CLIENT, c.Child};
    EXPECT_TRUE(PumpUntil([&] {
      for (const THeardEvent& e : HeardEvents())
        if (e == expected) return true;
      return false;
    }));
  }
  UnhookWinEvent(hook);
}

}  // namespace
}  // namespace vantrel
