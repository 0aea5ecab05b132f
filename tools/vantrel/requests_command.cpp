// vantrel requests: every request class that `request` can send, with its trade codes, its
// fields and its selectors, read from the request descriptors and the classes' own field
// lists, so the list never differs from what goes on the wire.

#include <string>
#include <vector>

#include "cli.h"
#include "protocol/request_descriptor.h"
#include "protocol/request_registry.h"
#include "protocol/session.h"

namespace vantrel::cli {

const std::string_view RequestsCommandUsage =
    "  requests                    列出 session 的 request 命令可发送的请求类：交易码、属性（* "
    "为密码）和选择项\n";

namespace {

struct TRequestListing {
  std::string ClassName;
  std::string Trades;     // "90004" or "Direction=0: 90005, Direction=1: 90004"
  std::string Selectors;  // the selectors that must be given
  std::vector<std::string> Fields;
  bool MovesMoney = false;
};

std::string TradesOf(const TRequestDescriptor& descriptor, std::string_view selector) {
  if (descriptor.Trades[1].Code.empty() || selector.empty()) return std::string(descriptor.TradeCode());
  std::string trades;
  for (std::size_t value = 0; value < descriptor.Trades.size(); ++value) {
    if (!trades.empty()) trades += ", ";
    trades +=
        std::string(selector) + "=" + std::to_string(value) + ": " + std::string(descriptor.TradeCode(value));
  }
  return trades;
}

std::vector<TRequestListing> Listings(TNetState& net) {
  TSession session(net);
  std::vector<TRequestListing> listings;
  for (std::string_view className : RequestClassNames()) {
    const auto request = CreateRequest(className, session);
    if (!request || request->Descriptor() == nullptr) continue;
    TRequestListing listing;
    listing.ClassName = std::string(className);
    listing.MovesMoney = request->Descriptor()->MovesMoney;
    std::string selector;
    for (const auto& property : request->Properties()) {
      if (property.Selector != nullptr) {
        if (!listing.Selectors.empty()) listing.Selectors += " ";
        listing.Selectors += std::string(property.Name) + "=0|1";
        if (selector.empty()) selector = std::string(property.Name);
        continue;
      }
      listing.Fields.push_back(std::string(property.Name) + (property.Secret != nullptr ? "*" : ""));
    }
    if (!request->Descriptor()->BadSelector.empty() && !listing.Selectors.empty())
      listing.Selectors += "（" + std::string(request->Descriptor()->BadSelector) + "）";
    listing.Trades = TradesOf(*request->Descriptor(), selector);
    listings.push_back(std::move(listing));
  }
  // The objects made for the listing are gone: the session closes with nothing bound.
  session.Close();
  return listings;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace

int RunRequestsCommand(TCliContext& context, std::span<const std::string> args) {
  if (!args.empty()) throw TUsageError{"requests 不带参数"};
  const std::vector<TRequestListing> listings = Listings(context.Net);
  if (context.Format == TOutputFormat::Json) {
    TJsonWriter json(context.Out);
    json.BeginObject();
    json.Key("requests");
    json.BeginArray();
    for (const auto& listing : listings) {
      json.BeginObject();
      json.Field("class", listing.ClassName);
      json.Field("trades", listing.Trades);
      json.Field("movesMoney", listing.MovesMoney);
      json.Field("selectors", listing.Selectors);
      json.Key("fields");
      json.BeginArray();
      for (const auto& field : listing.Fields) json.String(field);
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return ExitOk;
  }
  TTextTable table;
  table.Headers = {"请求类", "交易码", "划转资金", "选择项（必须给出）", "属性（* 为密码）"};
  for (const auto& listing : listings)
    table.Rows.push_back({listing.ClassName, listing.Trades, listing.MovesMoney ? "是" : "",
                          listing.Selectors, Joined(listing.Fields)});
  if (context.Format == TOutputFormat::Csv)
    WriteCsv(context.Out, table);
  else
    WriteTable(context.Out, table);
  return ExitOk;
}

}  // namespace vantrel::cli
