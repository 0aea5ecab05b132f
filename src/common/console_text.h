#pragma once

// Standard output and standard error of the command-line programs. Text handed in is
// UTF-8; what reaches the reader depends on the platform and on where the stream goes:
// on Windows a console gets UTF-16 through the console's wide API (so Chinese shows
// whatever the console's code page), a file or pipe gets GBK (code page 936, what the
// tools of a Chinese system read); elsewhere the UTF-8 goes out unchanged.

#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace vantrel {

enum class TStdStream { Out, Err };

// Writes the UTF-8 text to the stream at once. False when the stream is missing or the
// write failed.
bool WriteStd(TStdStream stream, std::string_view utf8);

// The text with every line break that is a lone LF made CR LF (one already CR LF stays),
// as a Windows program's output in a file must be for Notepad before Windows 10.
std::string CrLfLineEnds(std::string_view text);

// A stream buffer that hands whole lines of UTF-8 to a writer: a line goes out once its
// line break is written, the rest on a flush; a character cut between two writes is held
// back until it is complete, so a converter never sees half of it. Safe to write from
// several threads: each write reaches the buffer whole.
class TUtf8LineBuf : public std::streambuf {
 public:
  using TWriter = std::function<bool(std::string_view)>;
  explicit TUtf8LineBuf(TWriter writer) : writer_(std::move(writer)) {}
  ~TUtf8LineBuf() override;
  TUtf8LineBuf(const TUtf8LineBuf&) = delete;
  TUtf8LineBuf& operator=(const TUtf8LineBuf&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // Writes out pending_ up to `end` (a character boundary).
  bool WriteOut(size_t end);
  // Hands over what is complete: through the last line break, or everything but a cut
  // character when `all` or when much is pending. `added`: the bytes just appended.
  bool Pass(bool all, size_t added);

  TWriter writer_;
  std::string pending_;
  std::mutex mutex_;
};

// The process's standard output and standard error over WriteStd. Output goes out line
// by line and on std::flush; standard error after every output operation, as std::cerr.
std::ostream& StdOut();
std::ostream& StdErr();

// The platform half (console_text_posix.cpp, console_text_win.cpp).
namespace console_platform {
bool Write(TStdStream stream, std::string_view utf8);
}

}  // namespace vantrel
