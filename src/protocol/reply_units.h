#pragma once

// The units the middleware writes its reply values in: amounts as whole fen, dates as
// yyyymmdd, times as hhmmss. Bank.ini's display lists say how a grid shows them; a reader
// that must show them alike whatever Bank.ini says (the command-line client) takes the
// units from here.

#include <string>
#include <string_view>

namespace vantrel {

enum class TReplyUnit { Text, Fen, Date, Time };

// By the reply field's name, without regard to case.
TReplyUnit ReplyUnitOf(std::string_view fieldName);

// The value in its plain form: fen as yuan with two decimals ("10000" -> "100.00", blank
// -> "0.00"), dates as yyyy-mm-dd, times as hh:mm:ss. A value not written in its unit
// stays as it came, so nothing is shown as an amount or date it is not.
std::string PlainReplyValue(TReplyUnit unit, std::string_view value);

}  // namespace vantrel
