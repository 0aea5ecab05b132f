#include "forms/request_wait.h"

#include <exception>
#include <thread>

#include "forms/none_form.h"
#include "net/proxy_tcp_client.h"
#include "ui/application.h"
#include "ui/backend.h"
#include "ui/wait_signal.h"

namespace vantrel {

TRequestWait::TRequestWait(TfrmNoneForm& form, TProxyTCPClient& client)
    : form_(form), client_(client), previous_(client.Runner()) {
  client_.SetRunner(this);
  form_.OnWaitCancel = [this] { client_.Abort(); };
}

TRequestWait::~TRequestWait() {
  form_.OnWaitCancel = nullptr;
  if (client_.Runner() == this) client_.SetRunner(previous_);
}

void TRequestWait::BeginRequest(std::string_view caption) {
  inRequest_ = true;
  form_.ResetWait(caption);
}

void TRequestWait::EndRequest() {
  inRequest_ = false;
  form_.EndWaitDisplay();
}

void TRequestWait::Run(const std::function<void()>& work) {
  if (running_) {
    work();
    return;
  }
  running_ = true;
  std::exception_ptr failure;
  TWaitSignal done;
  std::thread worker;
  // However the wait ends (an error of the interface included), the request is aborted
  // and the worker joined before anything it uses can go.
  struct TJoin {
    TRequestWait& Wait;
    std::thread& Worker;
    ~TJoin() {
      if (Worker.joinable()) Worker.join();
      Wait.running_ = false;
      Wait.form_.SetWaitTicking(false);
      // Between the waits of one request the form stays as it waits; a wait outside a
      // request ends its display here.
      if (!Wait.inRequest_) Wait.form_.EndWaitDisplay();
    }
  } join{*this, worker};
  form_.BeginWaitDisplay();
  form_.SetWaitTicking(true);
  worker = std::thread([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    done.Set();
  });
  try {
    const auto wait = [&] { Application().Backend().ModalWait(form_, done, [this] { client_.Abort(); }); };
    // A request that no click started (a showing, a timer) waits as one operation too,
    // so that nothing the user does meanwhile starts another.
    if (form_.OperationRunning())
      wait();
    else
      form_.RunOperation(wait);
  } catch (...) {
    client_.Abort();  // the worker ends at once and is joined on the way out
    throw;
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantrel
