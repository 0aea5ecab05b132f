#pragma once

// The request classes by name, for the command-line client: creation by class name
// and access to a request's properties by property name, both without regard to case.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/bank_transfer.h"

namespace vantrel {

// Class names of every request that sends ("TBankLogin", "TVantrel" ...), in catalogue
// order, as the classes spell them. TQueryOrderID never sends and is not listed.
std::span<const std::string_view> RequestClassNames();

// The listed spelling of a class name given in any case; nothing when unknown.
std::optional<std::string_view> FindRequestClass(std::string_view className);

// A new request object of that class; nullptr when the name is unknown.
std::unique_ptr<TBankTransfer> CreateRequest(std::string_view className, TSession& session);

// The request's property of that name (case ignored); nothing when it has none.
std::optional<TBankTransfer::TProperty> FindProperty(TBankTransfer& request, std::string_view name);

// Sets a property from text: a string property takes the text exactly as given, a
// selector a decimal number from 0 to 255. False, with a message for the user in
// `error`, for an unknown name or a selector value that is not such a number.
bool SetProperty(TBankTransfer& request, std::string_view name, std::string_view value, std::string& error);

}  // namespace vantrel
