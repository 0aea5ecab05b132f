// vantrel session: a script of requests on standard input, run in one process the way
// the funds form runs them: one login serves the requests after it, and each request
// class has one long-lived object that every later command of that class reuses.
//
// Values from the script (passwords above all) are never printed: results name the
// command and the class only, and messages about a bad argument give its place or name.

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli.h"
#include "common/record_set.h"
#include "common/text.h"
#include "net/proxy_tcp_client.h"
#include "protocol/bank_transfer.h"
#include "protocol/request_registry.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"

namespace vantrel::cli {

const std::string_view SessionCommandUsage =
    "  session                     "
    "从标准输入逐行读取命令（UTF-8），在同一进程中依次执行，一次登录供其后的请求使用：\n"
    "                                login 交易商号 资金密码 [主机 端口]   登录（不给地址时用 [system] 的 "
    "Host、Port）\n"
    "                                request 请求类 [属性=值 ...]           发送一个请求，如 request "
    "TQueryMarketMoney\n"
    "                              属性为请求的报文字段、BankID、SubCode 以及 "
    "Direction、RateKind，不分大小写；\n"
    "                              值到下一个空白为止，或写作 \"...\"（其中 \\\" 和 \\\\ "
    "转义）；金额以分为单位；\n"
    "                              除日志所用的交易商号（取登录的交易商）外不自动填写任何值。\n"
    "                              每条命令输出一个结果（--format json 时为一行 "
    "JSON），日志块写到标准错误；\n"
    "                              空行和以 # 开头的行忽略。退出码：0 全部成功，1 有命令失败，2 "
    "有命令无法识别\n";

namespace {

enum class TOutcome { Succeeded, Failed, NotUnderstood };

struct TCommandResult {
  TOutcome Outcome = TOutcome::NotUnderstood;
  std::string Title;  // the command without its values: "login A001", "request TVantrel"
  std::string LastMsg;
  std::string ReturnCode;
  std::string ReturnMsg;
  const TRecordSet* DataSet = nullptr;  // the request's record set, when there is a request
};

TCommandResult NotUnderstood(std::string title, std::string message) {
  TCommandResult result;
  result.Title = std::move(title);
  result.LastMsg = std::move(message);
  return result;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a script line into words at blanks. A word that begins with a double quote, or
// whose text after its first "=" does, runs to the closing quote, with \" and \\ standing
// for a quote and a backslash (any other backslash is kept). False, with a message, for
// an unclosed quote or text glued to a closing quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) return true;
    std::string word;
    while (i < line.size() && !IsBlank(line[i])) {
      // A quote opens the word, or the value right after the word's first "=".
      const bool quoteStarts =
          line[i] == '"' && (word.empty() || (word.back() == '=' && word.find('=') == word.size() - 1));
      if (!quoteStarts) {
        word += line[i++];
        continue;
      }
      ++i;  // the opening quote
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else if (c == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += c;
          ++i;
        }
      }
      if (!closed) {
        error = "第 " + std::to_string(words.size() + 1) + " 个词的引号没有闭合";
        return false;
      }
      if (i < line.size() && !IsBlank(line[i])) {
        error = "第 " + std::to_string(words.size() + 1) + " 个词的闭合引号后应为空白";
        return false;
      }
      break;
    }
    words.push_back(std::move(word));
  }
}

// The record set as a grid bound to it shows it: the fields, and the visible rows in the
// current order. A closed record set shows nothing.
TTextTable GridOf(const TRecordSet* set) {
  TTextTable grid;
  if (set == nullptr || !set->Active()) return grid;
  for (const auto& def : set->FieldDefs()) grid.Headers.push_back(def.Name);
  const int rows = set->RecordCount();
  const int fields = set->FieldCount();
  grid.Rows.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(fields));
    for (int field = 0; field < fields; ++field) values.emplace_back(set->CellText(row, field));
    grid.Rows.push_back(std::move(values));
  }
  return grid;
}

void WriteJsonResult(std::ostream& out, const TCommandResult& result) {
  const bool ok = result.Outcome == TOutcome::Succeeded;
  const TTextTable grid = GridOf(result.DataSet);
  TJsonWriter json(out);
  json.BeginObject();
  json.Field("ok", ok);
  json.Field("lastMsg", result.LastMsg);
  json.Field("returnCode", ok ? std::string() : result.ReturnCode);
  json.Field("returnMsg", ok ? std::string() : result.ReturnMsg);
  json.Key("fields");
  json.BeginArray();
  for (const auto& name : grid.Headers) json.String(name);
  json.EndArray();
  json.Key("rows");
  json.BeginArray();
  for (const auto& row : grid.Rows) {
    json.BeginArray();
    for (const auto& value : row) json.String(value);
    json.EndArray();
  }
  json.EndArray();
  json.EndObject();
}

// Table and CSV: a heading line with the outcome, the messages, then the grid. In CSV
// the lines around the grid start with "#".
void WriteTextResult(std::ostream& out, TOutputFormat format, int lineNumber, const TCommandResult& result) {
  const char* prefix = format == TOutputFormat::Csv ? "# " : "";
  const char* outcome = result.Outcome == TOutcome::Succeeded ? "成功"
                        : result.Outcome == TOutcome::Failed  ? "失败"
                                                              : "无法识别";
  out << prefix << "[第 " << lineNumber << " 行] " << result.Title << (result.Title.empty() ? "" : "：")
      << outcome << '\n';
  if (!result.LastMsg.empty()) out << prefix << "信息：" << result.LastMsg << '\n';
  if (result.Outcome == TOutcome::Failed && (!result.ReturnCode.empty() || !result.ReturnMsg.empty()))
    out << prefix << "返回码：" << result.ReturnCode << "  返回信息：" << result.ReturnMsg << '\n';
  const TTextTable grid = GridOf(result.DataSet);
  if (!grid.Headers.empty()) {
    if (format == TOutputFormat::Csv) {
      WriteCsv(out, grid);
    } else {
      WriteTable(out, grid);
      out << "共 " << grid.Rows.size() << " 行\n";
    }
  }
  out << '\n';
}

// The log blocks, as text on standard error (the .mlog file gets them as always).
class TErrorStreamLog final : public ITransferSink {
 public:
  explicit TErrorStreamLog(std::ostream& err) : err_(err) {}
  void Deliver(unsigned msg, const std::string& text, int /*level*/) override {
    if (msg != WM_TRANSFER_LOG) return;
    std::string block;
    block.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      block += text[i];
    }
    if (block.empty() || block.back() != '\n') block += '\n';
    err_ << block << std::flush;
  }

 private:
  std::ostream& err_;
};

class TScriptSession {
 public:
  TScriptSession(TCliContext& context, TSession& session)
      : context_(context), session_(session), log_(context.Err) {}
  ~TScriptSession() {
    // The request objects go first, so closing the connection logs nothing for them.
    requests_.clear();
    session_.Close();
  }
  TScriptSession(const TScriptSession&) = delete;
  TScriptSession& operator=(const TScriptSession&) = delete;

  int Run(std::istream& script) {
    int exitCode = ExitOk;
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
      const std::string_view text = Trim(line);
      if (text.empty() || text.front() == '#') continue;

      TCommandResult result;
      try {
        result = RunLine(text);
      } catch (const std::exception& e) {
        result = TCommandResult{};
        result.Outcome = TOutcome::Failed;
        result.LastMsg = e.what();
      }
      if (result.Outcome == TOutcome::Failed && exitCode == ExitOk) exitCode = ExitFailed;
      if (result.Outcome == TOutcome::NotUnderstood) exitCode = ExitUsage;

      if (context_.Format == TOutputFormat::Json)
        WriteJsonResult(context_.Out, result);
      else
        WriteTextResult(context_.Out, context_.Format, lineNumber, result);
      context_.Out.flush();
    }
    return exitCode;
  }

 private:
  TCommandResult RunLine(std::string_view text) {
    std::vector<std::string> words;
    std::string error;
    if (!SplitWords(text, words, error)) return NotUnderstood("", error);
    const std::string& command = words.front();
    if (EqualsNoCase(command, "login")) return Login(words);
    if (EqualsNoCase(command, "request")) return Request(words);
    if (EqualsNoCase(command, "journal")) return Journal(words);
    // The word itself is not repeated: a script may hold a password where a command belongs.
    return NotUnderstood("", "未知的命令，应为 login、request 或 journal");
  }

  // The long-lived object of a class (by its listed name), created on first use with its
  // log going to standard error.
  TBankTransfer& RequestObject(std::string_view className) {
    auto found = requests_.find(className);
    if (found != requests_.end()) return *found->second;
    auto request = CreateRequest(className, session_);
    if (!request) throw std::logic_error("unlisted request class");
    request->NotifyWnd = &log_;
    if (className == TBankLogin::ClassDescriptor.ClassName) {
      systemHost_ = request->Paras.Host;
      systemPort_ = request->Paras.Port;
    }
    return *requests_.emplace(std::string(className), std::move(request)).first->second;
  }

  // Runs a filled request and takes this command's outcome from it.
  TCommandResult Send(TBankTransfer& request, std::string title) {
    TCommandResult result;
    result.Title = std::move(title);
    request.LastMsg.clear();  // what this command said, not an earlier one
    const bool ok = request.Execute();
    result.Outcome = ok ? TOutcome::Succeeded : TOutcome::Failed;
    result.LastMsg = request.LastMsg;
    result.ReturnCode = request.ReturnCode;
    result.ReturnMsg = request.ReturnMsg;
    result.DataSet = &request.DataSet;
    return result;
  }

  // As the login dialog does after a successful login: the accounts become the session's,
  // also when there are none, so no earlier trader's accounts stay behind.
  void AfterLogin(TBankTransfer& login, TCommandResult& result) {
    if (result.Outcome != TOutcome::Succeeded) return;
    session_.SessionDataSet.CopyFrom(login.DataSet);
    trader_ = login.Paras.CustTradeID;
    if (const std::string told = SettleAfterLogin(session_, trader_, &log_); !told.empty())
      result.LastMsg += (result.LastMsg.empty() ? "" : "\n") + told;
  }

  // journal [TRADER]
  TCommandResult Journal(const std::vector<std::string>& words) {
    if (words.size() > 2) return NotUnderstood("journal", "用法：journal [交易商号]");
    const std::string trader(words.size() == 2 ? Trim(words[1]) : Trim(trader_));
    if (trader.empty()) return NotUnderstood("journal", "请先登录，或给出交易商号：journal 交易商号");
    TCommandResult result;
    result.Title = "journal " + trader;
    FillJournalRows(trader, journalRows_);
    result.Outcome = TOutcome::Succeeded;
    result.DataSet = &journalRows_;
    return result;
  }

  // login TRADER PASSWORD [HOST PORT]
  TCommandResult Login(const std::vector<std::string>& words) {
    if (words.size() != 3 && words.size() != 5)
      return NotUnderstood("login", "用法：login 交易商号 资金密码 [主机 端口]");
    const std::string trader(Trim(words[1]));
    const std::string password(Trim(words[2]));
    int port = 0;
    if (words.size() == 5 && !ParsePort(words[4], port))
      return NotUnderstood("login " + trader, "端口应为 1 到 65535 之间的整数");
    TBankTransfer& login = RequestObject(TBankLogin::ClassDescriptor.ClassName);
    login.Paras.CustTradeID = trader;
    login.Paras.CustMoneyPwd = password;
    login.Paras.Host = words.size() == 5 ? words[3] : systemHost_;
    login.Paras.Port = words.size() == 5 ? port : systemPort_;
    TCommandResult result = Send(login, "login " + trader);
    AfterLogin(login, result);
    return result;
  }

  // request CLASS [Name=Value ...]
  TCommandResult Request(const std::vector<std::string>& words) {
    if (words.size() < 2) return NotUnderstood("request", "用法：request 请求类 [属性=值 ...]");
    const auto className = FindRequestClass(words[1]);
    if (!className) return NotUnderstood("request", "未知的请求类：" + words[1]);
    std::string title = "request " + std::string(*className);
    TBankTransfer& request = RequestObject(*className);

    // A bad argument undoes the ones before it, so the object stays as the last command
    // left it.
    struct TAssignment {
      std::string Name;
      std::string Value;
    };
    std::vector<TAssignment> assignments;
    for (size_t i = 2; i < words.size(); ++i) {
      const size_t equals = words[i].find('=');
      if (equals == std::string::npos || equals == 0) {
        TCommandResult result = NotUnderstood(title, "第 " + std::to_string(i - 1) + " 个参数应写作 属性=值");
        result.DataSet = &request.DataSet;
        return result;
      }
      assignments.push_back({words[i].substr(0, equals), words[i].substr(equals + 1)});
    }
    std::vector<std::pair<TBankTransfer::TProperty, std::string>> saved;  // to undo a partial fill
    std::vector<std::pair<TBankTransfer::TProperty, std::uint8_t>> savedSelectors;
    std::vector<std::pair<TBankTransfer::TProperty, TSecret>> savedSecrets;
    for (const auto& assignment : assignments) {
      const auto property = FindProperty(request, assignment.Name);
      std::string error;
      if (property) {
        if (property->Text != nullptr) saved.emplace_back(*property, *property->Text);
        if (property->Selector != nullptr) savedSelectors.emplace_back(*property, *property->Selector);
        if (property->Secret != nullptr) savedSecrets.emplace_back(*property, *property->Secret);
      }
      if (!property || !SetProperty(request, assignment.Name, assignment.Value, error)) {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) *it->first.Text = it->second;
        for (auto it = savedSelectors.rbegin(); it != savedSelectors.rend(); ++it)
          *it->first.Selector = it->second;
        for (auto it = savedSecrets.rbegin(); it != savedSecrets.rend(); ++it) *it->first.Secret = it->second;
        if (!property) error = std::string(*className) + " 没有名为 " + assignment.Name + " 的属性";
        TCommandResult result = NotUnderstood(title, error);
        result.DataSet = &request.DataSet;
        return result;
      }
    }

    // The only value filled in: the trader of the log file, unless the script names one
    // (the login's CustTradeID is that very value).
    const bool namesTrader = *className == TBankLogin::ClassDescriptor.ClassName &&
                             std::any_of(assignments.begin(), assignments.end(), [](const TAssignment& a) {
                               return EqualsNoCase(a.Name, "CustTradeID");
                             });
    if (!namesTrader) request.Paras.CustTradeID = trader_;

    TCommandResult result = Send(request, std::move(title));
    if (*className == TBankLogin::ClassDescriptor.ClassName) AfterLogin(request, result);
    return result;
  }

  static bool ParsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    port = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + (c - '0');
    }
    return port >= 1 && port <= 65535;
  }

  TCliContext& context_;
  TSession& session_;
  TErrorStreamLog log_;
  std::map<std::string, std::unique_ptr<TBankTransfer>, std::less<>> requests_;
  std::string trader_;  // of the last successful login
  std::string systemHost_;
  int systemPort_ = 0;
  TRecordSet journalRows_;  // what the last journal command showed
};

}  // namespace

int RunSession(TCliContext& context, std::istream& script) {
  TSession session(context.Net);
  return RunSession(context, session, script);
}

int RunSession(TCliContext& context, TSession& session, std::istream& script) {
  ApplyProxySettings(context);
  TScriptSession scriptSession(context, session);
  return scriptSession.Run(script);
}

int RunSessionCommand(TCliContext& context, std::span<const std::string> args) {
  if (!args.empty()) throw TUsageError{"session 不带参数，命令从标准输入读取"};
#ifdef _WIN32
  // The script's bytes as they are: line ends are handled here, and a Ctrl+Z in a value
  // must not end the input.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return RunSession(context, std::cin);
}

}  // namespace vantrel::cli
