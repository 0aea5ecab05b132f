// vantrel config: reads Bank.ini from the home directory the way the module does.

#include <iostream>

#include "cli.h"
#include "common/bank_settings.h"
#include "common/ini_file.h"
#include "common/paths.h"

namespace vantrel::cli {

// Answers three subcommands from one Bank.ini: a single value, the values of a section, or the
// whole effective configuration. RunConfigCommand checks the arguments and opens the file; get and
// section print directly from it, while show passes it to Show, which resolves the settings and
// writes them as JSON, CSV or a table. Wrong arguments leave as TUsageError, which main turns into
// the usage text and exit code 2. The home directory has to be set before the command runs,
// because the path is taken from BankIniPath.
const std::string_view ConfigCommandUsage =
    "  config get 节 键 [默认值]   按模块的读法取一个值（缺少时为默认值，未给则为空）\n"
    "  config section 节           逐行列出一节的值（键不计）\n"
    "  config show                 列出生效的全部配置及其来源（--format 适用）\n";

namespace {

// Writes "value" in the JSON type that fits the setting: colours go out as plain numbers, and a
// Boolean is true for any number other than 0. The caller must have an object open, since this
// adds a key to it.
void WriteSettingValue(TJsonWriter& json, const TEffectiveSetting& s) {
  json.Key("value");
  switch (s.Key.Type) {
    case TSettingType::Integer:
    case TSettingType::Colour:
      json.Number(s.Number);
      break;
    case TSettingType::Boolean:
      json.Bool(s.Number != 0);
      break;
    case TSettingType::String:
      json.String(s.Value);
      break;
  }
}

// Every Begin call needs its End call in the same nesting, and a nested array needs its Key first,
// because the writer only places commas and emits what it is told. The JSON form carries more than
// the rows of the other formats, such as notes, meanings and grid problems.
void WriteJson(std::ostream& out, const TEffectiveConfig& config) {
  TJsonWriter json(out);
  json.BeginObject();
  json.Field("file", config.FileName);
  json.Field("exists", config.FileExists);

  json.Key("settings");
  json.BeginArray();
  for (const auto& s : config.Settings) {
    json.BeginObject();
    json.Field("section", s.Key.Section);
    json.Field("key", s.Key.Key);
    json.Field("type", SettingTypeName(s.Key.Type));
    WriteSettingValue(json, s);
    // The textual value stands beside the typed one, so a reader can have both the number and the
    // string it is shown as.
    json.Field("text", s.Value);
    json.Field("source", SettingSourceName(s.Source));
    json.Field("note", s.Note);
    json.Field("meaning", s.Key.Meaning);
    json.EndObject();
  }
  json.EndArray();

  json.Key("servers");
  json.BeginArray();
  for (const auto& server : config.Servers) {
    json.BeginObject();
    json.Field("number", server.Number);
    json.Field("name", server.Name);
    json.Field("address", server.Address);
    json.Field("port", server.Port);
    json.Field("hidden", server.Hidden);
    json.EndObject();
  }
  json.EndArray();

  json.Key("lookups");
  json.BeginArray();
  for (const auto& section : config.Lookups) {
    json.BeginObject();
    json.Field("section", section.Section);
    json.Key("entries");
    json.BeginArray();
    for (const auto& entry : section.Entries) {
      json.BeginObject();
      json.Field("key", entry.Key);
      json.Field("value", entry.Value);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();

  json.Key("lists");
  json.BeginArray();
  for (const auto& list : config.Lists) {
    json.BeginObject();
    json.Field("section", list.Section);
    json.Key("values");
    json.BeginArray();
    for (const auto& value : list.Values) json.String(value);
    json.EndArray();
    json.Field("note", list.Note);
    json.EndObject();
  }
  json.EndArray();

  json.Key("grids");
  json.BeginArray();
  for (const auto& grid : config.Grids) {
    json.BeginObject();
    json.Field("section", grid.Section);
    // Tells which of the two ways of writing a grid section applies; "present" is separate and is
    // written for either form.
    json.Field("form", grid.Numbered ? "numbered" : "named");
    json.Field("present", grid.Present);
    json.Key("columns");
    json.BeginArray();
    for (const auto& col : grid.Columns) {
      json.BeginObject();
      json.Field("field", col.Field);
      json.Field("title", col.Title);
      json.Field("width", col.Width);
      json.Field("total", col.Total);
      json.Field("visual", col.Visual);
      json.Field("tag", col.Tag);
      json.Field("align", col.Align);
      json.Field("color", col.Color);
      json.Field("style", col.Style);
      json.Field("dbWidth", col.DBWidth);
      json.Field("dataType", col.DataType);
      json.EndObject();
    }
    json.EndArray();
    json.Key("problems");
    json.BeginArray();
    // Problems are part of the output and do not change the exit code.
    for (const auto& problem : grid.Problems) json.String(problem);
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

int Show(TCliContext& context, const TIniFile& ini) {
  const TEffectiveConfig config = ReadEffectiveConfig(ini);
  if (context.Format == TOutputFormat::Json) {
    WriteJson(context.Out, config);
    return ExitOk;
  }
  TTextTable table;
  // CSV keeps fixed English column names for programs that read it; the table has Chinese ones for
  // people.
  table.Headers = context.Format == TOutputFormat::Csv
                      ? std::vector<std::string>{"section", "key", "value", "source"}
                      : std::vector<std::string>{"节", "键", "值", "来源"};
  // The strings are moved out of the rows, which are used up here; config is const and still
  // supplies the file name below.
  for (auto& row : EffectiveConfigRows(config))
    table.Rows.push_back(
        {std::move(row.Section), std::move(row.Key), std::move(row.Value), std::move(row.Source)});
  if (context.Format == TOutputFormat::Csv) {
    WriteCsv(context.Out, table);
  } else {
    // Only the table gets this line, as it would break the CSV. A file that does not exist is no
    // failure: the defaults are listed and the result is ExitOk.
    context.Out << "配置文件：" << config.FileName << (config.FileExists ? "" : "（不存在，全部取默认值）")
                << "\n\n";
    WriteTable(context.Out, table);
  }
  return ExitOk;
}

}  // namespace

int RunConfigCommand(TCliContext& context, std::span<const std::string> args) {
  // Has to come before args[0] is read.
  if (args.empty()) throw TUsageError{"config 需要子命令：get、section 或 show"};
  const std::string& sub = args[0];
  const TIniFile ini(BankIniPath());
  if (sub == "get") {
    // The count includes the subcommand itself: 3 is section and key, 4 adds the default value.
    if (args.size() < 3 || args.size() > 4) throw TUsageError{"用法：config get 节 键 [默认值]"};
    context.Out << ini.ReadString(args[1], args[2], args.size() == 4 ? args[3] : std::string()) << '\n';
    return ExitOk;
  }
  if (sub == "section") {
    if (args.size() != 2) throw TUsageError{"用法：config section 节"};
    // Prints one value per line without its key, whatever --format says; get ignores the format
    // too.
    for (const auto& value : ini.ReadSectionValueList(args[1])) context.Out << value << '\n';
    return ExitOk;
  }
  if (sub == "show") {
    if (args.size() != 1) throw TUsageError{"config show 不带参数"};
    return Show(context, ini);
  }
  throw TUsageError{"未知的 config 子命令：" + sub};
}

}  // namespace vantrel::cli
