// The saved log read back by an independent reader of rich text, Debian's unrtf: the
// Chinese text, the level colours and the styles survive, also under the "*.log" filter.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "vantrel_logs_fixture.h"

namespace vantrel {
namespace {

constexpr const char* UnrtfPath = "/usr/bin/unrtf";

// unrtf's HTML of the file; the test command installs unrtf, so its absence is a failure.
std::string UnrtfHtml(const std::string& file) {
  if (!FileExists(UnrtfPath)) {
    ADD_FAILURE() << UnrtfPath << " is missing (Debian package unrtf)";
    return {};
  }
  const std::string command = std::string(UnrtfPath) + " --html '" + file + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return {};
  }
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return out;
}

// The text of the HTML body: tags dropped, <br> as a line break, entities decoded.
std::string BodyText(const std::string& html) {
  const std::size_t body = html.find("<body>");
  std::string text;
  for (std::size_t i = body == std::string::npos ? 0 : body; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      if (html.compare(i, 3, "<br") == 0) text += '\n';
      i = end == std::string::npos ? html.size() : end + 1;
    } else if (html[i] == '&') {
      const std::size_t end = html.find(';', i);
      const std::string entity = html.substr(i + 1, end - i - 1);
      if (entity.starts_with("#")) {
        text += utf8::Encode(static_cast<char32_t>(std::stoul(entity.substr(1))));
      } else {
        text += entity == "amp" ? "&" : entity == "lt" ? "<" : entity == "gt" ? ">" : "\"";
      }
      i = end + 1;
    } else if (html[i] != '\n' && html[i] != '\r') {
      text += html[i++];
    } else {
      ++i;
    }
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Lines ended by LF, runs of blanks as one (unrtf's HTML keeps one blank of a run).
std::string Comparable(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  return text;
}

class VantrelLogsUnrtf : public VantrelLogs {};

TEST_F(VantrelLogsUnrtf, ReadsTheSavedLogsTextColoursAndStyles) {
  TempDir out;
  const std::string file = out.Path() + "log.log";  // the "*.log" filter
  ui.SaveDialogResponder = [&](const TSaveDialogOptions&) { return TSaveDialogResult{file, 1}; };
  OnLogPage([&](TfrmVantrel& f) {
    const int block = LineOf(f, "连接失败");
    Select(f, block, 2, 2);  // 失败
    ui.Click(f.btnLogB);
    ui.Click(f.btnLogMid);
    ui.Click(f.btnLogSave);
    ASSERT_TRUE(ui.MessageBoxes().empty());
    const std::string html = UnrtfHtml(file);
    EXPECT_EQ(Comparable(BodyText(html)), Comparable(f.RichLogs.PlainText()));
    EXPECT_NE(html.find("<font color=\"#ff0000\">&#36830;&#25509;"), std::string::npos) << html;  // red 连接
    EXPECT_NE(html.find("<b>&#22833;&#36133;</b>"), std::string::npos) << html;  // bold 失败
    EXPECT_NE(html.find("<center>"), std::string::npos) << html;
  });
}

}  // namespace
}  // namespace vantrel
