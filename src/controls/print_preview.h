#pragma once

// The print preview: the laid-out pages of a print component, one at a time, scaled to
// the window; buttons for the first, previous, next and last page, printing through the
// print service, and closing; PageUp, PageDown, Home and End page as the buttons do.

#include <string>
#include <vector>

#include "controls/grid_print.h"
#include "ui/form.h"
#include "ui/painted_control.h"
#include "ui/std_controls.h"

namespace vantrel {

class TfrmPrintPreview : public TForm {
 public:
  TfrmPrintPreview(const TPrintDBGrid& printer, std::vector<TPrintedPage> pages);

  TPanel& PanTool;
  TButton& btnFirst;
  TButton& btnPrior;
  TButton& btnNext;
  TButton& btnLast;
  TButton& btnPrint;
  TButton& btnClose;
  TLabel& lblPage;
  TPaintedControl& pbPage;

  int PageIndex() const { return pageIndex_; }  // 0-based
  int PageCount() const { return static_cast<int>(pages_.size()); }
  void ShowPage(int index);  // clamped
  // Sends every page to the print service; false when cancelled or failed.
  bool PrintAll();
  // The outcome of the last print from the preview (none before one).
  bool Printed() const { return printed_; }

  // Where the page is drawn inside pbPage, and its scale, for the current client size.
  TRect PageRectInView() const;

 private:
  void UpdateState();
  void PaintView(TCanvas& canvas);

  const TPrintDBGrid& printer_;
  std::vector<TPrintedPage> pages_;
  int pageIndex_ = 0;
  bool printed_ = false;
};

}  // namespace vantrel
