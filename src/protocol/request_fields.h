#pragma once

// Shared plumbing of the request classes: a class lists its fields once, as (name,
// member, rule) rows, and its body and its named properties both come from that list.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/bank_transfer.h"

namespace vantrel::request_fields {

using TFieldRule = TBankTransfer::TFieldRule;

// A field: a string member, a password member (TSecret) or a selector.
template <class T>
struct TMember {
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
  TFieldRule Rule;
  std::string_view Fixed;
};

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

// Base of a request class T whose fields are the rows of T::FieldList() and whose
// descriptor is T::ClassDescriptor.
template <class T>
class TDescribedRequest : public TBankTransfer {
 public:
  explicit TDescribedRequest(TSession& session) : TBankTransfer(session, T::ClassDescriptor, &BindFields) {}

 private:
  static std::vector<TField> BindFields(TBankTransfer& request) {
    return Bind<T>(static_cast<T&>(request), T::FieldList());
  }
};

}  // namespace vantrel::request_fields
