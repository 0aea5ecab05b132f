#pragma once

// The funds form's pages as data: one row per page, in page index order, with the names
// of what every page of that kind has (its sheet, account block, funds password group,
// bank password panel, memo, buttons and grid), its own rows in between, and the trade
// codes whose permissions and password rules it follows. The layout, the bindings, the
// clearing, the limits, the grid choice and the account change are loops over it.

#include <array>
#include <span>
#include <string_view>

#include "forms/permissions.h"
#include "forms/vantrel_layout.h"

namespace vantrel {

class TComponent;
class TfrmVantrel;

// The account inputs at the top of a page. Without BankNo only the market account.
struct TPageAccount {
  std::string_view TradeNoLabel = {}, TradeNo = {};
  std::string_view BankNoLabel = {}, BankNo = {};  // the picker
  std::string_view BankNameLabel = {}, BankName = {};
  std::string_view BankIdLabel = {}, BankId = {};  // hidden
  std::string_view Currency = {};                  // hidden; empty: none
};

// The funds password input with its label, key button, "*" marker and limit label, in
// the row at Top. Without Input the page has none.
struct TPageFundsPassword {
  std::string_view Label = {}, Input = {}, Key = {}, Marker = {}, Limit = {};
  int Top = 0;
};

// The hidden panel in the funds password's row that replaces it when the bank asks its
// own password. Without Panel the page has none.
struct TPageBankPassword {
  std::string_view Panel = {}, Label = {}, Input = {}, Key = {}, Limit = {};
};

struct TPageMemo {
  std::string_view Label = {}, Input = {};  // empty: none
  int Top = 0;
};

// A trade code of the page and the permission flag its system parameter sets.
struct TPageCode {
  std::string_view Code;
  bool TPermissionFlags::*Flag = nullptr;
};

using TPageHandler = void (TfrmVantrel::*)(TComponent&);

struct TVantrelPage {
  std::string_view Sheet = {};
  std::string_view Caption = {};
  TPageAccount Account = {};
  // Rows of the page between the account block and the password group.
  std::span<const TControlRow> RowsBefore = {};
  TPageFundsPassword FundsPassword = {};
  TPageBankPassword BankPassword = {};
  TPageMemo Memo = {};
  // Rows of the page after the memo: the buttons and what else it has.
  std::span<const TControlRow> RowsAfter = {};
  // The operation's button and its handler; empty: none.
  std::string_view OkButton = {};
  TPageHandler OnOk = nullptr;
  std::string_view ClearButton = {};
  // What the clear button empties, in this order, and what takes the focus after it
  // (empty: the focus stays).
  std::span<const std::string_view> Cleared = {};
  std::string_view FocusAfterClear = {};
  // Whether the page works with the foreign-exchange accounts (all others without).
  bool ForeignExchange = false;
  // What the account change does after the page's inputs show the account; null: the
  // first code's permission enables the operation button, and with a bank password panel
  // its password rule decides the input.
  void (TfrmVantrel::*OnAccountChanged)() = nullptr;
  // The result grid shown below the page.
  std::string_view Grid = {};
  // The page's operations by the index of its kind list (one for most pages); the first
  // code's flag decides whether the page's operation button is enabled.
  std::array<TPageCode, 2> Codes = {};
};

// The pages in page index order.
std::span<const TVantrelPage> VantrelPages();

// The sheet of the log page, the last page, which has no account.
inline constexpr std::size_t LogPageIndex = 8;

// The trade code whose permission sets `flag`; a flag without one is a programming error
// (std::logic_error).
const TPageCode& PermissionCode(bool TPermissionFlags::*flag);

}  // namespace vantrel
