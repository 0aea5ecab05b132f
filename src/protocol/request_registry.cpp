#include "protocol/request_registry.h"

#include <array>

#include "common/text.h"
#include "protocol/requests_funds.h"
#include "protocol/requests_session.h"

namespace vantrel {
namespace {

struct TRequestClass {
  const TRequestDescriptor& Descriptor;
  std::unique_ptr<TBankTransfer> (*Create)(TSession&);
};

template <class T>
std::unique_ptr<TBankTransfer> Make(TSession& session) {
  return std::make_unique<T>(session);
}

template <class T>
constexpr TRequestClass Entry() {
  return {T::ClassDescriptor, Make<T>};
}

// Every class, the ones that send in catalogue order.
constexpr std::array<TRequestClass, 16> kClasses{{
    Entry<TBankLogin>(),
    Entry<TQuerySysParam>(),
    Entry<TQueryIOCommValue>(),
    Entry<TQueryWebUrl>(),
    Entry<TModifyMoneyPassWord>(),
    Entry<TVantrel>(),
    Entry<TQueryTransferMore>(),
    Entry<TQueryBankMoney>(),
    Entry<TQueryCardMoeny>(),
    Entry<TBuyBalanceRate>(),
    Entry<TQueryRateMore>(),
    Entry<TQueryMarketMoney>(),
    Entry<TInMoneyApply>(),
    Entry<TInMoneyApplyQuery>(),
    Entry<TQueryVantrelState>(),
    Entry<TQueryOrderID>(),
}};

constexpr std::size_t kSending = [] {
  std::size_t count = 0;
  for (const auto& entry : kClasses) count += entry.Descriptor.Sends() ? 1 : 0;
  return count;
}();

constexpr std::array<std::string_view, kSending> kNames = [] {
  std::array<std::string_view, kSending> names{};
  std::size_t i = 0;
  for (const auto& entry : kClasses)
    if (entry.Descriptor.Sends()) names[i++] = entry.Descriptor.ClassName;
  return names;
}();

constexpr std::array<const TRequestDescriptor*, kClasses.size()> kDescriptors = [] {
  std::array<const TRequestDescriptor*, kClasses.size()> all{};
  for (std::size_t i = 0; i < kClasses.size(); ++i) all[i] = &kClasses[i].Descriptor;
  return all;
}();

// Only the classes that send can be made by name.
const TRequestClass* FindClass(std::string_view name) {
  for (const auto& entry : kClasses) {
    if (entry.Descriptor.Sends() && EqualsNoCase(entry.Descriptor.ClassName, name)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const std::string_view> RequestClassNames() { return kNames; }

std::optional<std::string_view> FindRequestClass(std::string_view className) {
  const TRequestClass* entry = FindClass(className);
  if (entry == nullptr) return std::nullopt;
  return entry->Descriptor.ClassName;
}

std::span<const TRequestDescriptor* const> RequestDescriptors() { return kDescriptors; }

const TRequestDescriptor* FindRequestByTradeCode(std::string_view tradeCode) {
  if (tradeCode.empty()) return nullptr;
  for (const TRequestDescriptor* request : kDescriptors) {
    for (const TTrade& trade : request->Trades)
      if (trade.Code == tradeCode) return request;
  }
  return nullptr;
}

std::unique_ptr<TBankTransfer> CreateRequest(std::string_view className, TSession& session) {
  const TRequestClass* entry = FindClass(className);
  return entry == nullptr ? nullptr : entry->Create(session);
}

// The returned property is a copy, but its pointers lead to the request's own storage, so use it
// only while the request lives.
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
