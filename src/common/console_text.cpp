/*
 * Collects UTF-8 output in a buffer and passes it on in whole lines. Text put into StdOut() or
 * StdErr() reaches overflow or xsputn, which append it to pending_ and let Pass decide how much
 * WriteOut may send to the writer. One mutex covers each append together with its write, and a
 * failed write is reported to the stream.
 */
#include "common/console_text.h"

#include "common/utf8.h"

namespace vantrel {
namespace {

// More than this pending without a line break goes out anyway.
constexpr size_t kMaxPending = 8192;

}  // namespace

std::string CrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

TUtf8LineBuf::~TUtf8LineBuf() {
  std::lock_guard lock(mutex_);
  // Sends a cut character too, since no later bytes can complete it.
  WriteOut(pending_.size());
}

TUtf8LineBuf::int_type TUtf8LineBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  std::lock_guard lock(mutex_);
  pending_ += traits_type::to_char_type(c);
  return Pass(false, 1) ? c : traits_type::eof();
}

std::streamsize TUtf8LineBuf::xsputn(const char* s, std::streamsize n) {
  std::lock_guard lock(mutex_);
  pending_.append(s, static_cast<size_t>(n));
  return Pass(false, static_cast<size_t>(n)) ? n : 0;
}

int TUtf8LineBuf::sync() {
  std::lock_guard lock(mutex_);
  return Pass(true, 0) ? 0 : -1;
}

// The caller holds mutex_. The bytes are dropped even when the writer fails, so they are not sent
// again.
bool TUtf8LineBuf::WriteOut(size_t end) {
  if (end == 0) return true;
  const bool ok = writer_(std::string_view(pending_).substr(0, end));
  if (end == pending_.size()) {
    pending_.clear();
  } else {
    pending_.erase(0, end);
  }
  return ok;
}

bool TUtf8LineBuf::Pass(bool all, size_t added) {
  if (all || pending_.size() > kMaxPending) return WriteOut(utf8::CompleteLength(pending_));
  // What was pending before held no line break (it would have gone out): only the bytes
  // just added are searched.
  const std::string_view fresh = std::string_view(pending_).substr(pending_.size() - added);
  // With "ab" pending and "c\nd" added, lineEnd is 1 and 5 - 3 + 1 + 1 = 4 bytes go out, leaving
  // "d".
  const size_t lineEnd = fresh.rfind('\n');
  return lineEnd == std::string_view::npos || WriteOut(pending_.size() - added + lineEnd + 1);
}

bool WriteStd(TStdStream stream, std::string_view utf8) { return console_platform::Write(stream, utf8); }

std::ostream& StdOut() {
  // Built before the stream, so destroyed after it; its destructor sends the last unfinished line.
  static TUtf8LineBuf buffer([](std::string_view text) { return WriteStd(TStdStream::Out, text); });
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& StdErr() {
  struct TUnitBuffered : std::ostream {
    // unitbuf flushes after each output operation, which reaches sync.
    explicit TUnitBuffered(std::streambuf* buffer) : std::ostream(buffer) { setf(std::ios::unitbuf); }
  };
  static TUtf8LineBuf buffer([](std::string_view text) { return WriteStd(TStdStream::Err, text); });
  static TUnitBuffered stream(&buffer);
  return stream;
}

}  // namespace vantrel
