// The IPv4 address edit: its dotted text, packed number and bytes, the user's edits as
// the system control reports them, and Enter moving on like Tab.

#include "controls/ip_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

// A new fixture object is built for each test, and its members in the order written. The backend
// comes first so that it exists while the form is created and destroyed, and form must precede
// edit because edit's initialiser dereferences it. The edit is held by reference only.
class IpEdit : public ::testing::Test {
 protected:
  THeadlessBackend ui;
  std::unique_ptr<TForm> form = CreateForm<TForm>("frmTest");
  TIPEdit& edit = form->Make<TIPEdit>(*form, "txtServerIP");
};

std::array<int, 4> BytesOf(const TIPEdit& e) { return {e.Field0(), e.Field1(), e.Field2(), e.Field3()}; }

TEST_F(IpEdit, ANewEditIsZeroAndTakesTheFocusByTab) {
  EXPECT_EQ(edit.IPText(), "0.0.0.0");
  EXPECT_EQ(edit.IP(), 0u);
  EXPECT_EQ(edit.Width(), 152);
  EXPECT_EQ(edit.Height(), 25);
  EXPECT_TRUE(edit.TabStop());
  EXPECT_FALSE(edit.Blank());
}

TEST_F(IpEdit, DottedTextIsReadAsFourBytes) {
  struct TCase {
    const char* Text;
    std::array<int, 4> Fields;
    const char* ReadBack;
    std::uint32_t Packed;
  };
  // Field 0 is the top byte of the packed number. 300 leaves 300 - 256 = 44, which is 0x2C. 256
  // and 512 both leave 0 and -1 wraps to 255, so the fourth row packs to 0xFF. A leading zero does
  // not mean octal: "010" gives 10, not 8.
  const TCase cases[] = {
      {"127.0.0.1", {127, 0, 0, 1}, "127.0.0.1", (127u << 24) + 1u},
      {"192.168.0.1", {192, 168, 0, 1}, "192.168.0.1", (192u << 24) + (168u << 16) + 1u},
      {"1.2.3.300", {1, 2, 3, 44}, "1.2.3.44", 0x0102032Cu},  // each number modulo 256
      {"256.512.0.-1", {0, 0, 0, 255}, "0.0.0.255", 0x000000FFu},
      {"010.0.0.+7", {10, 0, 0, 7}, "10.0.0.7", 0x0A000007u},
      {"255.255.255.255", {255, 255, 255, 255}, "255.255.255.255", 0xFFFFFFFFu},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    edit.SetIPText(c.Text);
    EXPECT_EQ(BytesOf(edit), c.Fields);
    EXPECT_EQ(edit.IPText(), c.ReadBack);
    EXPECT_EQ(edit.IP(), c.Packed);
    // The box holds a text exactly only when it reads back the same.
    EXPECT_EQ(TIPEdit::HoldsExactly(c.Text), std::string(c.Text) == c.ReadBack);
  }
}

TEST_F(IpEdit, TextThatIsNotFourNumbersIsRefusedAndChangesNothing) {
  // Too few or too many parts, an empty part, blanks at either end, letters and hex are all
  // refused. Wrapping has a limit too: 300 is taken modulo 256, but 99999999999 does not fit in 32
  // bits and throws.
  for (const char* text : {"proxy.example.com", "1.2.3", "1.2.3.", "1..3.4", "1.2.3.4.5", "1.2.x.4",
                           " 1.2.3.4", "1.2.3.4 ", "", "99999999999.0.0.1", "1.2.3.0x10"}) {
    SCOPED_TRACE(text);
    // The starting address is set before the handler is attached, so this write cannot be counted
    // as a change.
    edit.SetIPText("10.20.30.40");
    int changes = 0;
    edit.OnChange = [&](TComponent&) { ++changes; };
    EXPECT_THROW(edit.SetIPText(text), TConvertError);
    EXPECT_EQ(edit.IPText(), "10.20.30.40");
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(TIPEdit::HoldsExactly(text));
    // The handler holds a reference to changes, which ends with this pass of the loop, so it is
    // detached first.
    edit.OnChange = nullptr;
  }
}

TEST_F(IpEdit, PackedNumberAndBytesWriteThroughToTheShownFields) {
  edit.SetIP((192u << 24) + (168u << 16) + 1u);
  EXPECT_EQ(edit.Fields(), (std::array<int, 4>{192, 168, 0, 1}));
  edit.SetField2(7);
  EXPECT_EQ(edit.IPText(), "192.168.7.1");
  EXPECT_EQ(edit.IP(), (192u << 24) + (168u << 16) + (7u << 8) + 1u);
  // Only a change is shown and reported.
  std::vector<std::string> seen;
  edit.OnChange = [&](TComponent&) { seen.push_back(edit.IPText()); };
  // These two writes repeat what the edit already holds, so neither is reported. SetIP then alters
  // three fields at once and still gives a single report.
  edit.SetField2(7);
  edit.SetIPText("192.168.7.1");
  edit.SetField0(10);
  edit.SetIP(0x0A0A0A0A);
  EXPECT_EQ(seen, (std::vector<std::string>{"10.168.7.1", "10.10.10.10"}));
}

TEST_F(IpEdit, UserEditsAreStoredAsReportedAndCodeCanSetTheOldValueBack) {
  edit.SetIPText("10.0.0.1");
  const std::uint32_t before = edit.IP();
  std::vector<std::string> events;
  edit.OnFieldChange = [&](TComponent&, int field, int value) {
    events.push_back("field " + std::to_string(field) + "=" + std::to_string(value));
  };
  edit.OnChange = [&](TComponent&) { events.push_back("change " + edit.IPText()); };
  edit.NativeFieldChanged(3, 9);
  edit.NativeFieldChanged(1, -1);  // emptied by the user
  EXPECT_EQ(events,
            (std::vector<std::string>{"field 3=9", "change 10.0.0.9", "field 1=-1", "change 10.0.0.9"}));
  EXPECT_EQ(edit.Field1(), 0);
  EXPECT_FALSE(edit.Blank());
  // The value the user left is shown again when code sets it back.
  edit.SetIP(before);
  EXPECT_EQ(edit.Fields(), (std::array<int, 4>{10, 0, 0, 1}));
  // Blank needs all four fields empty; one emptied field was not enough above. The address of a
  // blank edit still reads as 0.0.0.0.
  for (int i = 0; i < 4; ++i) edit.NativeFieldChanged(i, -1);
  EXPECT_TRUE(edit.Blank());
  EXPECT_EQ(edit.IPText(), "0.0.0.0");
}

TEST_F(IpEdit, EnterMovesOnLikeTabInsteadOfClickingTheDefaultButton) {
  auto& next = form->Make<TEdit>(*form, "txtServerPort");
  auto& ok = form->Make<TButton>(*form, "btnOk");
  ok.SetDefault(true);
  int clicks = 0;
  ok.OnClick = [&](TComponent&) { ++clicks; };
  std::vector<char32_t> typed;
  // The edit's own key handler must still see the carriage return once, even though the key is
  // then used to move the focus.
  edit.OnKeyPress = [&](TComponent&, char32_t& ch) { typed.push_back(ch); };
  ASSERT_TRUE(ui.Focus(edit));
  ui.PressKey(*form, vk::Return);
  EXPECT_EQ(form->ActiveControl(), &next);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(next.Text(), "");  // the Enter's character went nowhere
  EXPECT_EQ(typed, std::vector<char32_t>{U'\r'});
  // Elsewhere Enter still clicks the default button.
  ui.PressKey(*form, vk::Return);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vantrel
