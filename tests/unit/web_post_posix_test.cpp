// The posted page in a real browser: headless Chromium opens the page PostWebPage wrote
// and submits it to a loopback HTTP server of the test, which records what arrives.
// Without chromium the test skips, except under CI (CI=true), where that fails.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/text.h"
#include "forms/web_post.h"
#include "net_test_support.h"
#include "posted_pages_support.h"
#include "test_support.h"
#include "ui/headless.h"

namespace vantrel {
namespace {

using nettest::TLoopbackServer;
using nettest::TTestSocket;

struct TRequest {
  std::string Method;
  std::string Path;
  std::string ContentType;
  std::string Body;
};

// Answers every request with a small page (the favicon with 404) and records all
// but the favicon's.
class TRecordingHttpServer {
 public:
  TRecordingHttpServer() : server_([state = state_](TTestSocket& socket) { Serve(socket, *state); }) {}

  int Port() const { return server_.Port(); }
  std::vector<TRequest> Requests() {
    server_.WaitIdle();
    const std::lock_guard lock(state_->Mutex);
    return state_->Requests;
  }

 private:
  struct TState {
    std::mutex Mutex;
    std::vector<TRequest> Requests;
  };

  static std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string lowerHead = AsciiLower(head);
    const size_t at = lowerHead.find("\r\n" + AsciiLower(name) + ":");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 3;
    return std::string(Trim(head.substr(start, head.find("\r\n", start) - start)));
  }

  static void Serve(TTestSocket& socket, TState& state) {
    const std::string head = socket.RecvUntil("\r\n\r\n");
    if (!head.ends_with("\r\n\r\n")) return;  // a preconnected socket that never sent a request
    TRequest request;
    const size_t space = head.find(' ');
    request.Method = head.substr(0, space);
    request.Path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    request.ContentType = HeaderValue(head, "Content-Type");
    const std::string length = HeaderValue(head, "Content-Length");
    if (!length.empty()) request.Body = socket.Recv(std::stoul(length));
    const bool favicon = request.Path == "/favicon.ico";
    if (!favicon) {
      const std::lock_guard lock(state.Mutex);
      state.Requests.push_back(request);
    }
    const std::string page = "<html><body>bank-received</body></html>";
    socket.SendAll(std::string(favicon ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
                   "Content-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                   std::to_string(favicon ? 0 : page.size()) + "\r\n\r\n" + (favicon ? "" : page));
    socket.ShutdownSend();
  }

  std::shared_ptr<TState> state_ = std::make_shared<TState>();
  TLoopbackServer server_;
};

class WebPostBrowser : public ::testing::Test {
 protected:
  void TearDown() override {
    KeepPostedPages();
    RemovePostedPages();
  }
  THeadlessBackend ui;
  TPostEncoding encoding;
};

TEST_F(WebPostBrowser, ChromiumDeliversTheFieldsAsTheirBytes) {
  VANTREL_REQUIRE_PROGRAMS("chromium", "timeout");
  struct TCase {
    const char* postCode;
    std::string body;
    const char* method;
    std::string received;  // the body on the wire, as the browser encodes the form
  };
  const TCase cases[] = {
      {"utf8",
       "name=%E5%BC%A0%E4%B8%89&raw=李四&sig=ab%2B%2F%3D&sig=second&submit=x+y&memo=%3C%22%26%3E&t=a%0D%0Ab",
       "POST",
       "name=%E5%BC%A0%E4%B8%89&raw=%E6%9D%8E%E5%9B%9B&sig=ab%2B%2F%3D&sig=second&submit=x+y&memo=%3C%22%26%"
       "3E&t=a%0D%0Ab"},
      {"GBK", "name=%D5%C5%C8%FD&raw=李四&euro=%80&sig=ab%2B*-._~", "POST",
       "name=%D5%C5%C8%FD&raw=%C0%EE%CB%C4&euro=%80&sig=ab%2B*-._%7E"},
      // The same GBK bytes under "UTF-8", which is not "UTF8": still a GBK form.
      {"UTF-8", "raw=李四", "POST", "raw=%C0%EE%CB%C4"},
      {"UTF8", "", "GET", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.postCode) + " " + c.body);
    TRecordingHttpServer server;
    TempDir dir;
    encoding.Set(c.postCode);
    const std::string target = "http://127.0.0.1:" + std::to_string(server.Port()) + "/pay";
    const TWebPostResult posted = PostWebPage(target, c.body, encoding);
    ASSERT_TRUE(posted.Ok()) << posted.Message;
    ASSERT_FALSE(ui.OpenedUrls().empty());

    const std::string log = dir.Path() + "chromium.log";
    const int rc = nettest::RunProgram(
        {"timeout", "--kill-after=10", "120", "chromium", "--headless=new", "--disable-gpu", "--no-sandbox",
         "--no-first-run", "--user-data-dir=" + dir.Path() + "profile", "--virtual-time-budget=10000",
         "--dump-dom", ui.OpenedUrls().back()},
        log);
    const std::string output = ReadWholeFile(log).value_or("");
    ASSERT_EQ(rc, 0) << output;
    // The browser ended on the bank's answer, so the page did submit.
    EXPECT_NE(output.find("bank-received"), std::string::npos) << output;

    const std::vector<TRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << output;
    EXPECT_EQ(requests[0].Method, c.method);
    EXPECT_EQ(requests[0].Path, "/pay");
    EXPECT_EQ(requests[0].Body, c.received);
    if (std::string(c.method) == "POST") {
      EXPECT_EQ(requests[0].ContentType, "application/x-www-form-urlencoded");
    }
  }
}

}  // namespace
}  // namespace vantrel
