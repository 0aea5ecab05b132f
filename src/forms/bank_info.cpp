#include "forms/bank_info.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "common/record_set.h"

namespace vantrel {

namespace {

// The text of the current row's field; none when the set lacks the field.
std::optional<std::string> FieldText(TRecordSet& set, std::string_view name) {
  const int field = set.FieldIndex(name);
  if (field < 0) return std::nullopt;
  return set.GetText(field);
}

// The current row's field as a 32-bit integer, blank as 0; none when the set lacks the
// field or the value is no such integer.
std::optional<int> FieldInteger(TRecordSet& set, std::string_view name) {
  const int field = set.FieldIndex(name);
  if (field < 0) return std::nullopt;
  std::int64_t value = 0;
  try {
    value = set.GetInteger(field);
  } catch (const TRecordSetError&) {
    return std::nullopt;
  }
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

bool ReadBankInfo(TRecordSet& accounts, bool netBank, TBankInfo& bank) {
  if (!accounts.Active() || accounts.RecNo() == 0) return false;
  auto bankID = FieldText(accounts, "BankID");
  auto bankName = FieldText(accounts, "BankName");
  auto acctNo = FieldText(accounts, "CustBankAcctNo");
  const auto moneyType = FieldInteger(accounts, "MoneyType");
  auto compId = FieldText(accounts, "CompId");
  if (!bankID || !bankName || !acctNo || !moneyType || !compId) return false;
  bank.BankID = std::move(*bankID);
  bank.BankName = std::move(*bankName);
  bank.CustBankAcctNo = std::move(*acctNo);
  bank.MoneyType = *moneyType;
  bank.CompId = std::move(*compId);
  if (netBank) {
    const auto bankType = FieldInteger(accounts, "BankType");
    auto url = FieldText(accounts, "Url");
    if (bankType && url) {
      bank.BankType = *bankType;
      bank.Url = std::move(*url);
    }
  }
  return true;
}

}  // namespace vantrel
