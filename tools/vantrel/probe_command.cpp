// vantrel probe: the server response check over the server list of Bank.ini, as the
// login dialog runs it, with each change of a server shown as it comes.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "common/ini_file.h"
#include "common/message_sink.h"
#include "common/paths.h"
#include "servers/host_check.h"
#include "servers/server_list.h"

namespace vantrel::cli {

const std::string_view ProbeCommandUsage =
    "  probe [--timeout 秒]        检测 Bank.ini 服务器列表中各服务器的响应（每次连接限时默认 2 秒，最多 3 "
    "次），\n"
    "                              逐条显示各服务器的次数、用时和状态，最后给出选用的服务器；\n"
    "                              有服务器连接成功时退出码为 0，否则为 1\n";

namespace {

// The two states after which a server needs no further waiting.
bool Finished(std::uint16_t state) { return state == host_state::Connected || state == host_state::TimedOut; }

// True for a check without hosts; a host that cannot be read counts as unfinished.
bool AllFinished(const THostRespondCheck& check) {
  for (int i = 0; i < check.HostCount(); ++i) {
    const auto host = check.HostAt(i);
    if (!host || !Finished(host->State)) return false;
  }
  return true;
}

// Accepts both spellings of the option, and the last one given wins. A trailing --timeout with no
// value falls through to the usage error.
int ParseTimeOut(std::span<const std::string> args) {
  int seconds = 2;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--timeout" && i + 1 < args.size()) {
      value = args[++i];
    } else if (args[i].starts_with("--timeout=")) {
      value = args[i].substr(10);
    } else {
      throw TUsageError{"用法：probe [--timeout 秒]"};
    }
    // The length and digit tests come first, so stoi can neither fail nor overflow; its result
    // then only has to rule out zero, as in 000.
    if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(value) < 1)
      throw TUsageError{"--timeout 应为 1 到 999 之间的秒数"};
    seconds = std::stoi(value);
  }
  return seconds;
}

// One line per WM_HOSTSTATE. The message carries the state and attempt of that moment;
// the time is the record's, shown only while the record is still at that point.
void WriteChange(std::ostream& out, const std::vector<TProbeServer>& servers, const THostRespondCheck& check,
                 const TPostedMessage& message) {
  // Ids count from 1 in list order, so id 3 is servers[2]. An id outside the list is taken as news
  // of the whole check and prints the start line.
  const auto id = static_cast<int>(message.LParam);
  if (id < 1 || id > static_cast<int>(servers.size())) {
    out << THostRespondCheck::StateText(host_state::Started) << "：共 " << servers.size() << " 个服务器\n";
    return;
  }
  const TProbeServer& server = servers[static_cast<size_t>(id - 1)];
  const std::uint16_t state = StateOfParam(message.WParam);
  const std::uint16_t tries = TriesOfParam(message.WParam);
  out << "[" << id << "] " << server.Entry.Name << "  " << server.Host << ":" << server.Port << "  第 "
      << tries << " 次  " << THostRespondCheck::StateText(state);
  if (const auto host = check.FindHost(id); host && host->State == state && host->Tries == tries)
    out << "  " << host->Elapsed << " 毫秒";
  out << '\n';
}

}  // namespace

// Waits for the records to finish, chooses a server, then writes the result in the requested
// format. The exit code depends on that choice alone, not on whether the deadline passed.
int RunProbeCommand(TCliContext& context, std::span<const std::string> args) {
  const int timeOut = ParseTimeOut(args);
  ApplyProxySettings(context);
  // The servers the login lists, numbered and read as its check probes them.
  const std::vector<TProbeServer> servers = TServerList::Load(TIniFile(BankIniPath())).ProbeServers();
  const bool table = context.Format == TOutputFormat::Table;
  std::ostream& out = context.Out;

  // Declared before the check and so destroyed after it, since the check is given a pointer to
  // this sink.
  TQueueMessageSink sink;
  THostRespondCheck check(context.Net);
  check.TimeOut = timeOut;
  check.SetNotifyWnd(&sink);
  for (const auto& server : servers) check.AddHost(server.Id, server.Host, server.Port);

  // An empty list starts nothing but still reaches the output below, so JSON and CSV keep their
  // usual shape.
  if (servers.empty()) {
    if (table) out << "服务器列表为空（Bank.ini 的 [MoneyServer]）\n";
  } else {
    check.Start(static_cast<std::uint16_t>(servers.size()), false);
    // Three attempts of the time-out each, plus room for the threads to report.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3 * timeOut + 2);
    // With the default time-out of 2 the wait is limited to 3 * 2 + 2 = 8 seconds.
    bool done = false;
    while (!done) {
      // Recomputed on each pass, so a steady flow of messages cannot stretch the deadline.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      const auto message = sink.Pop(left);
      if (!message) continue;
      // The other formats print no progress, but still use each message as the cue to look at the
      // records again.
      if (message->Msg == WM_HOSTSTATE && table) {
        WriteChange(out, servers, check, *message);
        out.flush();
      }
      // Decided from the records, not from the message just read; they can be final while messages
      // are still queued, hence the drain below.
      done = AllFinished(check);
    }
    if (!done) {
      check.Stop();
      if (table)
        out << THostRespondCheck::StateText(host_state::Interrupted) << "：超过 " << 3 * timeOut + 2
            << " 秒仍未检测完\n";
    }
    // What the probes posted before their records were final.
    for (const auto& message : sink.Drain())
      if (message.Msg == WM_HOSTSTATE && table) WriteChange(out, servers, check, message);
  }

  const std::optional<THostInfo> chosen = check.ChooseFastest();
  std::vector<THostInfo> hosts;
  for (int i = 0; i < check.HostCount(); ++i)
    if (auto host = check.HostAt(i)) hosts.push_back(*host);
  // The records are copied by now, so the local sink has no more use and is detached.
  check.SetNotifyWnd(nullptr);

  if (context.Format == TOutputFormat::Json) {
    TJsonWriter json(out);
    json.BeginObject();
    json.Key("servers");
    json.BeginArray();
    // hosts[i] and servers[i] are paired by position. This needs HostAt to follow the order of
    // AddHost and to skip none.
    for (size_t i = 0; i < hosts.size(); ++i) {
      json.BeginObject();
      json.Field("id", hosts[i].Id);
      json.Field("name", servers[i].Entry.Name);
      json.Field("host", hosts[i].Host);
      json.Field("port", hosts[i].Port);
      json.Field("state", static_cast<int>(hosts[i].State));
      json.Field("stateText", THostRespondCheck::StateText(hosts[i].State));
      json.Field("tries", static_cast<int>(hosts[i].Tries));
      json.Field("elapsedMs", static_cast<long long>(hosts[i].Elapsed));
      json.EndObject();
    }
    json.EndArray();
    // Null when no server was chosen, so the key is there in both cases.
    json.Key("chosen");
    if (chosen)
      json.Number(chosen->Id);
    else
      json.Null();
    json.EndObject();
  } else {
    TTextTable grid;
    // Must match the cells built below in order and number: four shared columns plus three for the
    // table (7), or plus five for CSV (9).
    grid.Headers =
        table ? std::vector<std::string>{"编号", "名称", "地址", "端口", "状态", "次数", "用时（毫秒）"}
              : std::vector<std::string>{"id",        "name",  "host",      "port",  "state",
                                         "stateText", "tries", "elapsedMs", "chosen"};
    for (size_t i = 0; i < hosts.size(); ++i) {
      const THostInfo& h = hosts[i];
      std::vector<std::string> row{std::to_string(h.Id), servers[i].Entry.Name, h.Host,
                                   std::to_string(h.Port)};
      if (table) {
        row.insert(row.end(), {THostRespondCheck::StateText(h.State), std::to_string(h.Tries),
                               std::to_string(h.Elapsed)});
      } else {
        row.insert(row.end(),
                   {std::to_string(h.State), THostRespondCheck::StateText(h.State), std::to_string(h.Tries),
                    std::to_string(h.Elapsed), chosen && chosen->Id == h.Id ? "1" : "0"});
      }
      grid.Rows.push_back(std::move(row));
    }
    // The table names the choice in a line beneath the grid; CSV has it as 1 in the chosen column.
    if (table) {
      if (!hosts.empty()) {
        out << '\n';
        WriteTable(out, grid);
      }
      if (chosen)
        out << "选用：[" << chosen->Id << "] " << servers[static_cast<size_t>(chosen->Id - 1)].Entry.Name
            << "  " << chosen->Host << ":" << chosen->Port << "（" << chosen->Elapsed << " 毫秒）\n";
      else
        out << "没有连接成功的服务器\n";
    } else {
      WriteCsv(out, grid);
    }
  }
  out.flush();
  return chosen ? ExitOk : ExitFailed;
}

}  // namespace vantrel::cli
