// A date or time picker: the system's date and time picker control.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <memory>

#include "common/wide_text.h"
#include "ui/std_controls.h"

namespace vantrel {
namespace {

SYSTEMTIME ToSystemTime(const LocalDateTime& t) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(t.Year > 1600 ? t.Year : 2000);
  st.wMonth = static_cast<WORD>(t.Month >= 1 && t.Month <= 12 ? t.Month : 1);
  st.wDay = static_cast<WORD>(t.Day >= 1 && t.Day <= 31 ? t.Day : 1);
  st.wHour = static_cast<WORD>(t.Hour);
  st.wMinute = static_cast<WORD>(t.Minute);
  st.wSecond = static_cast<WORD>(t.Second);
  st.wMilliseconds = static_cast<WORD>(t.Millisecond);
  return st;
}

LocalDateTime FromSystemTime(const SYSTEMTIME& st) {
  LocalDateTime t;
  t.Year = st.wYear;
  t.Month = st.wMonth;
  t.Day = st.wDay;
  t.Hour = st.wHour;
  t.Minute = st.wMinute;
  t.Second = st.wSecond;
  t.Millisecond = st.wMilliseconds;
  return t;
}

class TDatePickerPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = DATETIMEPICK_CLASSW;
    plan.Style |=
        WS_TABSTOP | (picker_.DateKind() == TDateTimeKind::Time ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT);
  }
  void Apply(TProp what) override {
    switch (what) {
      case TProp::Text:
        break;  // the picker shows its value
      case TProp::Style: {
        const DWORD kind = picker_.DateKind() == TDateTimeKind::Time ? DTS_TIMEFORMAT : DTS_SHORTDATEFORMAT;
        if (SetStyleBits(DTS_TIMEFORMAT | DTS_SHORTDATEFORMAT | DTS_LONGDATEFORMAT, kind))
          InvalidateRect(wnd_, nullptr, TRUE);
        const std::wstring format = WidenUtf8(picker_.Format());
        SendMessageW(wnd_, DTM_SETFORMATW, 0, format.empty() ? 0 : reinterpret_cast<LPARAM>(format.c_str()));
        break;
      }
      case TProp::Value: {
        SYSTEMTIME st = ToSystemTime(picker_.DateTime());
        SendMessageW(wnd_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        break;
      }
      default:
        TNativePeer::Apply(what);
        break;
    }
  }
  void Notify(const NMHDR& header, LPARAM lp) override {
    if (header.code != DTN_DATETIMECHANGE) return;
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lp);
    if (change->dwFlags == GDT_VALID) picker_.NativeDateChanged(FromSystemTime(change->st));
  }

 protected:
  void ApplyInitial() override { Apply(TProp::Value); }

 private:
  TDatePicker& picker_ = As<TDatePicker>();
};

}  // namespace

std::unique_ptr<TNativePeer> MakeDatePickerPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TDatePickerPeer>(backend, control);
}

}  // namespace vantrel
