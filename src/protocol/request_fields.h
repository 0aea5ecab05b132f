#pragma once

// Shared plumbing of the request classes: a class lists its fields once, as (name,
// member, rule) rows, and its body and its named properties both come from that list.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/bank_transfer.h"
#include "protocol/request_descriptor.h"

namespace vantrel::request_fields {

using TFieldRule = TBankTransfer::TFieldRule;

// A field: a string member, a password member (TSecret) or a selector.
template <class T>
struct TMember {
  constexpr TMember() = default;  // a slot of Join's result, filled at once
  constexpr TMember(std::string_view name, std::string T::*text, TFieldRule rule = TFieldRule::Sent,
                    std::string_view fixed = {})
      : Name(name), Text(text), Rule(rule), Fixed(fixed) {}
  constexpr TMember(std::string_view name, TSecret T::*secret, TFieldRule rule = TFieldRule::Sent)
      : Name(name), Secret(secret), Rule(rule) {}
  constexpr TMember(std::string_view name, std::uint8_t T::*selector)
      : Name(name), Selector(selector), Rule(TFieldRule::NotSent) {}

  std::string_view Name;
  std::string T::*Text = nullptr;
  TSecret T::*Secret = nullptr;
  std::uint8_t T::*Selector = nullptr;
  TFieldRule Rule = TFieldRule::Sent;
  std::string_view Fixed;
};

// One field list made of runs in wire order: the rows of member groups (see
// request_members.h) and the class's own rows.
template <class T, std::size_t... N>
constexpr std::array<TMember<T>, (N + ...)> Join(const std::array<TMember<T>, N>&... runs) {
  std::array<TMember<T>, (N + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(runs.begin(), runs.end(), at)), ...);
  return all;
}

// The rows bound to one request object's members.
template <class T>
std::vector<TBankTransfer::TField> Bind(T& request, std::span<const TMember<T>> members) {
  std::vector<TBankTransfer::TField> fields;
  fields.reserve(members.size());
  for (const auto& m : members) {
    TBankTransfer::TProperty property{m.Name};
    if (m.Text) property.Text = &(request.*(m.Text));
    if (m.Secret) property.Secret = &(request.*(m.Secret));
    if (m.Selector) property.Selector = &(request.*(m.Selector));
    fields.push_back({property, m.Rule, m.Fixed});
  }
  return fields;
}

// Base of a request class T: its descriptor is Described, its fields are the rows of
// T::FieldList().
template <class T, const TRequestDescriptor& Described>
class TDescribedRequest : public TBankTransfer {
 public:
  static constexpr const TRequestDescriptor& ClassDescriptor = Described;
  explicit TDescribedRequest(TSession& session) : TBankTransfer(session, Described, &BindFields) {}

 private:
  static std::vector<TField> BindFields(TBankTransfer& request) {
    return Bind<T>(static_cast<T&>(request), T::FieldList());
  }
};

}  // namespace vantrel::request_fields
