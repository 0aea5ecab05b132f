// The server list of Bank.ini as one unit: what Load makes of gaps, blank names, missing
// keys and ports that are no number, the two port rules, the check's numbering of the
// named entries, and what Save leaves in the file (everything else byte for byte).

#include "servers/server_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/bank_settings.h"
#include "common/file_system.h"
#include "common/text.h"
#include "test_support.h"

namespace vantrel {
namespace {

class ServerList : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.Path() + "Bank.ini"; }
  void Write(const std::string& utf8) { WriteFileAtomic(Path(), Utf8ToGbk(utf8)); }
  std::string Bytes() const { return ReadWholeFile(Path()).value_or("(no file)"); }
  TIniFile Ini() const { return TIniFile(Path()); }

 private:
  TempDir dir_;
};

// One entry as Load should give it, with what each reader makes of it.
struct TExpected {
  int Number;
  std::string Name, Address;
  bool HasAddress;
  std::string Port;
  bool Hidden;
  std::string Host;  // HostOrDefault
  int ProbePort, ChosenPort;
};

TEST_F(ServerList, LoadReadsEachEntryAsItStands) {
  struct TCase {
    const char* Name;
    std::optional<std::string> Ini;  // none: no file at all
    std::vector<TExpected> Entries;
  };
  const TCase cases[] = {
      {"NoFile", std::nullopt, {}},
      {"NoCount", "[MoneyServer1]\r\nServerName=甲\r\n", {}},
      {"CountNotANumber", "[MoneyServer]\r\nCount=x\r\n[MoneyServer1]\r\nServerName=甲\r\n", {}},
      {"NegativeCount", "[MoneyServer]\r\nCount=-2\r\n[MoneyServer1]\r\nServerName=甲\r\n", {}},
      {"PortsAndAddresses",
       "[moneyserver]\r\ncount=$6\r\n"
       "[MoneyServer1]\r\nServerName= 主站 \r\nServerIP=10.0.0.1\r\nPort= 8001 \r\n"
       "[MoneyServer2]\r\nServerName=空端口\r\nServerIP=\r\nPort=\r\n"
       "[MoneyServer3]\r\nServerName=无键\r\n"
       "[MONEYSERVER4]\r\nSERVERNAME=坏端口\r\nSERVERIP=funds.example.cn\r\nPORT=80a\r\n"
       "[MoneyServer5]\r\nServerName=十六进制\r\nServerIP=10.0.0.5\r\nPort=$1F90\r\n"
       "[MoneyServer6]\r\nServerName=\"带引号\"\r\nServerIP=\"10.0.0.6\"\r\nPort=-1\r\n",
       {{1, "主站", "10.0.0.1", true, "8001", false, "10.0.0.1", 8001, 8001},
        {2, "空端口", "", true, "", false, "", 11111, 0},
        {3, "无键", "", false, "", false, "127.0.0.1", 11111, 0},
        {4, "坏端口", "funds.example.cn", true, "80a", false, "funds.example.cn", 11111, 0},
        {5, "十六进制", "10.0.0.5", true, "$1F90", false, "10.0.0.5", 8080, 8080},
        {6, "带引号", "10.0.0.6", true, "-1", false, "10.0.0.6", -1, -1}}},
      {"GapsAndBlankNames",
       "[MoneyServer]\r\nCount=5\r\n"
       "[MoneyServer1]\r\nServerName=   \r\nServerIP=10.0.0.1\r\nPort=1\r\n"
       "[MoneyServer3]\r\nServerName=\"  \"\r\nServerIP=10.0.0.3\r\nPort=3\r\n"
       "[MoneyServer4]\r\nServerIP=10.0.0.4\r\nPort=4\r\n"
       "[MoneyServer5]\r\nServerName=五号\r\nServerIP=10.0.0.5\r\nPort=5\r\n"
       "[MoneyServer6]\r\nServerName=六号\r\nServerIP=10.0.0.6\r\nPort=6\r\n",
       {{1, "", "10.0.0.1", true, "1", true, "10.0.0.1", 1, 1},
        {2, "", "", false, "", true, "127.0.0.1", 11111, 0},  // no section at all
        {3, "  ", "10.0.0.3", true, "3", true, "10.0.0.3", 3, 3},
        {4, "", "10.0.0.4", true, "4", true, "10.0.0.4", 4, 4},
        {5, "五号", "10.0.0.5", true, "5", false, "10.0.0.5", 5, 5}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Ini) {
      Write(*c.Ini);
    } else {
      RemoveFile(Path());
    }
    const TServerList list = TServerList::Load(Ini());
    EXPECT_EQ(list.Prefix(), "MoneyServer");
    std::vector<TExpected> got;
    for (const TServerEntry& e : list.Entries())
      got.push_back({e.Number, e.Name, e.Address, e.HasAddress, e.Port, e.Hidden, e.HostOrDefault(),
                     e.ProbePort(), e.ChosenPort()});
    ASSERT_EQ(got.size(), c.Entries.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const TExpected& w = c.Entries[i];
      const TExpected& g = got[i];
      EXPECT_EQ(g.Number, w.Number);
      EXPECT_EQ(g.Name, w.Name);
      EXPECT_EQ(g.Address, w.Address);
      EXPECT_EQ(g.HasAddress, w.HasAddress);
      EXPECT_EQ(g.Port, w.Port);
      EXPECT_EQ(g.Hidden, w.Hidden);
      EXPECT_EQ(g.Host, w.Host);
      EXPECT_EQ(g.ProbePort, w.ProbePort);
      EXPECT_EQ(g.ChosenPort, w.ChosenPort);
    }
    // The same entries one by one, whatever Count says.
    for (const TExpected& w : c.Entries) EXPECT_EQ(TServerList::ReadEntry(Ini(), w.Number).Name, w.Name);
  }
}

// A Count far beyond any real list (here the largest integer, which also ended the
// reading loop by overflow) is read as the largest list: the readers stay quick.
TEST_F(ServerList, AHugeCountReadsAsTheLargestList) {
  for (const char* count : {"2147483647", "$7FFFFFFF", "101"}) {
    SCOPED_TRACE(count);
    Write(std::string("[MoneyServer]\r\nCount=") + count + "\r\n[MoneyServer2]\r\nServerName=乙\r\n");
    ASSERT_EQ(ReadServerCount(Ini(), ServerSectionPrefix), MaxServerCount);
    const TServerList list = TServerList::Load(Ini());
    ASSERT_EQ(list.Entries().size(), static_cast<std::size_t>(MaxServerCount));
    ASSERT_EQ(list.Named().size(), 1u);
    EXPECT_EQ(list.Named()[0].Number, 2);
  }
  Write("[MoneyServer]\r\nCount=100\r\n");
  EXPECT_EQ(ReadServerCount(Ini(), ServerSectionPrefix), 100);
}

// The named entries are what the login lists and the check probes: numbered 1, 2, ...
// among themselves, each keeping its own section number.
TEST_F(ServerList, TheCheckNumbersTheNamedEntriesInListOrder) {
  Write(
      "[MoneyServer]\r\nCount=4\r\n"
      "[MoneyServer1]\r\nServerName=\r\nServerIP=10.0.0.1\r\nPort=1\r\n"
      "[MoneyServer2]\r\nServerName=乙\r\nPort=x\r\n"
      "[MoneyServer3]\r\nServerName= \r\nServerIP=10.0.0.3\r\nPort=3\r\n"
      "[MoneyServer4]\r\nServerName=丁\r\nServerIP=10.0.0.4\r\nPort=4\r\n");
  const TServerList list = TServerList::Load(Ini());
  std::vector<int> named;
  for (const TServerEntry& e : list.Named()) named.push_back(e.Number);
  EXPECT_EQ(named, (std::vector<int>{2, 4}));

  const std::vector<TProbeServer> probes = list.ProbeServers();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0].Id, 1);
  EXPECT_EQ(probes[0].Entry.Number, 2);
  EXPECT_EQ(probes[0].Entry.Name, "乙");
  EXPECT_EQ(probes[0].Host, "127.0.0.1");
  EXPECT_EQ(probes[0].Port, 11111);
  EXPECT_EQ(probes[1].Id, 2);
  EXPECT_EQ(probes[1].Entry.Number, 4);
  EXPECT_EQ(probes[1].Host, "10.0.0.4");
  EXPECT_EQ(probes[1].Port, 4);
}

// The configuration view reads the entries the way the list does: what it hides and the
// reader's substitutes it names are the list's.
TEST_F(ServerList, TheConfigurationViewHidesWhatTheListHides) {
  Write(
      "[MoneyServer]\r\nCount=3\r\n"
      "[MoneyServer1]\r\nServerName=\"  \"\r\nServerIP=10.0.0.1\r\nPort=1\r\n"
      "[MoneyServer2]\r\nServerName=乙\r\nServerIP=\r\nPort=2\r\n"
      "[MoneyServer3]\r\nServerName=丙\r\nPort=x\r\n");
  const TServerList list = TServerList::Load(Ini());
  const TEffectiveConfig config = ReadEffectiveConfig(Ini());
  ASSERT_EQ(config.Servers.size(), list.Entries().size());
  for (std::size_t i = 0; i < config.Servers.size(); ++i)
    EXPECT_EQ(config.Servers[i].Hidden, list.Entries()[i].Hidden) << i + 1;
  EXPECT_TRUE(config.Servers[0].Hidden);

  std::vector<std::string> addressNotes;
  for (const TConfigRow& row : EffectiveConfigRows(config))
    if (row.Key == "ServerIP") addressNotes.push_back(row.Source);
  // Only the missing address is read as 127.0.0.1; an empty one is used empty.
  EXPECT_EQ(addressNotes, (std::vector<std::string>{"文件：名称为空，不显示", "文件",
                                                    "文件（空：登录与测速按 127.0.0.1）"}));
}

constexpr const char* Before =
    "; 部署说明\r\n"
    "[system]\r\nHost=10.1.1.1\r\n\r\n"
    "[MoneyServer]\r\n; 服务器数\r\nCount = 3\r\n\r\n"
    "[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort=8001\r\n\r\n"
    "[MoneyServer2]\r\nServerName=备用\r\n; 无地址\r\nPort=8002\r\n\r\n"
    "[MoneyServer3]\r\nServerName=  \r\nServerIP=10.0.0.3\r\nPort=\r\n\r\n"
    "[GridParam]\r\nLinesFlag=1\r\n";

// The rest of the file: what Save never touches.
constexpr const char* Rest =
    "; 部署说明\r\n"
    "[system]\r\nHost=10.1.1.1\r\n\r\n"
    "[MoneyServer]\r\n; 服务器数\r\nCount = 3\r\n\r\n"
    "[GridParam]\r\nLinesFlag=1\r\n";

TEST_F(ServerList, SaveRewritesOnlyTheServerSections) {
  Write(Before);
  const TServerList loaded = TServerList::Load(Ini());
  TIniFile ini = Ini();
  EXPECT_EQ(loaded.Save(ini), "");
  const std::string saved =
      Utf8ToGbk(std::string(Rest) +
                "\r\n[MoneyServer1]\r\nServerName=主站\r\nServerIP=10.0.0.1\r\nPort=8001\r\n"
                "\r\n[MoneyServer2]\r\nServerName=备用\r\nPort=8002\r\n"
                "\r\n[MoneyServer3]\r\nServerName=\r\nServerIP=10.0.0.3\r\nPort=\r\n");
  EXPECT_EQ(Bytes(), saved);

  // What was saved reads back as it was loaded, and saving that again changes no byte.
  const TServerList again = TServerList::Load(Ini());
  ASSERT_EQ(again.Entries().size(), loaded.Entries().size());
  for (std::size_t i = 0; i < loaded.Entries().size(); ++i) {
    const TServerEntry& a = loaded.Entries()[i];
    const TServerEntry& b = again.Entries()[i];
    EXPECT_EQ(std::tie(a.Number, a.Name, a.Address, a.HasAddress, a.Port, a.Hidden),
              std::tie(b.Number, b.Name, b.Address, b.HasAddress, b.Port, b.Hidden))
        << i + 1;
  }
  EXPECT_EQ(again.Save(ini), "");
  EXPECT_EQ(Bytes(), saved);
}

TEST_F(ServerList, SaveErasesTheLastSaveAndRenumbersFromOne) {
  const std::string head =
      "; 部署说明\r\n[system]\r\nHost=10.1.1.1\r\n\r\n[MoneyServer]\r\n; 服务器数\r\nCount = ";
  // Sections past the stored Count are not the last save's: they stay.
  const std::string tail = "\r\n\r\n[GridParam]\r\nLinesFlag=1\r\n[MoneyServer4]\r\nServerName=旧\r\n";
  struct TCase {
    const char* Name;
    std::vector<std::vector<std::string>> Entries;  // name, address, port
    const char* Count;                              // the Count line's value after the save
    const char* Appended;
  };
  const TCase cases[] = {
      // An empty list erases the sections and keeps the old Count.
      {"Empty", {}, "3", ""},
      {"Fewer",
       {{"新站", "funds.example.cn", "9001"}},
       "1",
       "\r\n[MoneyServer1]\r\nServerName=新站\r\nServerIP=funds.example.cn\r\nPort=9001\r\n"},
      {"EmptyValuesAndBlanks",
       {{"甲", "", ""}, {"乙", " 10.0.0.2 ", "7"}},
       "2",
       "\r\n[MoneyServer1]\r\nServerName=甲\r\nServerIP=\r\nPort=\r\n"
       "\r\n[MoneyServer2]\r\nServerName=乙\r\nServerIP=\" 10.0.0.2 \"\r\nPort=7\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Write(std::string(Before) + "[MoneyServer4]\r\nServerName=旧\r\n");
    TServerList list;
    for (const auto& e : c.Entries) list.Add(e[0], e[1], e[2]);
    TIniFile ini = Ini();
    EXPECT_EQ(list.Save(ini), "");
    EXPECT_EQ(Bytes(), Utf8ToGbk(head + c.Count + tail + c.Appended));
  }
}

// An entry the file cannot take is reported, and the file keeps every byte of the
// list before: never half of the new one.
TEST_F(ServerList, AnEntryThatCannotBeWrittenIsReportedAndChangesNothing) {
  Write(Before);
  const std::string before = Bytes();
  TServerList list;
  list.Add("甲", "10.0.0.1", "1");
  list.Add("乙\r\n[system]", "10.0.0.2", "2");
  list.Add("丙", "10.0.0.3", "3");
  TIniFile ini = Ini();
  EXPECT_NE(list.Save(ini), "");
  EXPECT_EQ(Bytes(), before);
  // No scratch copy is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(DirectoryOf(Path()))) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vantrel
