// The Windows half of the standard streams in this process: a console screen buffer and a
// file put in place of standard output in turn.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/console_text.h"
#include "common/file_system.h"
#include "test_support.h"

namespace vantrel {
namespace {

// Puts `handle` in place of standard output while it lives.
class TStdOutAs {
 public:
  explicit TStdOutAs(HANDLE handle) : saved_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  ~TStdOutAs() { SetStdHandle(STD_OUTPUT_HANDLE, saved_); }
  TStdOutAs(const TStdOutAs&) = delete;
  TStdOutAs& operator=(const TStdOutAs&) = delete;

 private:
  HANDLE saved_;
};

TEST(ConsoleTextWin, AConsoleGetsTheCharactersWhateverItsCodePage) {
  // A console of this process's own (a test run may have none, or share its parent's); it
  // goes away with the process.
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  const HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE) << GetLastError();
  const UINT savedPage = GetConsoleOutputCP();
  SetConsoleOutputCP(437);  // a page without any Chinese character
  {
    TStdOutAs out(screen);
    EXPECT_TRUE(WriteStd(TStdStream::Out, "OK 资金划转"));
  }
  SetConsoleOutputCP(savedPage);
  wchar_t cells[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, cells, 32, COORD{0, 0}, &read));
  CloseHandle(screen);
  std::wstring shown(cells, read);
  // A wide character may fill two cells; the second holds it again.
  std::wstring text;
  for (wchar_t c : shown)
    if (text.empty() || c != text.back() || c < 0x80) text += c;
  EXPECT_EQ(text.substr(0, 7), L"OK 资金划转") << text.size();
}

TEST(ConsoleTextWin, AFileGetsGbkWithCrLfLineEnds) {
  TempDir dir;
  const std::string path = dir.Path() + "out.txt";
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    TStdOutAs out(file);
    EXPECT_TRUE(WriteStd(TStdStream::Out, "资金 €\n"));
  }
  CloseHandle(file);
  EXPECT_EQ(ReadWholeFile(path).value_or("?"), "\xD7\xCA\xBD\xF0 \x80\r\n");
}

}  // namespace
}  // namespace vantrel
