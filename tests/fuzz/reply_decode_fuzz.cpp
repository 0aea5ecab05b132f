// Reply packets from the network: prefix parsing, unscrambling, body splitting and
// decoding into a record set, with every decode mode and a small Bank.ini field list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/paths.h"
#include "common/record_set.h"
#include "protocol/bank_transfer.h"
#include "protocol/wire.h"

namespace {

class TFuzzTransfer : public vantrel::TBankTransfer {
 public:
  using TBankTransfer::FillDataSet;
  using TBankTransfer::GetReplyValue;
  using TBankTransfer::TBankTransfer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static TFuzzTransfer* transfer = [] {
    static TNetState net;
    static TSession session(net);
    static TFuzzTransfer t(session);
    t.LogEnabled = false;
    t.Paras.MoneyFields = {"ChangeMoney", "ProRet"};
    t.Paras.DataFields = {"TradeDate"};
    t.Paras.TimeFields = {"TradeTime"};
    return &t;
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.size() < PrefixSize) return 0;

  const std::string prefix = input.substr(0, PrefixSize);
  (void)ParsePrefixLength(prefix);
  (void)ParseRequestPrefixLength(prefix);
  std::string packet = input.substr(PrefixSize);
  if (ParsePrefixMode(prefix) == TPacketMode::Scrambled) Scramble(packet, "40917253");

  const std::size_t fieldCount =
      packet.size() > HdrFieldCountOffset ? static_cast<unsigned char>(packet[HdrFieldCountOffset]) : 1;
  const std::string body = packet.size() > HeaderSize ? packet.substr(HeaderSize) : std::string();
  const auto items = SplitBody(body);
  transfer->DecodeMode = static_cast<std::uint8_t>(size % 8);
  try {
    transfer->FillDataSet(transfer->DataSet, items, fieldCount, (size & 8) != 0);
  } catch (const TReplyDecodeError&) {
    // A value that cannot be decoded: the send/receive cycle reports it.
  } catch (const TRecordSetError&) {
    // Field names that cannot form a record set (repeated, empty) fail the request
    // in the send/receive cycle; anything else escaping here is a fault.
  }
  (void)TFuzzTransfer::GetReplyValue(items, fieldCount, 0);
  (void)TFuzzTransfer::GetReplyValue(items, fieldCount, 1);
  return 0;
}
