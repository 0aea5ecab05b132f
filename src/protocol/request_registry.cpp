#include "protocol/request_registry.h"

#include <array>

#include "common/text.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"

namespace vantrel {
namespace {

struct TRequestClass {
  std::string_view Name;
  std::unique_ptr<TBankTransfer> (*Create)(TSession&);
};

template <class T>
std::unique_ptr<TBankTransfer> Make(TSession& session) {
  return std::make_unique<T>(session);
}

constexpr std::array<TRequestClass, 15> kClasses{{
    {"TBankLogin", Make<TBankLogin>},
    {"TQuerySysParam", Make<TQuerySysParam>},
    {"TQueryIOCommValue", Make<TQueryIOCommValue>},
    {"TQueryWebUrl", Make<TQueryWebUrl>},
    {"TModifyMoneyPassWord", Make<TModifyMoneyPassWord>},
    {"TVantrel", Make<TVantrel>},
    {"TQueryTransferMore", Make<TQueryTransferMore>},
    {"TQueryBankMoney", Make<TQueryBankMoney>},
    {"TQueryCardMoeny", Make<TQueryCardMoeny>},
    {"TBuyBalanceRate", Make<TBuyBalanceRate>},
    {"TQueryRateMore", Make<TQueryRateMore>},
    {"TQueryMarketMoney", Make<TQueryMarketMoney>},
    {"TInMoneyApply", Make<TInMoneyApply>},
    {"TInMoneyApplyQuery", Make<TInMoneyApplyQuery>},
    {"TQueryVantrelState", Make<TQueryVantrelState>},
}};

constexpr std::array<std::string_view, kClasses.size()> kNames = [] {
  std::array<std::string_view, kClasses.size()> names{};
  for (std::size_t i = 0; i < kClasses.size(); ++i) names[i] = kClasses[i].Name;
  return names;
}();

const TRequestClass* FindClass(std::string_view name) {
  for (const auto& entry : kClasses) {
    if (EqualsNoCase(entry.Name, name)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const std::string_view> RequestClassNames() { return kNames; }

std::optional<std::string_view> FindRequestClass(std::string_view className) {
  const TRequestClass* entry = FindClass(className);
  if (entry == nullptr) return std::nullopt;
  return entry->Name;
}

std::unique_ptr<TBankTransfer> CreateRequest(std::string_view className, TSession& session) {
  const TRequestClass* entry = FindClass(className);
  return entry == nullptr ? nullptr : entry->Create(session);
}

std::optional<TBankTransfer::TProperty> FindProperty(TBankTransfer& request, std::string_view name) {
  for (const auto& property : request.Properties()) {
    if (EqualsNoCase(property.Name, name)) return property;
  }
  return std::nullopt;
}

bool SetProperty(TBankTransfer& request, std::string_view name, std::string_view value, std::string& error) {
  const auto property = FindProperty(request, name);
  if (!property) {
    error = "没有名为 " + std::string(name) + " 的属性";
    return false;
  }
  if (property->Text != nullptr) {
    *property->Text = std::string(value);
    return true;
  }
  if (property->Secret != nullptr) {
    *property->Secret = value;
    return true;
  }
  // A selector: decimal digits only, at most 255.
  unsigned number = 0;
  bool valid = !value.empty();
  for (char c : value) {
    if (c < '0' || c > '9' || number > 255) {
      valid = false;
      break;
    }
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (!valid || number > 255) {
    error = std::string(property->Name) + " 的值应为 0 到 255 之间的整数";
    return false;
  }
  *property->Selector = static_cast<std::uint8_t>(number);
  return true;
}

}  // namespace vantrel
