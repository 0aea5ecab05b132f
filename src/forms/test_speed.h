#pragma once

// TfrmTestSpeed (uTestSpeed): the speed test over the servers of the server list. One
// grid row per server (number, name, address, port, attempt, connect time, state) shows
// the response check's progress as its probes post it.
//
// Rows and hosts: row r's server is added to the checker with Id r, and the run covers
// the Ids 1 to the last row added, so a row with an empty address (not added) leaves a
// gap that the probes skip instead of shifting the numbering; the messages are matched
// to rows by Id.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/control_rows.h"
#include "forms/none_form.h"
#include "servers/host_check.h"
#include "ui/string_grid.h"

namespace vantrel {

class TfrmTestSpeed : public TfrmNoneForm {
 public:
  // `net` gives the checker its proxy settings and abort flag; it outlives the dialog.
  TfrmTestSpeed(std::uintptr_t owner, bool asDialog, TNetState& net);
  ~TfrmTestSpeed() override;  // releases Checker, which stops a run still going

  TNetState& Net;
  TStringGrid& SGrid = RowControl<TStringGrid>(*this, "SGrid");
  TButton& btnStart = RowControl<TButton>(*this, "btnStart");
  TButton& btnStop = RowControl<TButton>(*this, "btnStop");
  TButton& btnExit = RowControl<TButton>(*this, "btnExit");

  // Owned; made by FormCreate.
  THostRespondCheck* Checker() const { return checker_.get(); }
  std::string SectionPrefix;
  bool UserStopped = false;

  // Columns of SGrid.
  enum TColumn { colNo, colName, colAddress, colPort, colTries, colElapsed, colState, colCount };

  void FormCreate(TComponent& Sender);
  // The rows of [Prefix + 1] ... [Prefix + Count] of Bank.ini.
  void LoadServers(const std::string& Prefix);
  void btnStartClick(TComponent& Sender);
  void btnStopClick(TComponent& Sender);
  void btnExitClick(TComponent& Sender);
  void WMHostState(const TMessage& Message);
  void WMCheckStopped(const TMessage& Message);
  void WMFirstHost(const TMessage& Message);
  void SGridDrawCell(TStringGrid& Sender, TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                     const TStringGridDrawState& State);
  void FormClose(TComponent& Sender, TCloseAction& Action);

  // The colour SGridDrawCell writes a data cell's text in.
  static TColor TextColorOf(const std::string& text);
  // The connect time as column 5 shows it: "%d ms", "<1 ms" for 0.
  static std::string ElapsedText(std::int64_t elapsed);

 private:
  void SetupGrid();
  void ShowInterrupted(int row);

  std::unique_ptr<THostRespondCheck> checker_;
};

}  // namespace vantrel
