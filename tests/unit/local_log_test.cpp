/*
 * Checks the daily log writer down to the bytes on disk, and the folder paths the program derives
 * from its application path. The log tests write into a temporary folder, with a scripted clock
 * where the time matters, and read the day's file back raw. The path tests use the one application
 * path of the process, so the test that changes it puts the old value back at the end.
 */
#include "common/local_log.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "common/file_system.h"
#include "common/paths.h"
#include "test_support.h"

namespace vantrel {
namespace {

// Hands out the given times one per call, then repeats the last.
LocalClock Sequence(std::deque<LocalDateTime> times) {
  // The closure owns the list and shortens it, hence mutable. The list must not be empty, since
  // front() on an empty deque is undefined.
  return [times = std::move(times)]() mutable {
    LocalDateTime t = times.front();
    if (times.size() > 1) times.pop_front();
    return t;
  };
}

TEST(LocalLog, LineFormatIsExact) {
  TempDir dir;
  const LocalDateTime t{2026, 12, 18, 9, 5, 7, 0};
  TLocalLog log(dir.Path(), Sequence({t}));
  ASSERT_TRUE(log.WriteLog("uMoneyLogin ->  btnOkClick -> 连接失败"));
  ASSERT_TRUE(log.WriteLog("second"));
  const auto content = ReadWholeFile(dir.Path() + "20261218.log");
  ASSERT_TRUE(content.has_value());
  // GBK on disk, CR LF, two blanks between date, time and text.
  EXPECT_EQ(*content,
            "2026-12-18  09:05:07  uMoneyLogin ->  btnOkClick -> \xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC\r\n"
            "2026-12-18  09:05:07  second\r\n");
}

TEST(LocalLog, LinesEitherSideOfMidnightGoToTheirOwnDay) {
  TempDir dir;
  // The first time is listed twice because the clock is asked twice before "after" gets its stamp.
  // With one entry fewer, "after" would still carry 23:59:59.
  TLocalLog log(dir.Path(), Sequence({{2026, 12, 31, 23, 59, 59, 0}, {2026, 12, 31, 23, 59, 59, 0},
                                      {2027, 1, 1, 0, 0, 0, 0}}));
  ASSERT_TRUE(log.WriteLog("before"));
  ASSERT_TRUE(log.WriteLog("after"));
  EXPECT_EQ(ReadWholeFile(dir.Path() + "20261231.log"), "2026-12-31  23:59:59  before\r\n");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "20270101.log"), "2027-01-01  00:00:00  after\r\n");
}

TEST(LocalLog, TextWithoutGbkFormIsKeptEscaped) {
  TempDir dir;
  TLocalLog log(dir.Path(), Sequence({{2026, 1, 2, 3, 4, 5, 0}}));
  ASSERT_TRUE(log.WriteLog("memo \xF0\x9F\x98\x80 end"));
  EXPECT_EQ(ReadWholeFile(dir.Path() + "20260102.log"), "2026-01-02  03:04:05  memo \\u{1F600} end\r\n");
}

TEST(LocalLog, FailureToWriteIsReportedNotThrown) {
  TempDir dir;
  // Two folder levels are missing, so creating just the last one could not make this write
  // succeed.
  TLocalLog log(dir.Path() + "missing" + PathDelimiter + "deeper" + PathDelimiter);
  EXPECT_FALSE(log.WriteLog("lost"));
}

TEST(Paths, AppPathOverrideCreatesLogsFolder) {
  TempDir dir;
  const std::string before = AppPath();
  SetAppPath(dir.Path() + "home");
  // One level only: the home folder itself must exist for logs to be created.
  EXPECT_FALSE(DirectoryExists(LogPath()));
  ASSERT_TRUE(CreateDirectoryLevel(dir.Path() + "home"));
  // Set again now that home exists, after which the logs folder is found. The path is given
  // without a closing delimiter and comes back with one.
  SetAppPath(dir.Path() + "home");
  EXPECT_EQ(AppPath(), dir.Path() + "home" + PathDelimiter);
  EXPECT_EQ(LogPath(), AppPath() + "logs" + PathDelimiter);
  EXPECT_EQ(BankIniPath(), AppPath() + "Bank.ini");
  EXPECT_TRUE(DirectoryExists(LogPath()));
  ASSERT_TRUE(WriteLog("through the global log"));
  SetAppPath(before);
}

TEST(Paths, ModulePathIsTheDirectoryOfThisCode) {
  const std::string dir = GetModulePath();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), PathDelimiter);
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_EQ(dir, DirectoryOf(ExecutablePath()));  // the test exe holds the code here
}

}  // namespace
}  // namespace vantrel
