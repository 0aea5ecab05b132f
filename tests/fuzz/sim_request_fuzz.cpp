// Requests as the middleware simulator reads them from a client: the prefix, the strict
// reading of header and body, the market's answer (on a fresh copy of the shipped
// scenario, so that every input meets the same market) and the reply's packets.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "protocol/wire.h"
#include "vantrel-middleware/reply_packets.h"
#include "vantrel-middleware/scenario.h"
#include "vantrel-middleware/sim_market.h"
#include "vantrel-middleware/sim_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::middleware;
  static const TScenario scenario = ShippedScenario();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < PrefixSize) return 0;
  const std::string_view prefix = input.substr(0, PrefixSize);
  const std::string_view rest = input.substr(PrefixSize);

  const auto length = ParseRequestLength(prefix);
  // The server reads exactly the announced data; the parser must cope with any.
  const std::string_view request = length && *length <= rest.size() ? rest.substr(0, *length) : rest;
  const TParsedRequest parsed = ParseRequest(prefix, request);

  TSimMarket market(scenario, [] { return LocalDateTime{2024, 1, 31, 10, 30, 0, 0}; });
  const TSimReply reply = parsed.Error ? *parsed.Error : market.Handle(parsed.Request);
  if (reply.ReturnCode.empty()) std::abort();
  (void)Quoted(request);
  // A small packet size spreads the records over several packets.
  const std::size_t packetSize = (size & 1) != 0 ? 400 : MaxPacketData;
  try {
    for (std::string& packet : ReplyPackets(reply, parsed.Request, packetSize)) {
      if (packet.size() < HeaderSize || packet.size() > MaxPacketData) std::abort();
      (void)ReplyPrefix(packet.size(), TPacketMode::Plain);
    }
  } catch (const TextError&) {
  } catch (const std::length_error&) {
  }
  return 0;
}
