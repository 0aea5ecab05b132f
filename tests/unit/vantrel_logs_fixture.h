#pragma once

// The log page's fixture: the funds form open on its log page, the day's log and two
// blocks in it, and the ways to find and select its lines.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "vantrel_form_fixture.h"

namespace vantrel {
namespace {

class VantrelLogs : public VantrelForm {
 protected:
  // Opens the form as A001 on the log page, with two blocks of the levels 0 and 1 after
  // the day's log.
  std::unique_ptr<TfrmVantrel> OnLogPage(const std::function<void(TfrmVantrel&)>& drive) {
    return Open("A001", [&](TfrmVantrel& f) {
      ui.SelectPage(f.PageControl, 8);
      f.SendText(WM_TRANSFER_LOG, "【入金】成功\r\n金额 100.00", 0);
      f.SendText(WM_TRANSFER_LOG, "连接失败", 1);
      ui.ClearMessageBoxes();
      drive(f);
    });
  }

  // The paragraph index of the first line that is `text`.
  static int LineOf(const TfrmVantrel& f, const std::string& text) {
    const auto lines = f.RichLogs.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == text) return static_cast<int>(i);
    ADD_FAILURE() << "no line " << text;
    return 0;
  }

  // Selects `count` characters of paragraph `paragraph` from `offset`.
  static void Select(TfrmVantrel& f, int paragraph, int offset, int count) {
    int start = 0;
    for (int i = 0; i < paragraph; ++i) start += f.RichLogs.Paragraphs()[i].Length() + 1;
    f.RichLogs.SetSelection(start + offset, count);
  }

  static const TFont& RunAttributes(const TfrmVantrel& f, int paragraph, int run) {
    const TRichRun& r = f.RichLogs.Paragraphs().at(paragraph).Runs.at(run);
    return r.Attributes ? *r.Attributes : f.RichLogs.DefAttributes();
  }
};

}  // namespace
}  // namespace vantrel
