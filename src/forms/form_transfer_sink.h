#pragma once

// A window as the receiver of its request objects' reports: their log blocks and
// messages arrive at the form as WM_TRANSFER_LOG and WM_TRANSFER_NOTIFY, sent at once.

#include <string>

#include "protocol/transfer_sink.h"
#include "ui/form.h"

namespace vantrel {

class TFormTransferSink final : public ITransferSink {
 public:
  explicit TFormTransferSink(TForm& form) : form_(form) {}
  void Deliver(unsigned msg, const std::string& text, int level) override {
    form_.SendText(msg, text, level);
  }

 private:
  TForm& form_;
};

}  // namespace vantrel
