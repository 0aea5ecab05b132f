// vantrel session: a script of commands on standard input, run in one process the way
// the funds form runs them: one login serves the commands after it and keeps the trader,
// the funds password and the signed accounts for the named operations; every command
// sends from a request object of its own, so no value of an earlier command goes along.
//
// Values from the script (passwords above all) are never printed: results name the
// command and the class only, and messages about a bad argument give its place or name.

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli.h"
#include "common/money.h"
#include "common/record_set.h"
#include "common/restrict_warning.h"
#include "common/text.h"
#include "forms/bank_info.h"
#include "net/proxy_tcp_client.h"
#include "protocol/bank_transfer.h"
#include "protocol/reply_units.h"
#include "protocol/request_registry.h"
#include "protocol/requests_session.h"
#include "protocol/session.h"
#include "protocol/transfer_sink.h"
#include "session_script.h"

namespace vantrel::cli {

const std::string_view SessionCommandUsage =
    "  session                     "
    "从标准输入逐行读取命令（UTF-8），在同一进程中依次执行，一次登录供其后的命令使用；\n"
    "                              会话中的命令见下文“会话命令”，会话中输入 help 也列出它们。\n"
    "                              每条命令输出一个结果（--format json 时为一行 "
    "JSON），日志块写到标准错误；\n"
    "                              空行和以 # 开头的行忽略。退出码：0 全部成功，1 有命令失败，2 "
    "有命令无法识别\n";

TCommandResult NotUnderstood(std::string title, std::string message) {
  TCommandResult result;
  result.Title = std::move(title);
  result.LastMsg = std::move(message);
  return result;
}

namespace {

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

// The rows of a result twice: in plain units (yuan with two decimals, yyyy-mm-dd, hh:mm:ss,
// whatever Bank.ini's display lists say) and as the middleware sent them. A closed record
// set shows nothing.
struct TResultGrid {
  TTextTable Plain;
  std::vector<std::vector<std::string>> Raw;
};

TResultGrid GridOf(const TRecordSet* set) {
  TResultGrid grid;
  if (set == nullptr || !set->Active()) return grid;
  std::vector<TReplyUnit> units;
  for (const auto& def : set->FieldDefs()) {
    grid.Plain.Headers.push_back(def.Name);
    units.push_back(ReplyUnitOf(def.Name));
  }
  const int rows = set->RecordCount();
  const int fields = set->FieldCount();
  grid.Plain.Rows.reserve(static_cast<size_t>(rows));
  grid.Raw.reserve(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    std::vector<std::string> plain, raw;
    plain.reserve(static_cast<size_t>(fields));
    raw.reserve(static_cast<size_t>(fields));
    for (int field = 0; field < fields; ++field) {
      const std::string_view value = set->CellText(row, field);
      plain.push_back(PlainReplyValue(units[static_cast<size_t>(field)], value));
      raw.emplace_back(value);
    }
    grid.Plain.Rows.push_back(std::move(plain));
    grid.Raw.push_back(std::move(raw));
  }
  return grid;
}

void WriteJsonRows(TJsonWriter& json, const std::vector<std::vector<std::string>>& rows) {
  json.BeginArray();
  for (const auto& row : rows) {
    json.BeginArray();
    for (const auto& value : row) json.String(value);
    json.EndArray();
  }
  json.EndArray();
}

void WriteJsonResult(std::ostream& out, int lineNumber, const TCommandResult& result) {
  const bool ok = result.Outcome == TOutcome::Succeeded;
  const TResultGrid grid = GridOf(ok ? result.DataSet : nullptr);
  TJsonWriter json(out);
  json.BeginObject();
  json.Field("line", lineNumber);
  json.Field("command", result.Title);
  json.Field("ok", ok);
  json.Field("lastMsg", result.LastMsg);
  json.Field("returnCode", ok ? std::string() : result.ReturnCode);
  json.Field("returnMsg", ok ? std::string() : result.ReturnMsg);
  json.Key("fields");
  json.BeginArray();
  for (const auto& name : grid.Plain.Headers) json.String(name);
  json.EndArray();
  json.Key("rows");
  WriteJsonRows(json, grid.Plain.Rows);
  json.Key("raw");
  WriteJsonRows(json, grid.Raw);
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
  const TResultGrid grid = GridOf(result.Outcome == TOutcome::Succeeded ? result.DataSet : nullptr);
  if (!grid.Plain.Headers.empty()) {
    if (format == TOutputFormat::Csv) {
      WriteCsv(out, grid.Plain);
    } else {
      WriteTable(out, grid.Plain);
      out << "共 " << grid.Plain.Rows.size() << " 行\n";
    }
  }
  out << '\n';
}

bool ParsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

size_t CommonPrefix(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Whether a message says anything: more than blanks and colons (" : " is what a failed
// reply without code and text leaves).
bool SaysSomething(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == ':' || c == '\t') continue;
    if (text.substr(i).starts_with("：")) {
      i += std::string_view("：").size() - 1;
      continue;
    }
    return true;
  }
  return false;
}

constexpr std::string_view SessionHelpHeading = "会话命令（session 的标准输入中每行一条）：\n";
constexpr std::string_view LoginUsage = "login 交易商号 资金密码 [主机 端口]";
constexpr std::string_view LoginWhat =
    "登录（不给地址时用 [system] 的 Host、Port），其后的命令沿用交易商、资金密码和签约账户";
constexpr std::string_view RequestUsage = "request 请求类 [属性=值 ...]";
constexpr std::string_view RequestWhat =
    "从新的请求对象发送一个请求（vantrel requests "
    "列出请求类、属性和选择项）；选择项必须给出，金额以分为单位，"
    "除日志所用的交易商号外不自动填写任何值";
constexpr std::string_view HelpWhat = "列出会话命令";

}  // namespace

void WriteSessionCommands(std::ostream& out) {
  out << SessionHelpHeading;
  const auto line = [&](std::string_view usage, std::string_view what) {
    std::string left = "  " + std::string(usage);
    const size_t width = DisplayWidth(left);
    left += width < 52 ? std::string(52 - width, ' ') : std::string("  ");
    out << left << what << '\n';
  };
  line(LoginUsage, LoginWhat);
  for (const auto& operation : NamedOperations())
    line(std::string(operation.Name) + (operation.Usage.empty() ? "" : " ") + std::string(operation.Usage),
         operation.What);
  line(RequestUsage, RequestWhat);
  line("help", HelpWhat);
  out << "  金额以元为单位，最多两位小数（如 100.00）；只有一个签约账户时可省略 --account，有多个时必须给出"
         "（账号或银行代码）。\n";
}

void TCommandLog::Deliver(unsigned msg, const std::string& text, int level) {
  if (msg == WM_TRANSFER_NOTIFY) {
    notices_.push_back({text, level});
    return;
  }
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

std::optional<std::string> TOperationArgs::Option(std::string_view name) const {
  for (const auto& [key, value] : Options)
    if (key == name) return value;
  return std::nullopt;
}

bool ParseOperationArgs(const std::vector<std::string>& words, std::size_t first,
                        std::span<const std::string_view> options, TOperationArgs& args, std::string& error) {
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!word.starts_with("--")) {
      args.Values.push_back(word);
      continue;
    }
    const std::string name = word.substr(0, word.find('='));
    if (std::find(options.begin(), options.end(), name) == options.end()) {
      error = "未知的选项：" + name;
      return false;
    }
    if (word.size() > name.size()) {
      args.Options.emplace_back(name, word.substr(name.size() + 1));
    } else if (i + 1 < words.size()) {
      args.Options.emplace_back(name, words[++i]);
    } else {
      error = name + " 缺少参数";
      return false;
    }
  }
  return true;
}

TScriptSession::TScriptSession(TCliContext& context, TSession& session)
    : context_(context), session_(session), log_(context.Err) {}

TScriptSession::~TScriptSession() { session_.Close(); }

int TScriptSession::Run(std::istream& script) {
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
    log_.StartCommand();
    try {
      result = RunLine(text);
    } catch (const std::exception& e) {
      std::string title = std::move(result.Title);
      result = TCommandResult{};
      result.Title = std::move(title);
      result.Outcome = TOutcome::Failed;
      result.LastMsg = e.what();
    }
    // Every result names its command; a word that is no command is not repeated (a script
    // may hold a password where a command belongs).
    if (result.Title.empty()) result.Title = KnownCommand(text);
    if (result.Outcome == TOutcome::Failed && exitCode == ExitOk) exitCode = ExitFailed;
    if (result.Outcome == TOutcome::NotUnderstood) exitCode = ExitUsage;

    if (context_.Format == TOutputFormat::Json)
      WriteJsonResult(context_.Out, lineNumber, result);
    else
      WriteTextResult(context_.Out, context_.Format, lineNumber, result);
    context_.Out.flush();
  }
  return exitCode;
}

std::string TScriptSession::KnownCommand(std::string_view text) {
  const std::string_view word = text.substr(0, text.find_first_of(" \t"));
  for (std::string_view known :
       {std::string_view("login"), std::string_view("request"), std::string_view("help")})
    if (EqualsNoCase(word, known)) return std::string(known);
  for (const auto& operation : NamedOperations())
    if (EqualsNoCase(word, operation.Name)) return std::string(operation.Name);
  return "（未知命令）";
}

TCommandResult TScriptSession::RunLine(std::string_view text) {
  std::vector<std::string> words;
  std::string error;
  if (!SplitWords(text, words, error)) return NotUnderstood("", error);
  const std::string& command = words.front();
  if (EqualsNoCase(command, "login")) return Login(words);
  if (EqualsNoCase(command, "request")) return Request(words);
  if (EqualsNoCase(command, "help")) {
    std::ostringstream help;
    WriteSessionCommands(help);
    context_.Err << help.str();
    TCommandResult result;
    result.Outcome = TOutcome::Succeeded;
    result.Title = "help";
    return result;
  }
  for (const auto& operation : NamedOperations())
    if (EqualsNoCase(command, operation.Name)) return operation.Run(*this, words);
  // The word itself is not repeated: a script may hold a password where a command belongs.
  return NotUnderstood("", "未知的命令（help 列出会话命令）");
}

std::unique_ptr<TBankTransfer> TScriptSession::NewRequest(std::string_view className) {
  auto request = CreateRequest(className, session_);
  if (!request) throw std::logic_error("unlisted request class");
  request->NotifyWnd = &log_;
  request->DecodeMode = 0;
  return request;
}

TCommandResult TScriptSession::NotLoggedIn(std::string title) {
  TCommandResult result;
  result.Outcome = TOutcome::Failed;
  result.Title = std::move(title);
  result.LastMsg = "未登录";
  return result;
}

std::string TScriptSession::WithReason(const TBankTransfer& request) const {
  const std::string& lastMsg = request.LastMsg;
  // Bank.ini's texts are often only the prefix of a message; the request's own log line
  // after it carries the error (the connect's above all): the longest one that begins
  // alike says most.
  std::string best = lastMsg;
  size_t bestCommon = 0;
  for (const auto& notice : log_.Notices()) {
    // A message that says nothing takes only a failure's own line (level 2).
    if (notice.Level < (SaysSomething(lastMsg) ? 1 : 2) || notice.Text.size() <= best.size()) continue;
    const size_t common = SaysSomething(lastMsg) ? CommonPrefix(notice.Text, lastMsg) : notice.Text.size();
    if (common == 0 || common < bestCommon) continue;
    best = notice.Text;
    bestCommon = common;
  }
  if (SaysSomething(best)) return best;
  // " : " is a failed reply without code or text: an answer that could not be read as one,
  // as a reply scrambled with another key reads.
  if (!Trim(best).empty() && request.ReturnCode.empty() && request.ReturnMsg.empty())
    return "中间件的应答没有返回码和信息，无法识别（多为 [system] DefaultKey 与中间件的密钥不一致）";
  return Trim(best).empty() ? request.DeliveryNote() : best;
}

namespace {

// The first amount of a reply that is no number of fen: its field's name, or empty.
std::string UnreadableAmount(const TRecordSet& set) {
  if (!set.Active()) return {};
  for (int field = 0; field < set.FieldCount(); ++field) {
    if (ReplyUnitOf(set.FieldDefs()[static_cast<size_t>(field)].Name) != TReplyUnit::Fen) continue;
    for (int row = 0; row < set.RecordCount(); ++row) {
      const std::string_view value = Trim(set.CellText(row, field));
      if (!value.empty() && !DecimalToWhole(value)) return set.FieldDefs()[static_cast<size_t>(field)].Name;
    }
  }
  return {};
}

}  // namespace

TCommandResult TScriptSession::Send(std::unique_ptr<TBankTransfer> request, std::string title) {
  TCommandResult result;
  result.Title = std::move(title);
  bool ok = request->Execute();
  result.LastMsg = ok ? request->LastMsg : WithReason(*request);
  // An amount that is no number is never shown as one, nor its reply as the whole; the
  // value itself stays out of the message. Money that moved stays moved: told, not failed.
  if (const std::string field = ok ? UnreadableAmount(request->DataSet) : std::string(); !field.empty()) {
    const std::string reason = "金额字段 " + field + " 的值不是有效的数字";
    const TRequestDescriptor* descriptor = request->Descriptor();
    if (descriptor != nullptr && descriptor->MovesMoney) {
      result.LastMsg = request->Caption + "已办理成功，但应答数据无法完整显示（" + reason +
                       "）。请勿重复提交，可查询明细核实。";
      request->DataSet.EmptyDataSet();
    } else {
      ok = false;
      result.LastMsg = request->ValueText("hn0004") + " : " + reason;
    }
  }
  result.Outcome = ok ? TOutcome::Succeeded : TOutcome::Failed;
  result.ReturnCode = request->ReturnCode;
  result.ReturnMsg = request->ReturnMsg;
  result.DataSet = ok ? &request->DataSet : nullptr;
  result.Request = std::move(request);
  return result;
}

std::optional<TAccount> TScriptSession::ChooseAccount(const TOperationArgs& args, bool foreignExchange,
                                                      const std::string& title, TCommandResult& failure) {
  TRecordSet& accounts = session_.SessionDataSet;
  std::vector<TAccount> listed;
  if (accounts.Active() && accounts.FieldIndex("BankID") >= 0 && accounts.FieldIndex("CustBankAcctNo") >= 0) {
    const int bankField = accounts.FieldIndex("BankID");
    const int numberField = accounts.FieldIndex("CustBankAcctNo");
    for (int row = 0; row < accounts.RecordCount(); ++row) {
      TAccount account{std::string(Trim(accounts.CellText(row, bankField))),
                       std::string(Trim(accounts.CellText(row, numberField)))};
      if ((account.BankID == ForeignExchangeBankID) == foreignExchange) listed.push_back(std::move(account));
    }
  }
  const std::optional<std::string> given = args.Option("--account");
  if (given) {
    const std::string_view wanted = Trim(*given);
    for (const auto& account : listed)
      if (account.CustBankAcctNo == wanted || account.BankID == wanted) return account;
    failure = NotUnderstood(title, "--account 不是本次登录的" + std::string(foreignExchange ? "外汇" : "") +
                                       "签约账户（应为账号或银行代码）");
    return std::nullopt;
  }
  if (listed.size() == 1) return listed.front();
  if (listed.empty()) {
    failure = TCommandResult{};
    failure.Outcome = TOutcome::Failed;
    failure.Title = title;
    failure.LastMsg = "请选择正确的银行账号!（本次登录没有" + std::string(foreignExchange ? "外汇" : "") +
                      "签约账户，请求未发送）";
    return std::nullopt;
  }
  failure = NotUnderstood(title, "有 " + std::to_string(listed.size()) +
                                     " 个签约账户，请用 --account 指定（账号或银行代码；accounts 列出它们）");
  return std::nullopt;
}

TQuerySysParam* TScriptSession::SystemParams() {
  if (paramsAsked_) return params_.get();
  paramsAsked_ = true;
  auto query = New<TQuerySysParam>();
  query->Paras.CustTradeID = trader_;
  query->CustTradeID = trader_;
  // GCC 12: -Wrestrict in libstdc++ (see restrict_warning.h)
  VANTREL_STRING_COPY_BEGIN
  query->SubCode = "0";
  VANTREL_STRING_COPY_END
  // Its failure has been logged; the operation goes on without the parameters.
  if (query->Execute() && query->DataSet.Active() && !query->DataSet.IsEmpty() &&
      query->DataSet.FieldIndex("OrderCode") >= 0)
    params_ = std::move(query);
  return params_.get();
}

void TScriptSession::Logout() {
  loggedIn_ = false;
  params_.reset();
  paramsAsked_ = false;
  trader_.clear();
  moneyPassword_.clear();
  session_.SessionDataSet.Close();
  session_.Close();
}

// As the login dialog does after a successful login: the accounts become the session's,
// also when there are none, so no earlier trader's accounts stay behind; the funds
// password stays for the operations, as the funds form keeps it.
void TScriptSession::AfterLogin(const TBankTransfer& login, TCommandResult& result) {
  if (result.Outcome != TOutcome::Succeeded) return;
  session_.SessionDataSet.CopyFrom(login.DataSet);
  trader_ = login.Paras.CustTradeID;
  moneyPassword_ = login.Paras.CustMoneyPwd;
  loggedIn_ = true;
  // The journal's unknown outcomes are settled as the login dialog settles them.
  if (const std::string told = SettleAfterLogin(session_, trader_, &log_); !told.empty())
    result.LastMsg += (result.LastMsg.empty() ? "" : "\n") + told;
}

// login TRADER PASSWORD [HOST PORT]
TCommandResult TScriptSession::Login(const std::vector<std::string>& words) {
  if (words.size() != 3 && words.size() != 5)
    return NotUnderstood("login", "用法：" + std::string(LoginUsage));
  const std::string trader(Trim(words[1]));
  const std::string password(Trim(words[2]));
  int port = 0;
  if (words.size() == 5 && !ParsePort(words[4], port))
    return NotUnderstood("login " + trader, "端口应为 1 到 65535 之间的整数");
  auto login = New<TBankLogin>();
  login->Paras.CustTradeID = trader;
  login->Paras.CustMoneyPwd = password;
  if (words.size() == 5) {
    login->Paras.Host = words[3];
    login->Paras.Port = port;
  }
  // A new login ends the one before it, whatever it answers.
  loggedIn_ = false;
  params_.reset();
  paramsAsked_ = false;
  TBankTransfer& sent = *login;
  TCommandResult result = Send(std::move(login), "login " + trader);
  AfterLogin(sent, result);
  return result;
}

// request CLASS [Name=Value ...]
TCommandResult TScriptSession::Request(const std::vector<std::string>& words) {
  if (words.size() < 2) return NotUnderstood("request", "用法：" + std::string(RequestUsage));
  const auto className = FindRequestClass(words[1]);
  if (!className)
    return NotUnderstood("request", "未知的请求类：" + words[1] + "（vantrel requests 列出请求类）");
  std::string title = "request " + std::string(*className);
  const bool isLogin = *className == TBankLogin::ClassDescriptor.ClassName;
  auto request = NewRequest(*className);

  std::vector<std::string> given;  // the names assigned, as the class spells them
  for (size_t i = 2; i < words.size(); ++i) {
    const size_t equals = words[i].find('=');
    if (equals == std::string::npos || equals == 0)
      return NotUnderstood(title, "第 " + std::to_string(i - 1) + " 个参数应写作 属性=值");
    const std::string name = words[i].substr(0, equals);
    const auto property = FindProperty(*request, name);
    if (!property) return NotUnderstood(title, std::string(*className) + " 没有名为 " + name + " 的属性");
    std::string error;
    if (!SetProperty(*request, name, words[i].substr(equals + 1), error)) return NotUnderstood(title, error);
    given.emplace_back(property->Name);
  }
  // A selector decides what the request does: it is never left to a default.
  for (const auto& property : request->Properties()) {
    if (property.Selector == nullptr) continue;
    if (std::find(given.begin(), given.end(), property.Name) != given.end()) continue;
    const std::string_view why =
        request->Descriptor() ? request->Descriptor()->BadSelector : std::string_view();
    return NotUnderstood(title, "缺少 " + std::string(property.Name) + "，请求未发送" +
                                    (why.empty() ? std::string() : "（" + std::string(why) + "）"));
  }
  if (!isLogin && !loggedIn_) return NotLoggedIn(std::move(title));

  // The only value filled in: the trader of the log file, unless the script names one
  // (the login's CustTradeID is that very value).
  const bool namesTrader = isLogin && std::any_of(given.begin(), given.end(), [](const std::string& name) {
                             return EqualsNoCase(name, "CustTradeID");
                           });
  if (!namesTrader) request->Paras.CustTradeID = trader_;
  if (isLogin) {
    loggedIn_ = false;
    params_.reset();
    paramsAsked_ = false;
  }

  TBankTransfer& sent = *request;
  TCommandResult result = Send(std::move(request), std::move(title));
  if (isLogin) AfterLogin(sent, result);
  return result;
}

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
