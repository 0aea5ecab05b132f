#pragma once

// Shared plumbing of the request classes: a class lists its body fields once, as
// (name, member) pairs, and both its body and its named properties come from that list.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/bank_transfer.h"

namespace vantrel::request_fields {

// A body field: a string member, or a password member (TSecret).
template <class T>
struct TMember {
  constexpr TMember(std::string_view name, std::string T::*text) : Name(name), Text(text) {}
  constexpr TMember(std::string_view name, TSecret T::*secret) : Name(name), Secret(secret) {}

  std::string_view Name;
  std::string T::*Text = nullptr;
  TSecret T::*Secret = nullptr;
};

using TBody = std::vector<std::pair<std::string, std::string>>;

// The members' values, in list order, under their names.
template <class T>
TBody Values(const T& request, std::span<const TMember<T>> members) {
  TBody body;
  body.reserve(members.size() + 3);
  for (const auto& m : members)
    body.emplace_back(std::string(m.Name), m.Text ? request.*(m.Text) : std::string(request.*(m.Secret)));
  return body;
}

// The members as properties.
template <class T>
void AddProperties(std::vector<TBankTransfer::TProperty>& out, T& request,
                   std::span<const TMember<T>> members) {
  for (const auto& m : members) {
    if (m.Text)
      out.push_back({m.Name, &(request.*(m.Text)), nullptr});
    else
      out.push_back({m.Name, nullptr, nullptr, &(request.*(m.Secret))});
  }
}

// The header values every request lets its caller set.
inline void AddHeaderProperties(std::vector<TBankTransfer::TProperty>& out, TBankTransfer& request) {
  out.push_back({"BankID", &request.BankID, nullptr});
  out.push_back({"SubCode", &request.SubCode, nullptr});
}

// Properties of a class that has only its body fields and the header values.
template <class T>
std::vector<TBankTransfer::TProperty> PlainProperties(T& request, std::span<const TMember<T>> members) {
  std::vector<TBankTransfer::TProperty> props;
  AddProperties(props, request, members);
  AddHeaderProperties(props, request);
  return props;
}

// Every body ends with the moment it was built.
inline void AddTradeStamp(TBody& body, std::string date, std::string time) {
  body.emplace_back("TradeDate", std::move(date));
  body.emplace_back("TradeTime", std::move(time));
}

// Overrides the value sent for one field, whatever its property holds.
inline void Force(TBody& body, std::string_view name, std::string value) {
  for (auto& [fieldName, fieldValue] : body) {
    if (fieldName == name) fieldValue = std::move(value);
  }
}

}  // namespace vantrel::request_fields
