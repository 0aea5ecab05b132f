#pragma once

// The shared client's runner while a form owns the session's requests: each wait of a
// request's network part (connect, write, read) runs on a worker thread while the form
// waits modally, its inputs disabled and, after a second, its wait strip counting (see
// TfrmNoneForm). 取消, the form's showing ending (its close button, the host closing it)
// abort the socket; the worker is always joined before Run returns, so nothing of the
// request outlives the form. The log, the notifications, message boxes, record sets and
// the connection events stay on the form's thread: the client runs only the waits here.

#include <string_view>

#include "net/blocking_runner.h"

namespace vantrel {

class TfrmNoneForm;
class TProxyTCPClient;

class TRequestWait final : public IBlockingRunner {
 public:
  // Installs itself on `client`; both outlive it.
  TRequestWait(TfrmNoneForm& form, TProxyTCPClient& client);
  // Puts back the runner that was installed before.
  ~TRequestWait() override;
  TRequestWait(const TRequestWait&) = delete;
  TRequestWait& operator=(const TRequestWait&) = delete;

  void BeginRequest(std::string_view caption) override;
  void EndRequest() override;
  // A form not shown yet (a request of its creation) waits the same way, its strip
  // hidden with it; a wait inside a wait runs `work` here.
  void Run(const std::function<void()>& work) override;

 private:
  TfrmNoneForm& form_;
  TProxyTCPClient& client_;
  IBlockingRunner* previous_;
  bool running_ = false;
  bool inRequest_ = false;  // between BeginRequest and EndRequest
};

}  // namespace vantrel
