#include "forms/test_speed.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <span>
#include <stdexcept>

#include "common/ini_file.h"
#include "common/paths.h"
#include "common/text.h"
#include "forms/control_rows.h"
#include "servers/server_list.h"
#include "ui/backend.h"

namespace vantrel {

namespace {

constexpr std::string_view Title = PromptCaption;
// Used for the grid lines, the fixed cells and the heading that SGridDrawCell paints itself, so
// the three match.
constexpr TColor GridColor = 0x808040;

using K = TRowKind;

// The grid fills the dialog (its row gives no bounds: the alignment lays it out); the
// buttons right-aligned in the bar ending at `right`, 6 pixels apart: 测试, 中断, 返回
// (unknown while the controls are made: their bounds are applied once the bar is sized).
constexpr std::size_t GridRows = 1;
std::array<TControlRow, 4> Rows(int right) {
  return {{
      {K::StringGrid, "SGrid", "PanMore"},
      {K::Button, "btnStart", "PanStatu", "测  试", right - 3 * 75 - 2 * 6, 5, 75, 25, rfDefault, 0, 0},
      {K::Button, "btnStop", "PanStatu", "中  断", right - 2 * 75 - 6, 5, 75, 25, rfDisabled, 0, 1},
      {K::Button, "btnExit", "PanStatu", "返  回", right - 75, 5, 75, 25, 0, 0, 2},
  }};
}

// A port as the grid holds it: blank counts as 0; anything but a whole number is refused
// with the conversion's message.
std::int32_t PortOf(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty()) return 0;
  std::string_view digits = t;
  // std::from_chars accepts a minus sign but no plus, so one leading plus is dropped first: "
  // +8080 " gives 8080.
  if (digits.front() == '+') digits.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end pointer catches trailing text, as in "80a", where parsing stops at the "a"; the error
  // code catches a number too large for 32 bits.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw std::invalid_argument("'" + std::string(t) + "' 不是有效的整数值");
  return value;
}

}  // namespace

TfrmTestSpeed::TfrmTestSpeed(std::uintptr_t owner, bool asDialog, TNetState& net)
    : TfrmNoneForm(owner, asDialog, "frmTestSpeed", Rows(0)), Net(net) {
  SetDialogFrame(473, 279, 35);
  SGrid.SetAlign(TAlign::Client);
  SGrid.SetTabOrder(0);

  const auto rows = Rows(PanStatu.ClientWidth() - 8);
  ApplyControlRows(*this, std::span(rows).subspan(GridRows));

  OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  btnStart.OnClick = [this](TComponent& sender) { btnStartClick(sender); };
  btnStop.OnClick = [this](TComponent& sender) { btnStopClick(sender); };
  btnExit.OnClick = [this](TComponent& sender) { btnExitClick(sender); };
  SGrid.OnDrawCell = [this](TStringGrid& sender, TCanvas& canvas, int col, int row, const TRect& rect,
                            const TStringGridDrawState& state) {
    SGridDrawCell(sender, canvas, col, row, rect, state);
  };
  SetMessageHandler(WM_HOSTSTATE, [this](const TMessage& m) { WMHostState(m); });
  SetMessageHandler(WM_CHECKSTOPPED, [this](const TMessage& m) { WMCheckStopped(m); });
  SetMessageHandler(WM_FIRSTHOST, [this](const TMessage& m) { WMFirstHost(m); });
}

TfrmTestSpeed::~TfrmTestSpeed() {
  // Before the form's queue and grid go: this waits for the probes of a run still going.
  checker_.reset();
}

void TfrmTestSpeed::FormCreate(TComponent& Sender) {
  TfrmNoneForm::FormCreate(Sender);
  // Both button handlers use checker_ without a null test, so this must have run before either can
  // be clicked.
  checker_ = std::make_unique<THostRespondCheck>(Net);
  checker_->SetNotifyWnd(&PostSink());
  SetupGrid();
  UserStopped = false;
}

void TfrmTestSpeed::SetupGrid() {
  SGrid.SetColCount(colCount);
  SGrid.SetFixedRows(1);
  // Only the heading row is left, which btnStartClick takes as an empty list.
  SGrid.SetRowCount(1);
  SGrid.SetColor(clWhite);
  SGrid.GridLineColor = GridColor;
  SGrid.FixedColor = GridColor;
  const struct {
    const char* Title;
    int Width;
  } columns[colCount] = {{"序号", 30},     {"交易服名称", 100}, {"交易服IP", 85}, {"端口", 40},
                         {"尝试次数", 60}, {"响应时间", 60},    {"状态", 75}};
  // The widths add up to 450, which fits the form's width of 473.
  for (int c = 0; c < colCount; ++c) {
    SGrid.SetCell(c, 0, columns[c].Title);
    SGrid.SetColWidth(c, columns[c].Width);
  }
}

void TfrmTestSpeed::LoadServers(const std::string& Prefix) {
  SectionPrefix = Prefix;
  // Every entry up to Count, as the list dialog has just saved them.
  const TServerList list = TServerList::Load(TIniFile(BankIniPath()), SectionPrefix);
  // One row more than there are servers, for the heading: three entries need four rows.
  SGrid.SetRowCount(static_cast<int>(list.Entries().size()) + 1);
  int row = 0;
  for (const TServerEntry& server : list.Entries()) {
    // The row is raised before use, so the first entry lands in row 1. The number shown is the
    // entry's own, while the host Id used later is the row.
    SGrid.SetCell(colNo, ++row, std::to_string(server.Number));
    SGrid.SetCell(colName, row, server.Name);
    SGrid.SetCell(colAddress, row, server.Address);
    SGrid.SetCell(colPort, row, server.Port);
  }
}

// Every row is read before the run starts, so one bad port refuses the whole run, with the buttons
// left as they were. Hosts of the rows above it have been added by then.
void TfrmTestSpeed::btnStartClick(TComponent& /*Sender*/) {
  if (SGrid.RowCount() <= 1) return;
  int lastId = 0;
  try {
    for (int r = 1; r < SGrid.RowCount(); ++r) {
      const std::string address(Trim(SGrid.Cell(colAddress, r)));
      if (address.empty()) continue;
      const std::int32_t port = PortOf(SGrid.Cell(colPort, r));
      checker_->AddHost(r, address, port);  // a host kept from an earlier run stays as it is
      // Ends as the last row with an address, not as a count: with rows 1, 2 and 4 filled it is 4,
      // and the run has to reach that far.
      lastId = r;
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("uTestSpeed ->  btnStartClick -> ") + e.what());
    ShowMessageBox(e.what(), 0, Title);
    return;
  }
  if (lastId == 0) return;  // no row has an address: nothing to probe
  checker_->SetNotifyWnd(&PostSink());
  // The limit keeps the 16-bit cast from wrapping: 65536 would otherwise become 0.
  checker_->Start(static_cast<std::uint16_t>(std::min(lastId, 0xFFFF)), false);
  // A mark left by an earlier stop would make WMHostState write unfinished hosts of the new run as
  // interrupted.
  UserStopped = false;
  btnStart.SetEnabled(false);
  btnStop.SetEnabled(true);
}

void TfrmTestSpeed::btnStopClick(TComponent& /*Sender*/) {
  checker_->Stop();
  // Messages still queued from the stopped run reach WMHostState later; with this set they can't
  // put an unfinished row back to a running state.
  UserStopped = true;
  // A row whose probe was cut short says so, also when its last message was shown
  // before the stop; results that were final stay.
  for (int r = 1; r < SGrid.RowCount(); ++r) {
    const auto host = checker_->FindHost(r);
    if (host && host->State != host_state::Connected && host->State != host_state::TimedOut)
      ShowInterrupted(r);
  }
  btnStart.SetEnabled(true);
  btnStop.SetEnabled(false);
}

void TfrmTestSpeed::btnExitClick(TComponent& /*Sender*/) { Close(); }

// Shared by the stop button and late messages, so both leave a cut-short row looking the same,
// without the figures of its last attempt.
void TfrmTestSpeed::ShowInterrupted(int row) {
  SGrid.SetCell(colTries, row, "---");
  SGrid.SetCell(colElapsed, row, "---");
  SGrid.SetCell(colState, row, THostRespondCheck::StateText(host_state::Interrupted));
}

void TfrmTestSpeed::WMHostState(const TMessage& Message) {
  const auto id = static_cast<std::int32_t>(Message.LParam);
  const auto host = checker_ ? checker_->FindHost(id) : std::nullopt;
  // The upper bound also protects the cell writes below from an Id that has no row in the grid.
  if (!host || host->Id < 1 || host->Id >= SGrid.RowCount()) return;  // also the run's start (0)
  const int row = host->Id;
  // The state and attempt as posted; the record may already be further on.
  const std::uint16_t state = StateOfParam(Message.WParam);
  const std::uint16_t tries = TriesOfParam(Message.WParam);
  // Goes by the record, not the posted state: after a stop, an older message of a host that has
  // since connected is still shown as posted.
  const bool done = host->State == host_state::Connected || host->State == host_state::TimedOut;
  if (UserStopped && !done) {
    ShowInterrupted(row);
    return;
  }
  SGrid.SetCell(colTries, row, std::to_string(tries));
  SGrid.SetCell(colElapsed, row, ElapsedText(host->Elapsed));
  SGrid.SetCell(colState, row, THostRespondCheck::StateText(state));
}

// The rows keep their last texts here; only the buttons and the stop mark go back to their idle
// state.
void TfrmTestSpeed::WMCheckStopped(const TMessage& /*Message*/) {
  UserStopped = false;
  btnStart.SetEnabled(true);
  btnStop.SetEnabled(false);
}

void TfrmTestSpeed::WMFirstHost(const TMessage& /*Message*/) {}

std::string TfrmTestSpeed::ElapsedText(std::int64_t elapsed) {
  if (elapsed <= 0) return "<1 ms";
  char text[32];
  // The cast matches "%d", and the longest result, a full 32-bit number with " ms", fits the
  // buffer easily.
  std::snprintf(text, sizeof text, "%d ms", static_cast<int>(elapsed));
  return text;
}

// The comparison is with the whole cell text, whatever the column. A state text worded differently
// from these falls back to the window colour.
TColor TfrmTestSpeed::TextColorOf(const std::string& text) {
  if (text == "开始检测") return 0x008000;
  if (text == "正在检测") return 0x804000;
  if (text == "连接超时" || text == "该主机未测试" || text == "检测中断") return 0x0000FF;
  if (text == "连接成功") return 0x808040;
  return clWindowText;
}

void TfrmTestSpeed::SGridDrawCell(TStringGrid& Sender, TCanvas& Canvas, int ACol, int ARow, const TRect& Rect,
                                  const TStringGridDrawState& State) {
  const std::string& text = Sender.Cell(ACol, ARow);
  if (ARow == 0) {
    Canvas.Brush = {GridColor, TBrushStyle::Solid};
    Canvas.FillRect(Rect);
    Canvas.Font.Color = 0xFFFFFF;
    Canvas.TextRect(Rect, text, tf::Center | tf::VCenter | tf::SingleLine);
    return;
  }
  // Even rows are shaded and odd ones white, so row 1 below the heading is white; a selected row
  // overrides both.
  TColor background = ARow % 2 == 0 ? 0xF5F5F5 : 0xFFFFFF;
  if (State.Selected) background = 0xFFCAFF;
  Canvas.Brush = {background, TBrushStyle::Solid};
  Canvas.Font.Color = TextColorOf(text);
  // The fill has to come before the text, or it would cover it.
  Canvas.FillRect(Rect);
  Canvas.TextAt(Rect.Left + 2, Rect.Top + 2, text);
}

void TfrmTestSpeed::FormClose(TComponent& /*Sender*/, TCloseAction& /*Action*/) {
  // Closing only ends the modal showing; the server list frees the dialog.
}

}  // namespace vantrel
