// The funds form's page table against the form it builds: every row names its own sheet,
// controls on that sheet, and every trade code stands for one permission.

#include "forms/vantrel_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

// Climbs the parent chain and compares addresses, so a control nested in a panel counts as on the
// sheet that holds the panel. The walk starts at the parent: a sheet is not on itself.
bool OnSheet(const TControl& control, const TTabSheet& sheet) {
  for (const TControl* up = control.Parent(); up != nullptr; up = up->Parent())
    if (up == &sheet) return true;
  return false;
}

class VantrelPageTable : public VantrelForm {};

TEST_F(VantrelPageTable, EachPageRowIsItsSheetWithItsControls) {
  auto form = TfrmNoneForm::Create<TfrmVantrel>(0, true, state_);
  const std::span<const TVantrelPage> pages = VantrelPages();
  // The loop uses one index for both the table and the page control, so a difference in length
  // must stop the test here.
  ASSERT_EQ(pages.size(), form->PageControl.Pages().size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const TVantrelPage& page = pages[i];
    SCOPED_TRACE(std::string(page.Sheet));
    const TTabSheet& sheet = *form->PageControl.Page(static_cast<int>(i));
    EXPECT_EQ(sheet.Name(), page.Sheet);
    EXPECT_EQ(sheet.Caption(), page.Caption);
    const TPageAccount& a = page.Account;
    const TPageFundsPassword& f = page.FundsPassword;
    const TPageBankPassword& b = page.BankPassword;
    std::vector<std::string_view> names = {
        a.TradeNoLabel,  a.TradeNo,     a.BankNoLabel,    a.BankNo,
        a.BankNameLabel, a.BankName,    a.BankIdLabel,    a.BankId,
        a.Currency,      f.Label,       f.Input,          f.Key,
        f.Marker,        f.Limit,       b.Panel,          b.Label,
        b.Input,         b.Key,         b.Limit,          page.Memo.Label,
        page.Memo.Input, page.OkButton, page.ClearButton, page.FocusAfterClear};
    names.insert(names.end(), page.Cleared.begin(), page.Cleared.end());
    for (std::string_view name : names) {
      // An empty name means that the page has no such control.
      if (name.empty()) continue;
      const auto* control = form->Find<TControl>(name);
      // Fatal, because the next check dereferences the control.
      ASSERT_NE(control, nullptr) << name;
      EXPECT_TRUE(OnSheet(*control, sheet)) << name;
    }
    // The operation button runs its handler and the clear button clears.
    if (!page.OkButton.empty()) {
      EXPECT_TRUE(form->Find<TButton>(page.OkButton)->OnClick) << page.OkButton;
    }
    if (!page.ClearButton.empty()) {
      EXPECT_TRUE(form->Find<TButton>(page.ClearButton)->OnClick) << page.ClearButton;
    }
  }
}

TEST(VantrelPages, EachTradeCodeStandsOnceForItsPermission) {
  std::set<std::string_view> codes;
  for (const TVantrelPage& page : VantrelPages()) {
    for (const TPageCode& code : page.Codes) {
      // A code without a flag grants no permission, so it takes no part in the uniqueness check.
      if (code.Flag == nullptr) continue;
      SCOPED_TRACE(std::string(code.Code));
      EXPECT_EQ(code.Code.size(), 5u);
      // The set spans all pages, so a code repeated on another page fails here too.
      EXPECT_TRUE(codes.insert(code.Code).second);
      // The way back from flag to code: if two codes shared a flag, the look-up could return only
      // one of them and the other would fail.
      EXPECT_EQ(PermissionCode(code.Flag).Code, code.Code);
    }
  }
  // This permission has a code although no flagged row of the page table carries it, as the next
  // check shows.
  EXPECT_EQ(PermissionCode(&TPermissionFlags::StateQuery).Code, "90015");
  EXPECT_FALSE(codes.contains("90015"));
  // A flag that no trade code sets has no code to ask for.
  EXPECT_THROW(PermissionCode(&TPermissionFlags::IfRate), std::logic_error);
}

}  // namespace
}  // namespace vantrel
