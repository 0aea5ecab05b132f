#include "common/bank_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "common/text.h"

namespace vantrel {
namespace {

using enum TSettingType;
using enum TReadRule;

// Colours are kept as decimal text because table defaults go through ParseDefault like any other
// number. Red sits in the low byte, which is why ClRed is 255.
constexpr std::string_view ClBtnFace = "-16777201";  // 0xFF00000F
constexpr std::string_view ClWhite = "16777215";
constexpr std::string_view ClMoneyGreen = "12639424";
constexpr std::string_view ClGray = "8421504";
constexpr std::string_view ClSilver = "12632256";
constexpr std::string_view ClRed = "255";

// Appends the ten keys of one style section. The three optional arguments become the defaults used
// when there is no file at all; nullopt means the ordinary default holds in both cases.
void AddStyleSection(std::vector<TSettingKey>& keys, std::string_view section,
                     std::optional<std::string_view> textColourWithoutFile,
                     std::optional<std::string_view> colourWithoutFile,
                     std::optional<std::string_view> rowHeightWithoutFile) {
  keys.push_back({section, "FontCharset", Integer, "134", "字体字符集（134 为 GB2312）"});
  keys.push_back({section, "FontName", String, "宋体", "字体"});
  keys.push_back({section, "TextColor", Colour, "0", "文字颜色", Plain, textColourWithoutFile});
  keys.push_back({section, "FontSize", Integer, "9", "字号（磅）"});
  keys.push_back({section, "FontBold", Boolean, "0", "粗体"});
  keys.push_back({section, "FontItalic", Boolean, "0", "斜体"});
  keys.push_back({section, "FontUnderLine", Boolean, "0", "下划线"});
  keys.push_back({section, "FontDelLine", Boolean, "0", "删除线"});
  keys.push_back({section, "Color", Colour, ClBtnFace, "背景色", Plain, colourWithoutFile});
  keys.push_back({section, "RowHeight", Integer, "21", "行高（像素）", Plain, rowHeightWithoutFile});
}

std::vector<TSettingKey> BuildTable() {
  std::vector<TSettingKey> keys = {
      {"system", "Host", String, "127.0.0.1", "主程序未指定时登录的资金中间件地址"},
      {"system", "Port", Integer, "12345", "与 Host 配套的中间件端口"},
      {"system", "TimeOut", Integer, "5000", "连接超时（毫秒）"},
      {"system", "ReadTimeOut", Integer, "30000", "读应答超时（毫秒），0 为不限"},
      // Bounds of one reply, sized for a 32-bit host: a reply past any of them fails the
      // request and its memory is given back.
      {"system", "RequestTimeOut", Integer, "60000", "一次请求（连接、发送、接收全部应答）的总时限（毫秒）",
       AtLeastOne},
      {"system", "MaxReplyBytes", Integer, "67108864", "一个应答最多的字节数", AtLeastOne},
      {"system", "MaxReplyPackets", Integer, "100000", "一个应答最多的数据包数", AtLeastOne},
      {"system", "MaxReplyRows", Integer, "1000000", "一个应答最多的记录数", AtLeastOne},
      {"system", "DefaultKey", String, "40917253", "会话的默认加密密钥"},
      {"system", "NetBank", Boolean, "0", "签约账户带网银类型和网银地址"},
      {"system", "ConnectStyle", Boolean, "0", "请求之间保持连接"},
      {"system", "PassOnlyNumber", Boolean, "1", "密码只接受数字"},
      {"system", "AutoQueryFlag", Boolean, "0", "划转、购汇结汇、入金登记成功后自动查询明细"},
      {"system", "MoneyPassMaxLen", Integer, "6", "资金密码最大长度"},
      {"system", "BankPassMaxLen", Integer, "6", "银行密码最大长度"},
      {"system", "WindowOpenURL", Boolean, "0", "网银页面在本模块的浏览窗口中打开"},
      {"system", "Post_Code", String, "UTF8", "提交网银页面数据的编码，UTF8 转为 UTF-8", UpperCase},
      {"system", "DefaultIOType", Integer, "0", "出入金方向的初始项：0 出金，1 入金", ZeroOrOne},
      // TLS to a terminator in front of the middleware; off by default, as the wire protocol is plain.
      {"system", "UseTls", Boolean, "0", "以 TLS 连接中间件（TLS 1.2 或 1.3）"},
      {"system", "TlsPin", String, "",
       "服务器公钥指纹：sha256// 加 DER 公钥信息 SHA-256 的 base64，多个以 ; 分隔；设置后只凭它验证"},
      {"system", "TlsServerName", String, "", "TLS 发送并核对的服务器名称，空为所连服务器的地址"},

      {"OptionKind", "Item0", String, "", "操作名称：登录"},
      {"OptionKind", "Item1", String, "", "操作名称：查询转账明细"},
      {"OptionKind", "Item2", String, "", "操作名称：修改资金密码"},
      {"OptionKind", "Item3", String, "", "操作名称：入金"},
      {"OptionKind", "Item4", String, "", "操作名称：出金"},
      {"OptionKind", "Item5", String, "", "操作名称：查询银行监管余额"},
      {"OptionKind", "Item6", String, "", "操作名称：取订单号"},
      {"OptionKind", "Item7", String, "", "操作名称：查银行资金余额"},
      {"OptionKind", "Item8", String, "", "操作名称：购汇结汇"},
      {"OptionKind", "Item9", String, "", "操作名称：查询购汇结汇明细"},
      {"OptionKind", "Item10", String, "", "操作名称：查询手续费"},
      {"OptionKind", "Item11", String, "", "操作名称：查询市场资金"},
      {"OptionKind", "Item12", String, "", "操作名称：查询网银地址"},
      {"OptionKind", "Item13", String, "", "操作名称：入金登记申请"},
      {"OptionKind", "Item14", String, "", "操作名称：查询入金登记申请"},
      {"OptionKind", "Item15", String, "", "操作名称：查询出入金状态"},

      {"Values", "hn0001", String, "", "连接失败的提示，其后紧跟错误信息"},
      {"Values", "hn0002", String, "", "已连接的提示，格式串：地址 %s、端口 %d"},
      {"Values", "hn0003", String, "", "已断开的提示（保持连接时），格式串：地址 %s、端口 %d"},
      {"Values", "hn0004", String, "", "应答解析失败的提示"},
      {"Values", "hn0005", String, "", "日志中时间前的标签"},
      {"Values", "hn0006", String, "", "日志中交易商号前的标签"},
      {"Values", "hn0007", String, "", "日志中信息前的标签"},
      {"Values", "hn0008", String, "", "操作成功的提示，接在操作名称之后"},
      {"Values", "hn0009", String, "", "收发出错的提示，接在操作名称之后"},

      {"MoneyServer", "Count", Integer, "0", "服务器列表的项数"},

      {"SocksParam", "UseSocks", Boolean, "0", "通过代理连接"},
      {"SocksParam", "SocksType", Integer, "2", "代理类型：0 SOCKS4，1 SOCKS4A，2 SOCKS5，3 HTTP", SocksType},
      {"SocksParam", "SocksHost", String, "127.0.0.1", "代理地址", EmptyIsLoopback},
      {"SocksParam", "SocksPort", Integer, "1080", "代理端口"},
      {"SocksParam", "SocksAuth", Boolean, "0", "代理需要用户名和密码"},
      {"SocksParam", "SocksUsername", String, "", "代理用户名", SocksCredential},
      {"SocksParam", "SocksPassword", String, "", "代理密码（加密保存）", SocksSecret},

      {"LabelCaption", "frmLoginMoney", String, "登录资金划转", "登录窗口标题"},
      {"LabelCaption", "frmVantrel", String, "客户端出入金", "出入金窗口标题"},
      {"LabelCaption", "frmConfig", String, "系统设置", "服务器设置窗口标题"},
      {"LabelCaption", "frmConfigSet", String, "系统配置", "服务器列表窗口标题"},
      {"LabelCaption", "frmTestSpeed", String, "测速", "测速窗口标题"},
      {"LabelCaption", "frmProxySet", String, "代理设置", "代理设置窗口标题"},
  };

  AddStyleSection(keys, "HeaderStyle", "0", ClBtnFace, "20");
  AddStyleSection(keys, "DataStyle", "0", ClWhite, "20");
  AddStyleSection(keys, "FooterStyle", ClRed, ClMoneyGreen, "20");
  AddStyleSection(keys, "SelFont", std::nullopt, std::nullopt, std::nullopt);

  const std::vector<TSettingKey> gridParam = {
      {"GridParam", "TitleUpColor", Colour, ClBtnFace, "表格无焦点时的表头颜色", Plain, "0"},
      {"GridParam", "TitleHotColor", Colour, ClBtnFace, "表格有焦点时的表头颜色", Plain, "0"},
      {"GridParam", "OldColor", Colour, ClWhite, "奇数行背景色", Plain, "0"},
      {"GridParam", "EvenColor", Colour, ClWhite, "偶数行背景色", Plain, "0"},
      {"GridParam", "FooterColor", Colour, ClMoneyGreen, "合计行背景色", Plain, "0"},
      {"GridParam", "SelectColor", Colour, ClMoneyGreen, "当前行和选中单元格的背景色", Plain, "0"},
      {"GridParam", "FocusColColor", Colour, ClMoneyGreen, "当前单元格的背景色", Plain, "0"},
      {"GridParam", "CheckedColor", Colour, ClMoneyGreen, "勾选行的背景色", Plain, "0"},
      {"GridParam", "ChangeDataColorFlag", Boolean, "0", "按上述颜色绘制数据行"},
      {"GridParam", "ChangeHeadColorFlag", Boolean, "0", "随焦点切换表头颜色"},
      {"GridParam", "LinesFlag", Boolean, "0", "显示表格线"},
      {"GridParam", "Fixed3DFlag", Boolean, "1", "立体表头", Plain, "0"},
      {"GridParam", "RowSelectFlag", Boolean, "0", "整行选择"},
      {"GridParam", "FooterCountFlag", Boolean, "0", "显示合计行"},
      {"GridParam", "TitleLineColor", Colour, ClGray, "表头分隔线颜色"},
      {"GridParam", "DataLineColor", Colour, ClSilver, "数据分隔线颜色"},
      {"GridParam", "CreateIndexFlag", Boolean, "0", "建立表格的默认排序"},
      {"GridParam", "ColumnsHintFlag", Boolean, "0", "表头显示提示"},
      {"GridParam", "TotalCN", String, "合计", "合计行标题", Plain, ""},
      {"GridParam", "ButtonBMPFile", String, "", "编辑按钮图片（res 目录下）"},

      {"GridMenuIcon", "p05", Integer, "-1", "右键菜单“导出”的图标序号"},
      {"GridMenuIcon", "p0501", Integer, "-1", "右键菜单“导出到 Excel”的图标序号"},
      {"GridMenuIcon", "p0502", Integer, "-1", "右键菜单“导出到网页”的图标序号"},
      {"GridMenuIcon", "p0503", Integer, "-1", "右键菜单“导出到文本”的图标序号"},
      {"GridMenuIcon", "p06", Integer, "-1", "右键菜单“打印”的图标序号"},
  };
  keys.insert(keys.end(), gridParam.begin(), gridParam.end());
  return keys;
}

// Each row names a grid, a field that grid must have, and the pair of code lists belonging to it.
// Field and list names need not match: DealState uses ProcessStateID, and Sign and BaseMoneyType
// share MoneyTypeID. ReadGrid compares the grid name with exact case, so it must be spelled as in
// Nodes.
constexpr TGridCodeColumn CodeColumns[] = {
    {"MoneyDBMoreGrid", "CardIDType", "CardID", "CardIDValue"},
    {"MoneyDBMoreGrid", "BusinType", "BusinessID", "BusinessValue"},
    {"MoneyDBMoreGrid", "MoneySty", "MoneyStyID", "MoneyStyValue"},
    {"MoneyDBMoreGrid", "WaterState", "WaterStateID", "WaterStateValue"},
    {"MoneyDBMoreGrid", "TradeType", "TradeTypeID", "TradeTypeValue"},
    {"MoneyDBMoreGrid", "CheckState", "CheckStateID", "CheckStateValue"},
    {"MoneyDBMoreGrid", "MoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBMoreGrid", "TradeStart", "TradeStartID", "TradeStartValue"},
    {"MoneyDBMoneyGrid", "MoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBCardMoneyGrid", "MoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBRateMoreGrid", "TradeType", "RateTypeID", "RateTypeValue"},
    {"MoneyDBRateMoreGrid", "BusinType", "BusinessID", "BusinessValue"},
    {"MoneyDBRateMoreGrid", "MoneySty", "MoneyStyID", "MoneyStyValue"},
    {"MoneyDBRateMoreGrid", "BaseMoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBRateMoreGrid", "Sign", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBRateMoreGrid", "MoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBRateMoreGrid", "WaterState", "WaterStateID", "WaterStateValue"},
    {"MoneyDBRateMoreGrid", "DealState", "ProcessStateID", "ProcessStateValue"},
    {"MoneyDBRateMoreGrid", "CheckState", "CheckStateID", "CheckStateValue"},
    {"MoneyDBInMoreGrid", "TradeType", "TradeTypeID", "TradeTypeValue"},
    {"MoneyDBInMoreGrid", "BusinType", "BusinessID", "BusinessValue"},
    {"MoneyDBInMoreGrid", "MoneySty", "MoneyStyID", "MoneyStyValue"},
    {"MoneyDBInMoreGrid", "MoneyType", "MoneyTypeID", "MoneyTypeValue"},
    {"MoneyDBInMoreGrid", "CheckState", "CheckStateID", "CheckStateValue"},
    {"MoneyDBInMoreGrid", "CardIDType", "CardID", "CardIDValue"},
    {"MoneyDBInMoreGrid", "InOutStart", "InOutStartID", "InOutStartValue"},
};

// The flag marks the numbered form, in which ReadGrid derives field names from the tags instead of
// the entry keys. MoneyDBMarketGrid and SetDBGrid4 have no rows in CodeColumns, so a missing
// section gets the milder message for them.
constexpr TGridNode Nodes[] = {
    {"MoneyDBMoreGrid", false, "转账明细"},
    {"MoneyDBInMoreGrid", false, "入金登记申请"},
    {"MoneyDBMoneyGrid", false, "银行监管余额"},
    {"MoneyDBCardMoneyGrid", false, "银行资金余额"},
    {"MoneyDBRateMoreGrid", false, "购汇结汇明细"},
    {"MoneyDBMarketGrid", false, "市场资金"},
    {"SetDBGrid4", true, "服务器列表"},
};

// Pairs of code lists whose items belong together by position.
constexpr std::pair<std::string_view, std::string_view> CodeListPairs[] = {
    {"CardID", "CardIDValue"},           {"BusinessID", "BusinessValue"},
    {"MoneyStyID", "MoneyStyValue"},     {"WaterStateID", "WaterStateValue"},
    {"TradeTypeID", "TradeTypeValue"},   {"CheckStateID", "CheckStateValue"},
    {"MoneyTypeID", "MoneyTypeValue"},   {"TradeStartID", "TradeStartValue"},
    {"RateTypeID", "RateTypeValue"},     {"ProcessStateID", "ProcessStateValue"},
    {"InOutStartID", "InOutStartValue"},
};

// ReadEffectiveConfig compares MoneyMGKind and GridMenu by name to check their item counts, so a
// name changed here must change there too.
constexpr std::string_view PlainLists[] = {
    "DataFieldsList",   "TimeFieldsList",      "MoneyFieldsList",         "MoneyMGKind",        "RTBIOKind",
    "frmVantreltxtIO1", "frmVantreltxtMonMB1", "frmVantreltxtMoneyType1", "frmVantreltxtRate6", "GridMenu",
};

// Unlike the plain lists, these sections are reported with their keys, since the key is what an
// entry is looked up by.
constexpr std::string_view KeyedSections[] = {"ReturnCode", "WaterState", "IOLabel", "IOButton",
                                              "FrozenCols"};

// The order is a contract: ReadGrid takes the first nine entries of a grid section by position and
// uses these names only in its messages. Index 3 is the tag list, and 7 and 8 are the two lists
// that follow tag order in the numbered form.
constexpr std::array<std::string_view, 9> ListNames = {"ColWidth", "ColTotal",   "ColVisual",
                                                       "ColTag",   "ColAlign",   "ColColor",
                                                       "ColStyle", "ColDBWidth", "ColDataType"};

std::string KeyName(std::string_view section, std::string_view key) {
  return "[" + std::string(section) + "] " + std::string(key);
}

// A default that doesn't parse is a mistake in the table, not in the user's file, so it throws
// instead of falling back to a number.
int ParseDefault(std::string_view text) {
  int value = 0;
  if (!ParseIniInteger(text, value)) throw std::logic_error("设置表中的默认值不是数字：" + std::string(text));
  return value;
}

// The value a reader takes for a missing key.
std::string_view EffectiveDefault(const TSettingKey& key, bool fileExists) {
  // For DataStyle RowHeight this gives "20" without a file and "21" when the file exists.
  return !fileExists && key.DefaultWithoutFile ? *key.DefaultWithoutFile : key.Default;
}

// Only the grid look differs without a file, so only its keys ask whether there is one.
std::string_view EffectiveDefault(const TSettingKey& key, const TIniFile& ini) {
  return key.DefaultWithoutFile ? EffectiveDefault(key, ini.Exists()) : key.Default;
}

// Guards the typed readers: an unknown key throws in SettingKey, and a known key asked for as
// another type throws here, for example Port read as a string. The reference points into the
// static table and stays valid for the rest of the run.
const TSettingKey& TypedKey(std::string_view section, std::string_view key, TSettingType type) {
  const TSettingKey& found = SettingKey(section, key);
  if (found.Type != type)
    throw std::logic_error("设置 " + KeyName(section, key) + " 的类型是 " +
                           std::string(SettingTypeName(found.Type)) + "，不是 " +
                           std::string(SettingTypeName(type)));
  return found;
}

// The rules that change a value once it is read.
std::string StringByRule(const TSettingKey& key, std::string value) {
  // Rules not named here leave the text alone. That includes the two credential rules, whose
  // dependence on UseSocks and SocksAuth is applied in ApplyRule, so ReadSettingString doesn't
  // check those switches.
  if (key.Rule == UpperCase) return AsciiUpper(value);
  if (key.Rule == EmptyIsLoopback && value.empty()) return std::string(key.Default);
  return value;
}

int IntegerByRule(const TSettingKey& key, int value) {
  if (key.Rule == ZeroOrOne && value != 0 && value != 1) return ParseDefault(key.Default);
  if (key.Rule == AtLeastOne && value < 1) return ParseDefault(key.Default);
  return key.Rule == SocksType && value > 3 ? 2 : value;  // 2 is SOCKS 5
}

// The cast gives %X the unsigned argument it needs, so negative colours print as their bit
// pattern: -16777201 becomes $FF00000F and 255 becomes $000000FF. That is nine characters and a
// terminator, within the buffer.
std::string ColourText(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(value));
  return buffer;
}

std::string Quoted(std::string_view text) { return "“" + std::string(text) + "”"; }

// The result points into the vector and is good only until the vector grows. ApplyRule uses it
// before the current setting is appended.
const TEffectiveSetting* FindEffective(const std::vector<TEffectiveSetting>& settings,
                                       std::string_view section, std::string_view key) {
  for (const auto& s : settings)
    if (EqualsNoCase(s.Key.Section, section) && EqualsNoCase(s.Key.Key, key)) return &s;
  return nullptr;
}

// Reads one setting before its rule is applied, and records whether the value came from the file
// or the table. ApplyRule must follow to get the value that is really used.
TEffectiveSetting ReadSetting(const TIniFile& ini, bool fileExists, const TSettingKey& key) {
  TEffectiveSetting s;
  s.Key = key;
  const std::string_view def = EffectiveDefault(key, fileExists);
  if (!fileExists && key.DefaultWithoutFile) s.Note = "无 Bank.ini 时的内置值";
  // Presence is tested separately from the value, so that a key written with nothing after it can
  // be told from a key that isn't there.
  const bool present = fileExists && ini.ValueExists(key.Section, key.Key);
  const std::string raw = present ? ini.ReadString(key.Section, key.Key, "") : std::string();

  if (key.Type == String) {
    // A key present but empty counts as a file value and stays empty here. Only the
    // EmptyIsLoopback rule later turns that into the default.
    s.Value = present ? raw : std::string(def);
    s.Source = present ? TSettingSource::File : TSettingSource::Default;
    return s;
  }

  // The default is parsed even when the file supplies a number, so a bad table entry throws in
  // either case.
  int number = ParseDefault(def);
  s.Source = TSettingSource::Default;
  if (present) {
    int parsed = 0;
    if (ParseIniInteger(raw, parsed)) {
      number = parsed;
      s.Source = TSettingSource::File;
    } else {
      // Unusable text leaves both the number and the source at the default, and the note says why.
      // It can't overwrite the note about a missing file, because a present key implies that the
      // file exists.
      s.Note = raw.empty() ? "空值，取默认值" : Quoted(raw) + " 不是数字，取默认值";
    }
  }
  // Any nonzero number is shown as 1, so a file value of 5 or -1 reads as 1.
  if (key.Type == Boolean) number = number != 0 ? 1 : 0;
  s.Number = number;
  s.Value = key.Type == Colour ? ColourText(number) : std::to_string(number);
  return s;
}

void ApplyRule(TEffectiveSetting& s, const std::vector<TEffectiveSetting>& earlier) {
  switch (s.Key.Rule) {
    case Plain:
      break;
    case UpperCase: {
      std::string upper = StringByRule(s.Key, s.Value);
      if (upper != s.Value) {
        s.Value = std::move(upper);
        s.Note = "按大写使用";
      }
      break;
    }
    case SocksType:
      if (const int read = IntegerByRule(s.Key, s.Number); read != s.Number) {
        s.Note = "大于 3，按 " + std::to_string(read) + "（SOCKS 5）读取";
        s.Number = read;
        s.Value = std::to_string(read);
      } else if (s.Number < 0) {
        s.Note = "小于 0：不经 SOCKS，直接连接";
      }
      break;
    case ZeroOrOne:
    case AtLeastOne:
      if (const int read = IntegerByRule(s.Key, s.Number); read != s.Number) {
        const std::string_view outside = s.Key.Rule == ZeroOrOne ? "不是 0 或 1" : "小于 1";
        s.Note = std::string(outside) + "，按默认值 " + std::to_string(read) + " 读取";
        s.Number = read;
        s.Value = std::to_string(read);
      }
      break;
    case EmptyIsLoopback:
      if (s.Value.empty()) {
        s.Value = StringByRule(s.Key, s.Value);
        if (s.Source == TSettingSource::File) s.Note = "空值按 " + s.Value + " 读取";
      }
      break;
    case SocksCredential:
    case SocksSecret: {
      const auto* use = FindEffective(earlier, s.Key.Section, "UseSocks");
      const auto* auth = FindEffective(earlier, s.Key.Section, "SocksAuth");
      const bool read = use && auth && use->Number != 0 && auth->Number != 0;
      if (!read) {
        const bool inFile = s.Source == TSettingSource::File && !s.Value.empty();
        s.Source = TSettingSource::NotRead;
        s.Value.clear();
        s.Note = "UseSocks 与 SocksAuth 未同时开启，不读取";
        if (inFile) s.Note += "（文件中有值）";
      }
      if (s.Key.Rule == SocksSecret) s.Value = s.Value.empty() ? "(未设置)" : "(已设置)";
      break;
    }
  }
}

// Keeps empty items, because list positions must line up with columns: "80,,60" gives three items
// and "80," gives two. Empty text gives one empty item, not none. Items aren't trimmed.
std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    items.emplace_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

// A grid section is read by position: nine comma-separated lists, then one entry per column with
// its title as the value. Item n of each list belongs to column n, except for field sizes and
// types in the numbered form. Faults are collected as problem texts and reading goes on, so one
// pass can report several.
TGridSummary ReadGrid(const TIniFile& ini, const TGridNode& node) {
  TGridSummary grid;
  grid.Section = std::string(node.Section);
  grid.Numbered = node.Numbered;
  const std::vector<TIniEntry> entries = ini.ReadSectionEntries(node.Section);
  grid.Present = !entries.empty();
  bool hasCodeColumns = false;
  for (const auto& code : CodeColumns) hasCodeColumns = hasCodeColumns || code.Grid == node.Section;
  // An absent section returns at once with a single problem; otherwise each code column of the
  // grid would be reported as missing as well.
  if (entries.empty()) {
    grid.Problems.push_back(hasCodeColumns ? "没有此表格节，缺少代码列，资金窗口启动将中止"
                                           : "没有此表格节，表格不按配置显示");
    return grid;
  }
  if (entries.size() < ListNames.size()) {
    grid.Problems.push_back("不足九个列表项，表格初始化将失败");
  }

  std::vector<std::vector<std::string>> lists;
  // There are nine lists even when the section is shorter, with empty ones standing in, so the
  // fixed indices used below stay in range.
  for (size_t i = 0; i < ListNames.size(); ++i)
    lists.push_back(i < entries.size() ? SplitItems(entries[i].Value) : std::vector<std::string>());
  // A different key is only reported, and the list is still used by its position. The size test
  // keeps entries[i] within the section.
  if (entries.size() >= ListNames.size()) {
    for (size_t i = 0; i < ListNames.size(); ++i)
      if (!EqualsNoCase(entries[i].Key, ListNames[i]))
        grid.Problems.push_back("第 " + std::to_string(i + 1) + " 项的键为 " + Quoted(entries[i].Key) +
                                "，通常写作 " + std::string(ListNames[i]));
  }

  // The comparison comes first because the sizes are unsigned: 5 - 9 would wrap to a huge column
  // count. Twelve entries give three columns.
  const size_t columnCount = entries.size() > ListNames.size() ? entries.size() - ListNames.size() : 0;
  // A list shorter than the column count yields empty text for the remaining columns.
  auto item = [&](size_t list, size_t column) {
    return column < lists[list].size() ? lists[list][column] : std::string();
  };
  // Numbered form: field sizes and types follow the tags in ascending order, the
  // tags compared as text after a leading "0" on one-character tags.
  auto tagKey = [](std::string tag) { return tag.size() == 1 ? "0" + tag : tag; };
  // Tags 3,10,1 become 03, 10, 01 and sort to 01, 03, 10. The first column, with tag 3, is then at
  // position 1 and takes the second item of ColDBWidth and ColDataType. Without the leading zero,
  // 10 would sort before 3.
  std::vector<std::string> sortedTags;
  for (const auto& tag : lists[3]) sortedTags.push_back(tagKey(tag));
  std::sort(sortedTags.begin(), sortedTags.end());
  // Columns of a grid that isn't numbered use their own position. In the numbered form, columns
  // with equal tags both find the first match and so share one size and type.
  auto fieldItem = [&](size_t list, size_t column) {
    if (!node.Numbered) return item(list, column);
    const std::string key = tagKey(item(3, column));
    const auto at = std::find(sortedTags.begin(), sortedTags.end(), key);
    return at == sortedTags.end() ? std::string() : item(list, static_cast<size_t>(at - sortedTags.begin()));
  };
  // Names are upper-cased before insertion so that duplicates differing only in case are caught. A
  // repeated column is reported but still added.
  std::set<std::string> seen;
  for (size_t c = 0; c < columnCount; ++c) {
    const TIniEntry& entry = entries[ListNames.size() + c];
    TGridSummaryColumn col;
    col.Title = std::string(Trim(entry.Value));
    col.Width = item(0, c);
    col.Total = item(1, c);
    col.Visual = item(2, c);
    col.Tag = item(3, c);
    col.Align = item(4, c);
    col.Color = item(5, c);
    col.Style = item(6, c);
    col.DBWidth = fieldItem(7, c);
    col.DataType = fieldItem(8, c);
    // The numbered form ignores the entry key and uses the tag without padding, so tag 3 gives
    // Col3.
    col.Field = node.Numbered ? "Col" + col.Tag : entry.Key;
    if (!seen.insert(AsciiUpper(col.Field)).second) grid.Problems.push_back("字段名重复：" + col.Field);
    grid.Columns.push_back(std::move(col));
  }
  // Lists are checked against the number of column entries, which is what decides how many columns
  // there are. An empty list text counts as one item, so a section of exactly nine entries, with
  // no columns, reports every list.
  if (entries.size() >= ListNames.size()) {
    for (size_t i = 0; i < ListNames.size(); ++i)
      if (lists[i].size() != columnCount)
        grid.Problems.push_back(std::string(ListNames[i]) + " 有 " + std::to_string(lists[i].size()) +
                                " 项，列数为 " + std::to_string(columnCount));
  }
  // Runs after the columns are complete, since it compares their final field names, ignoring case.
  for (const auto& code : CodeColumns) {
    if (code.Grid != node.Section) continue;
    bool found = false;
    for (const auto& col : grid.Columns) found = found || EqualsNoCase(col.Field, code.Field);
    if (!found) grid.Problems.push_back("缺少代码列 " + std::string(code.Field) + "，资金窗口启动将中止");
  }
  return grid;
}

// C, D and E have fixed meanings, while 0 and empty add nothing to the description. Any other text
// is taken as right alignment and shown after it.
std::string AlignText(const std::string& align) {
  if (align == "C") return "左对齐";
  if (align == "D") return "居中";
  if (align == "E") return "勾选框";
  if (align == "0" || align.empty()) return "";
  return "右对齐 " + align;
}

// An unknown code gives empty text, which makes ColumnText leave out the footer part.
std::string TotalText(const std::string& total) {
  if (total == "1") return "合计标题";
  if (total == "2") return "计数";
  if (total == "3") return "求和";
  if (total == "4") return "平均";
  if (total == "99") return "编辑按钮";
  return "";
}

// An empty width is shown as 80, and only a visibility of "0" marks a column hidden. Title 金额 with
// no width, alignment C and total 3 gives 金额（宽 80，左对齐，页脚求和）.
std::string ColumnText(const TGridSummaryColumn& col) {
  std::string text = col.Title + "（宽 " + (col.Width.empty() ? "80" : col.Width);
  if (col.Visual == "0") text += "，隐藏";
  if (auto align = AlignText(col.Align); !align.empty()) text += "，" + align;
  if (auto total = TotalText(col.Total); !total.empty()) text += "，页脚" + total;
  return text + "）";
}

}  // namespace

// The static table is built on the first call and isn't changed afterwards, so pointers and
// references taken from it stay valid for the lookups below.
std::span<const TSettingKey> BankSettingKeys() {
  static const std::vector<TSettingKey> table = BuildTable();
  return table;
}

// Searches from the top without regard to case and returns null for an unknown key, for callers
// that must cope with names outside the table.
const TSettingKey* FindSettingKey(std::string_view section, std::string_view key) {
  for (const auto& k : BankSettingKeys())
    if (EqualsNoCase(k.Section, section) && EqualsNoCase(k.Key, key)) return &k;
  return nullptr;
}

// The throwing form suits names written in code, where a miss means that the table and the code
// disagree.
const TSettingKey& SettingKey(std::string_view section, std::string_view key) {
  if (const TSettingKey* found = FindSettingKey(section, key)) return *found;
  throw std::logic_error("设置表中没有 " + KeyName(section, key));
}

// The lookup ignores case, but the file is asked with the table's own spelling. The rule comes
// last, so it also covers defaults: a Post_Code of gbk is returned as GBK.
std::string ReadSettingString(const TIniFile& ini, std::string_view section, std::string_view key) {
  const TSettingKey& k = TypedKey(section, key, String);
  return StringByRule(k, ini.ReadString(k.Section, k.Key, EffectiveDefault(k, ini)));
}

// The rule is applied after the default is chosen, so a SocksType of 7 is returned as 2, as
// ApplyRule also reports it.
int ReadSettingInteger(const TIniFile& ini, std::string_view section, std::string_view key) {
  const TSettingKey& k = TypedKey(section, key, Integer);
  return IntegerByRule(k, ini.ReadInteger(k.Section, k.Key, ParseDefault(EffectiveDefault(k, ini))));
}

bool ReadSettingBool(const TIniFile& ini, std::string_view section, std::string_view key) {
  const TSettingKey& k = TypedKey(section, key, Boolean);
  return ini.ReadBool(k.Section, k.Key, ParseDefault(EffectiveDefault(k, ini)) != 0);
}

// Colours are read as signed integers and then reinterpreted, so ClBtnFace, -16777201, is returned
// as 0xFF00000F.
std::uint32_t ReadSettingColour(const TIniFile& ini, std::string_view section, std::string_view key) {
  const TSettingKey& k = TypedKey(section, key, Colour);
  return static_cast<std::uint32_t>(
      ini.ReadInteger(k.Section, k.Key, ParseDefault(EffectiveDefault(k, ini))));
}

// This and the three functions after it give the ordinary default, without the file, the value for
// a missing file or the reading rule playing a part.
std::string SettingDefaultString(std::string_view section, std::string_view key) {
  return std::string(TypedKey(section, key, String).Default);
}

int SettingDefaultInteger(std::string_view section, std::string_view key) {
  return ParseDefault(TypedKey(section, key, Integer).Default);
}

bool SettingDefaultBool(std::string_view section, std::string_view key) {
  return ParseDefault(TypedKey(section, key, Boolean).Default) != 0;
}

std::uint32_t SettingDefaultColour(std::string_view section, std::string_view key) {
  return static_cast<std::uint32_t>(ParseDefault(TypedKey(section, key, Colour).Default));
}

std::string_view SettingTypeName(TSettingType type) {
  switch (type) {
    case String:
      return "string";
    case Integer:
      return "integer";
    case Boolean:
      return "boolean";
    case Colour:
      return "colour";
  }
  return "string";
}

std::span<const TGridCodeColumn> GridCodeColumns() { return CodeColumns; }

std::span<const TGridNode> GridNodes() { return Nodes; }

// These are fixed English names; EffectiveConfigRows uses its own Chinese labels for the same
// three sources.
std::string_view SettingSourceName(TSettingSource source) {
  switch (source) {
    case TSettingSource::File:
      return "file";
    case TSettingSource::Default:
      return "default";
    case TSettingSource::NotRead:
      return "not-read";
  }
  return "default";
}

// Gathers everything in a fixed order: table settings, servers, keyed sections, plain and paired
// lists, then grids with their optional side sections. Existence is asked once, so all settings
// are judged by the same answer.
TEffectiveConfig ReadEffectiveConfig(const TIniFile& ini) {
  TEffectiveConfig config;
  config.FileName = ini.FileName();
  config.FileExists = ini.Exists();

  for (const auto& key : BankSettingKeys()) {
    TEffectiveSetting s = ReadSetting(ini, config.FileExists, key);
    // The setting is appended only after its rule has run, so the rule sees the settings before it
    // and not itself.
    ApplyRule(s, config.Settings);
    config.Settings.push_back(std::move(s));
  }

  config.Servers = ReadServerEntries(ini, ServerSectionPrefix);

  for (auto name : KeyedSections) {
    TKeyedSection section{std::string(name), {}};
    for (const auto& key : ini.ReadSectionKeys(name))
      section.Entries.push_back({key, ini.ReadString(name, key, "")});
    config.Lookups.push_back(std::move(section));
  }

  for (auto name : PlainLists) {
    TValueList list{std::string(name), ini.ReadSectionValueList(name), {}};
    // An empty list gets no note, since a section left out isn't a wrong count.
    if (name == "MoneyMGKind" && !list.Values.empty() && list.Values.size() != 7)
      list.Note = "不是七项，页面标题不变";
    if (name == "GridMenu" && !list.Values.empty() && list.Values.size() != 10)
      list.Note = "不是十项，不建右键菜单";
    config.Lists.push_back(std::move(list));
  }
  for (const auto& [ids, values] : CodeListPairs) {
    TValueList idList{std::string(ids), ini.ReadSectionValueList(ids), {}};
    TValueList valueList{std::string(values), ini.ReadSectionValueList(values), {}};
    // Items are matched by position, so unequal lengths leave some without a partner. Both notes
    // are written before either list is moved away, because each names the other's section.
    if (idList.Values.size() != valueList.Values.size()) {
      idList.Note = "与 " + valueList.Section + " 项数不同";
      valueList.Note = "与 " + idList.Section + " 项数不同";
    }
    config.Lists.push_back(std::move(idList));
    config.Lists.push_back(std::move(valueList));
  }

  for (const auto& node : GridNodes()) {
    config.Grids.push_back(ReadGrid(ini, node));
    // Hints sit in a section named after the grid, such as HintMoneyDBMoreGrid, and sorting in one
    // such as MoneyDBMoreGridIndex. Both are optional, so absence is passed over without a note.
    const std::string hint = "Hint" + std::string(node.Section);
    if (ini.SectionExists(hint)) {
      TKeyedSection section{hint, {}};
      for (const auto& key : ini.ReadSectionKeys(hint))
        section.Entries.push_back({key, ini.ReadString(hint, key, "")});
      config.Lookups.push_back(std::move(section));
    }
    const std::string index = std::string(node.Section) + "Index";
    if (ini.SectionExists(index)) {
      TValueList list{index, ini.ReadSectionValueList(index), {}};
      if (list.Values.size() < 3) list.Note = "不足三项，不建默认排序";
      config.Lists.push_back(std::move(list));
    }
  }
  return config;
}

// Turns the collected configuration into rows of section, key, value and origin, without reading
// the file again. Within a grid, problems follow its columns.
std::vector<TConfigRow> EffectiveConfigRows(const TEffectiveConfig& config) {
  std::vector<TConfigRow> rows;
  // Joins origin and note into one cell, for example 文件：按大写使用.
  auto source = [](std::string_view base, const std::string& note) {
    return note.empty() ? std::string(base) : std::string(base) + "：" + note;
  };

  for (const auto& s : config.Settings) {
    const std::string_view base = s.Source == TSettingSource::File      ? "文件"
                                  : s.Source == TSettingSource::Default ? "默认"
                                                                        : "未读取";
    rows.push_back({std::string(s.Key.Section), std::string(s.Key.Key), s.Value, source(base, s.Note)});
  }

  for (const auto& server : config.Servers) {
    const std::string section = ServerSection(ServerSectionPrefix, server.Number);
    const std::string src = server.Hidden ? "文件：名称为空，不显示" : "文件";
    rows.push_back({section, std::string(ServerNameKey), server.Name, src});
    rows.push_back({section, std::string(ServerAddressKey), server.Address,
                    server.HasAddress ? src : src + "（空：登录与测速按 " + server.HostOrDefault() + "）"});
    int port = 0;
    // The port is shown as written even when it isn't a number; the origin cell then gives the two
    // ports used instead, for speed tests and for manual choice. The parsed number itself isn't
    // needed, only whether parsing worked.
    rows.push_back({section, std::string(ServerPortKey), server.Port,
                    ParseIniInteger(server.Port, port)
                        ? src
                        : src + "（非数字：测速按 " + std::to_string(server.ProbePort()) + "，手选按 " +
                              std::to_string(server.ChosenPort()) + "）"});
  }

  for (const auto& section : config.Lookups)
    for (const auto& entry : section.Entries)
      rows.push_back({section.Section, entry.Key, entry.Value, "文件"});

  // Items have no keys, so they are numbered from #1. The list's note is repeated on each row, and
  // an empty list produces no row: when one of a pair is empty, the mismatch shows only on its
  // partner.
  for (const auto& list : config.Lists)
    for (size_t i = 0; i < list.Values.size(); ++i)
      rows.push_back({list.Section, "#" + std::to_string(i + 1), list.Values[i], source("文件", list.Note)});

  // A grid whose section is absent has no columns but does have a problem, so it still appears in
  // the rows.
  for (const auto& grid : config.Grids) {
    for (const auto& col : grid.Columns) rows.push_back({grid.Section, col.Field, ColumnText(col), "文件"});
    for (const auto& problem : grid.Problems) rows.push_back({grid.Section, "(问题)", problem, "检查"});
  }
  return rows;
}

}  // namespace vantrel
