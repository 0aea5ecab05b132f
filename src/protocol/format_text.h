#pragma once

// Fills the format texts of the deployment (hn0002, hn0003): only "%s" and "%d" are
// replaced, by the arguments in order; "%%" is one percent sign. The text comes from
// Bank.ini, so nothing in it may make the formatter read past its arguments: a "%s" or
// "%d" without an argument left, and any other "%" sequence, stays exactly as written.

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

std::string FormatText(std::string_view format, const std::vector<std::string>& args);

}  // namespace vantrel
