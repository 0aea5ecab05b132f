#pragma once

// TfrmNoneForm (uNoneForm): the ancestor of the system's windows. It gives them one
// frame layout (PanBack, PanMore with the bottom bar PanStatu, 1-pixel margins at the
// bottom and right), a message box with the information icon, typed reads of Bank.ini
// with defaults, value lists of whole sections, a caption that Bank.ini can replace,
// tab strip captions from Bank.ini, and the daily local log.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/control_rows.h"
#include "ui/component.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/std_controls.h"
#include "ui/timer.h"

namespace vantrel {

class TfrmNoneForm : public TForm {
 public:
  // `owner` is the native owner window (the host's window handle, 0 for the
  // application's); `name` is the derived form's component name.
  TfrmNoneForm(std::uintptr_t owner, bool asDialog, std::string name = "frmNoneForm");
  // A dialog: the frame, then the controls of `controls` made on it (see control_rows.h),
  // before the dialog's own members bind to them.
  TfrmNoneForm(std::uintptr_t owner, bool asDialog, std::string name, std::span<const TControlRow> controls);

  // Constructs a form of type F (this one or a derived form constructed with
  // (owner, asDialog, args...)), which raises its OnCreate; with AsDialog the border
  // then becomes the dialog border.
  template <class F = TfrmNoneForm, class... Args>
  static std::unique_ptr<F> Create(std::uintptr_t owner, bool asDialog, Args&&... args) {
    return CreateForm<F>(owner, asDialog, std::forward<Args>(args)...);
  }

  TLabel& lblBottom;
  TLabel& lblRight;
  TPanel& PanBack;
  TPanel& PanMore;
  TPanel& PanStatu;
  TImageList& ilImages;
  // The wait strip of a form whose request runs (see TRequestWait): hidden until a wait
  // has lasted a second, then at the bottom of the form; lblWait says what runs and for
  // how long, btnWaitCancel (取消) cancels it. tmrWait ticks each second of a wait.
  TPanel& pnlWait;
  TLabel& lblWait;
  TButton& btnWaitCancel;
  TTimer& tmrWait;

  // A request named `caption` begins: its waits count their seconds from naught.
  void ResetWait(std::string_view caption);
  // The request's waits begin or end. From the first wait to the end of the request
  // the form's inputs and buttons are disabled (the strip's button excepted, which alone
  // passes the guard of the operations) and the wait cursor shows; afterwards what was
  // enabled and focused is again. The seconds count (SetWaitTicking) only while a wait
  // of the network runs, not while the request shows a message box between two.
  void BeginWaitDisplay();
  void EndWaitDisplay();
  void SetWaitTicking(bool on);
  bool Waiting() const { return waiting_; }
  // What 取消 does (set by the form's TRequestWait).
  std::function<void()> OnWaitCancel;

  // The application's message box with Flags and an icon: the question icon (0x20) for
  // Yes and No buttons, else the information icon (0x40); returns the identifier of the
  // pressed button (6 = Yes).
  int ShowMessageBox(std::string_view Text, int Flags, std::string_view Title);
  // One line in today's local log; a failure to write is not reported.
  void WriteLog(std::string_view Text);
  // For the catch (...) of an event handler: the error in flight is written to the log as
  // "<where> -> <error>" and shown in a "系统提示" box, followed by `note` on a line of
  // its own when it is not empty. It never throws.
  void ShowHandlerError(std::string_view where, std::string_view note = {});

  // Bank.ini beside the library; a missing file, section or key gives the default.
  std::string ReadIniString(std::string_view Section, std::string_view Ident, std::string_view Default);
  int ReadIniInteger(std::string_view Section, std::string_view Ident, int Default);
  bool ReadIniBool(std::string_view Section, std::string_view Ident, bool Default);
  // A fixed key of Bank.ini with the default of the settings table (an unknown key
  // throws std::logic_error).
  std::string ReadIniString(std::string_view Section, std::string_view Ident);
  int ReadIniInteger(std::string_view Section, std::string_view Ident);
  bool ReadIniBool(std::string_view Section, std::string_view Ident);
  // The text after the first "=" of every line of the section of AppPath + FileName,
  // in file order; empty when the file or the section is missing.
  std::vector<std::string> ReadSectionValueList(std::string_view Section, std::string_view FileName);

  // Combo's items := the value list of the section Prefix + Combo's name in Bank.ini.
  void LoadComboItems(std::string_view Prefix, TComboBox& Combo);
  // The value of Ident in [LabelCaption], Default without one.
  std::string GetLabelCaption(std::string_view Ident, std::string_view Default);
  // The caption a window of the settings table's [LabelCaption] is designed with: the
  // table's default for the form's name.
  std::string DesignCaption() const;
  // A dialog's design frame: its design caption, its size, and its button bar PanStatu
  // `barHeight` high and last in the tab order.
  void SetDialogFrame(int width, int height, int barHeight);
  // For every tab strip the form owns, in component order: its captions := the value
  // list of the section named like the strip.
  virtual void LoadTabSetCaptions();
  // The creation handler of the layout: the caption from [LabelCaption] under the
  // form's name (the design caption as default), then the tab strip captions. Derived
  // forms with a creation handler of their own call it first.
  void FormCreate(TComponent& Sender);

 protected:
  void AfterCreate() override;

 private:
  bool asDialog_;
  void WaitTick();
  void DisableForWait(TControl& parent);
  std::string waitCaption_;
  int waitSeconds_ = 0;
  bool waiting_ = false;
  std::vector<TControl*> disabledForWait_;
  TControl* focusBeforeWait_ = nullptr;
  TCursor cursorBeforeWait_ = TCursor::Default;
};

}  // namespace vantrel
