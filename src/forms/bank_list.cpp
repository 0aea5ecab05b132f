#include "forms/bank_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/record_set.h"
#include "controls/format_db_grid.h"
#include "forms/bank_info.h"
#include "protocol/transfer_sink.h"
#include "ui/application.h"

namespace vantrel {

namespace {

constexpr int FrameTop = 2;
constexpr int FrameSide = 2;
constexpr int FrameBottom = 3;
constexpr int StripHeight = 17;

struct TColumnDesign {
  const char* FieldName;
  const char* Title;
  TAlignment Alignment;
  int Width;  // the share of the list's width
  bool Visible;
};

constexpr TColumnDesign Columns[] = {
    {"BankID", "银行编号", TAlignment::Center, 60, true},
    {"BankName", "银行名称", TAlignment::LeftJustify, 100, true},
    {"CustBankAcctNo", "客户银行帐号", TAlignment::LeftJustify, 140, true},
    {"MoneyType", "币种", TAlignment::Center, 60, true},
    {"CompId", "市场公司编号", TAlignment::LeftJustify, 80, false},
};

}  // namespace

std::string_view BankListFilterText(TBankListFilter filter) {
  return filter == TBankListFilter::ForeignExchange ? ForeignExchangeAccountsFilter : OrdinaryAccountsFilter;
}

TfrmBankList::TfrmBankList(TLibraryState& state)
    : TForm("frmBankList"),
      State(state),
      Panel1(Make<TPanel>(*this, "Panel1")),
      Panel2(Make<TPanel>(*this, "Panel2")),
      Panel3(Make<TPanel>(*this, "Panel3")),
      Panel4(Make<TPanel>(*this, "Panel4")),
      Panel6(Make<TPanel>(*this, "Panel6")),
      Panel5(Make<TPanel>(Panel6, "Panel5")),
      btnClose(Make<TButton>(Panel5, "btnClose")),
      DBGrid(Make<TDBGrid>(Panel6, "DBGrid")) {
  SetCaption("银行列表");  // never seen: the window has no frame
  SetBorderStyle(TBorderStyle::None);
  SetFormStyle(TFormStyle::StayOnTop);
  SetClientSize(DesignWidth, DesignHeight);

  const struct {
    TPanel& Panel;
    TAlign Align;
    int Size;
  } frame[] = {{Panel1, TAlign::Top, FrameTop},
               {Panel2, TAlign::Bottom, FrameBottom},
               {Panel3, TAlign::Left, FrameSide},
               {Panel4, TAlign::Right, FrameSide}};
  for (const auto& f : frame) {
    f.Panel.SetBevelOuter(TBevelCut::None);
    f.Panel.SetColor(clGray);
    f.Panel.SetBounds(0, 0, f.Size, f.Size);  // alignment stretches the other side
    f.Panel.SetAlign(f.Align);
  }
  Panel6.SetBevelOuter(TBevelCut::None);
  Panel6.SetAlign(TAlign::Client);

  Panel5.SetBevelOuter(TBevelCut::None);
  Panel5.SetColor(clSilver);
  Panel5.SetAlignment(TAlignment::LeftJustify);
  Panel5.SetCaption("  双击选择银行");
  Panel5.SetBounds(0, 0, DesignWidth - 2 * FrameSide, StripHeight);
  Panel5.SetAlign(TAlign::Top);
  Panel5.SetTabOrder(1);

  btnClose.SetCaption("×");
  btnClose.SetFlat(true);
  btnClose.SetCancel(true);  // Esc closes the list too
  btnClose.SetTabStop(false);
  btnClose.SetBounds(0, 0, StripHeight, StripHeight);
  btnClose.SetAlign(TAlign::Right);

  DBGrid.SetAlign(TAlign::Client);
  DBGrid.SetTabOrder(0);
  DBGrid.SetTabStop(true);
  for (const TColumnDesign& design : Columns) {
    TGridColumn& column = DBGrid.AddColumn();
    column.FieldName = design.FieldName;
    column.Title.Caption = design.Title;
    column.Alignment = design.Alignment;
    column.Width = design.Width;
    column.Visible = design.Visible;
  }
  TGridColumn& currency = DBGrid.Column(3);
  currency.KeyList = {"0", "1", "2"};
  currency.PickList = {"0.人民币", "1.美元", "2.港元"};

  // The process-wide reference, until the picker closes.
  State.Forms.BankList = this;

  OnCreate = [this](TComponent& sender) { FormCreate(sender); };
  OnClose = [this](TComponent& sender, TCloseAction& action) { FormClose(sender, action); };
  OnDeactivate = [this](TComponent& sender) { FormDeactivate(sender); };
  btnClose.OnClick = [this](TComponent& sender) { btnCloseClick(sender); };
  DBGrid.OnDblClick = [this](TComponent& sender) { DBGridDblClick(sender); };
  DBGrid.OnResize = [this](TComponent&) { FitColumns(); };
  Panel5.OnMouseDown = [this](TComponent& sender, TMouseButton button, TShiftState shift, int x, int y) {
    Panel5MouseDown(sender, button, shift, x, y);
  };
}

TfrmBankList::~TfrmBankList() {
  // A closed picker has let go of the state already (it may be gone by now); this is
  // for one that never closed.
  if (!closed_) Unregister();
  // The grid's events point at the formatter: it goes first, with the grid still there.
  formatter_.reset();
}

void TfrmBankList::Unregister() {
  if (State.Forms.BankList == this) State.Forms.BankList = nullptr;
  DBGrid.SetDataSource(nullptr);
  DataSource.SetDataSet(nullptr);
}

void TfrmBankList::FormCreate(TComponent& /*Sender*/) {
  netBank_ = false;
  formatter_ = std::make_unique<TFormatDBGrid>(*this);
  formatter_->SpaceColFlag = false;  // the columns themselves fill the width
  formatter_->ApplyGridLook(DBGrid);
  for (int i = 0; i < DBGrid.ColumnCount(); ++i) {
    TGridColumn& column = DBGrid.Column(i);
    column.Font = DBGrid.Font();
    column.Color = DBGrid.Color();
  }
  DataSource.SetDataSet(&State.Session.SessionDataSet);
  DBGrid.SetDataSource(&DataSource);
  FitColumns();
}

void TfrmBankList::FitColumns() {
  int total = 0;
  for (int i = 0; i < DBGrid.ColumnCount(); ++i) {
    const TGridColumn& column = DBGrid.Column(i);
    if (column.Visible) total += std::max(0, column.Width);
  }
  const int room = DBGrid.DataAreaWidth();
  if (total <= 0 || room <= 0 || total == room) return;
  // Scaled at the running sum, so the rounding never adds up to more or less than the room.
  int before = 0;
  int placed = 0;
  for (int i = 0; i < DBGrid.ColumnCount(); ++i) {
    TGridColumn& column = DBGrid.Column(i);
    if (!column.Visible) continue;
    before += std::max(0, column.Width);
    const int edge = static_cast<int>((static_cast<std::int64_t>(room) * before + total / 2) / total);
    column.Width = edge - placed;
    placed = edge;
  }
  DBGrid.ColumnsChanged();
}

void TfrmBankList::PlaceBelow(const TControl& control) {
  const TRect area = Application().Services().WorkAreaOf(control);
  // The control's outer corner: its own client area may start inside a border.
  const TControl* parent = control.Parent();
  const TPoint at = parent != nullptr ? parent->ClientToScreen({control.Left(), control.Top()})
                                      : TPoint{control.Left(), control.Top()};
  const int controlHeight = control.Height();
  int width = DesignWidth;
  int height = DesignHeight;
  int left = at.X;
  int top = at.Y + controlHeight + 1;
  if (area.Width() < width) width = area.Width();
  if (left + width > area.Right) left = area.Right - width;
  if (left < area.Left) left = area.Left;
  const int roomBelow = area.Bottom - at.Y - controlHeight;
  const int roomAbove = at.Y - area.Top;
  if (top + height > area.Bottom && roomBelow < roomAbove) top = at.Y - height;
  if (top < area.Top) {
    height -= area.Top - top;
    top = area.Top;
  }
  if (top + height > area.Bottom) height = area.Bottom - top;
  SetBounds(left, top, std::max(0, width), std::max(0, height));
}

void TfrmBankList::FormClose(TComponent& /*Sender*/, TCloseAction& Action) {
  Action = TCloseAction::Free;
  // Released from here on: nothing of the state is used again.
  Unregister();
  closed_ = true;
  notifyForm_ = nullptr;
}

void TfrmBankList::FormDeactivate(TComponent& /*Sender*/) {
  // A click anywhere outside; a picker already closing is left to it.
  if (Modal() ? ModalResult() == mrNone : Visible()) Close();
}

void TfrmBankList::btnCloseClick(TComponent& /*Sender*/) { Close(); }

void TfrmBankList::DBGridDblClick(TComponent& /*Sender*/) {
  TRecordSet* accounts = DataSource.DataSet();
  if (accounts == nullptr || !accounts->Active() || accounts->IsEmpty()) return;
  // A row that cannot be read whole is no choice: the pages keep what they show.
  const bool chosen = ReadBankInfo(*accounts, netBank_, State.Forms.CurrentBank);
  TForm* notify = notifyForm_;
  Close();
  if (chosen && notify != nullptr) notify->Send(WM_TRANSFER_NOTIFY, BankChosenWParam, 0);
}

void TfrmBankList::Panel5MouseDown(TComponent& /*Sender*/, TMouseButton Button, TShiftState /*Shift*/,
                                   int /*X*/, int /*Y*/) {
  if (Button != TMouseButton::Left) return;
  IBackend& backend = Application().Backend();
  backend.SetMouseCapture(nullptr);
  if (notifyForm_ != nullptr) backend.BeginMoveDrag(*notifyForm_);
}

void ShowBankList(TLibraryState& state, TForm& notify, const TControl& clicked, TBankListFilter filter,
                  bool netBank) {
  TRecordSet& accounts = state.Session.SessionDataSet;
  accounts.SetFilter(BankListFilterText(filter));
  accounts.SetFiltered(true);
  if (state.Forms.BankList == nullptr) {
    Application().AdoptForm(CreateForm<TfrmBankList>(state));  // registers itself
    Application().ProcessMessages();
  }
  // What the pending messages did may have opened and closed a picker meanwhile.
  TfrmBankList* picker = state.Forms.BankList;
  if (picker == nullptr || picker->Modal()) return;
  picker->SetNotifyForm(&notify);
  picker->PlaceBelow(clicked);
  picker->SetNetBank(netBank);
  picker->ShowModal();
}

}  // namespace vantrel
