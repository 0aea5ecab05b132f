#pragma once

// TfrmBankList (uBankList, form frmBankList): the account picker. A small borderless
// window that stays on top and drops down below a bank account input of the funds form:
// a list of the trader's signed accounts (the session's account set, filtered for the
// page), a caption strip and a close button. A double click on a row makes that account
// the current account and tells the form that opened the picker with WM_TRANSFER_NOTIFY,
// WParam BankChosenWParam, LParam 0; the form then fills its active page. A click
// outside, the close button and Esc close the picker without a choice.
//
// The application owns the picker; it is released on its first closing, and the next
// opening makes a new one. While it is open, TFormsState::BankList points at it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/data_source.h"
#include "forms/library_state.h"
#include "ui/db_grid.h"
#include "ui/form.h"
#include "ui/std_controls.h"

namespace vantrel {

class TFormatDBGrid;

// WM_TRANSFER_NOTIFY's WParam that means "an account was chosen": CurrentBank holds it.
inline constexpr std::intptr_t BankChosenWParam = 99;

// Which accounts a page works with.
enum class TBankListFilter {
  Ordinary,         // every account but the foreign-exchange ones ("BANKID<>999")
  ForeignExchange,  // only the foreign-exchange accounts ("BANKID=999")
};
std::string_view BankListFilterText(TBankListFilter filter);

class TfrmBankList final : public TForm {
 public:
  // The design size of the client area (the window has no frame).
  static constexpr int DesignWidth = 385;
  static constexpr int DesignHeight = 131;

  // `state` outlives the picker: its account set is listed, its CurrentBank takes the
  // choice.
  explicit TfrmBankList(TLibraryState& state);
  ~TfrmBankList() override;

  TLibraryState& State;

  // The dark grey frame: 2 pixels at the top, left and right, 3 at the bottom.
  TPanel& Panel1;  // top
  TPanel& Panel2;  // bottom
  TPanel& Panel3;  // left
  TPanel& Panel4;  // right
  TPanel& Panel6;  // inside the frame: the caption strip over the list
  TPanel& Panel5;  // the caption strip "  双击选择银行"
  TButton& btnClose;
  TDBGrid& DBGrid;
  // Joins DBGrid to the session's account set.
  TDataSource DataSource;

  // The form told of a choice (the funds form); null: none.
  TForm* NotifyForm() const { return notifyForm_; }
  void SetNotifyForm(TForm* form) { notifyForm_ = form; }
  // Whether a choice also takes BankType and Url (the transfer settings' NetBank).
  bool NetBank() const { return netBank_; }
  void SetNetBank(bool on) { netBank_ = on; }
  // The formatter that gave the list its look; the picker's for its whole life.
  TFormatDBGrid& Formatter() const { return *formatter_; }

  // Puts the picker, at its design size, right below `control` (its left edges lined up),
  // kept inside the work area of the control's monitor: moved left or right into it,
  // narrowed to its width, opened above the control when there is more room there than
  // below, and shortened where it would still reach past the top or bottom.
  void PlaceBelow(const TControl& control);
  // Shares the list's width among the visible columns in proportion to their design
  // widths; runs whenever the list is resized.
  void FitColumns();

  void FormCreate(TComponent& Sender);
  void FormClose(TComponent& Sender, TCloseAction& Action);
  void FormDeactivate(TComponent& Sender);
  void btnCloseClick(TComponent& Sender);
  // The choice: the current row into CurrentBank, then closing and the notification.
  void DBGridDblClick(TComponent& Sender);
  // A press on the caption strip drags the notified form, as its own caption would.
  void Panel5MouseDown(TComponent& Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

 private:
  // Clears the process-wide reference and unbinds the list from the account set.
  void Unregister();

  std::unique_ptr<TFormatDBGrid> formatter_;
  TForm* notifyForm_ = nullptr;
  bool netBank_ = false;
  bool closed_ = false;
};

// The bank account inputs' button: filters the session's account set for the page (the
// filter stays after the picker closes), opens the picker (a new one unless one is open)
// below `clicked`, the bank account input itself (not its drop button), with `notify` as
// the form told of the choice and `netBank` from the transfer settings, and shows it
// modally. Returns once the picker has closed; the choice,
// if any, has been notified by then. A filter that the account set cannot take (no BankID
// field) throws TRecordSetError before anything is shown.
void ShowBankList(TLibraryState& state, TForm& notify, const TControl& clicked, TBankListFilter filter,
                  bool netBank);

}  // namespace vantrel
