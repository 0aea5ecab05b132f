#include <iconv.h>

#include <cerrno>

#include "common/errors.h"
#include "common/text.h"

// First cut over glibc's iconv; the user-defined areas are not handled yet.
namespace vantrel {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw TextError(std::string("no converter ") + from + " -> " + to);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  ~Iconv() { iconv_close(cd_); }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  Iconv cd("UTF-8", "GBK");
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  char* in = const_cast<char*>(gbk.data());
  size_t inLeft = gbk.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t rc = iconv(cd.Get(), &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
    }
  }
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  Iconv cd("GBK", "UTF-8");
  std::string out;
  out.reserve(utf8.size());
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char buf[4096];
  while (inLeft > 0) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    const size_t rc = iconv(cd.Get(), &in, &inLeft, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG)
      throw TextError("text has no GBK form at byte " + std::to_string(utf8.size() - inLeft));
  }
  return out;
}

}  // namespace vantrel
