// A tool bar: the system's tool bar control; its buttons have no windows of their own,
// they are the bar's items, numbered from 1 in the bar's child order.

#include "win32/peers/native_peer.h"
// (needs the types of windows.h)
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/wide_text.h"
#include "ui/tool_bar.h"
#include "win32/peers/peer_table.h"
#include "win32/win32_backend.h"

namespace vantrel {
namespace {

class TToolBarPeer final : public TNativePeer {
 public:
  using TNativePeer::TNativePeer;
  void Describe(TWindowPlan& plan) override {
    plan.Class = TOOLBARCLASSNAMEW;
    // The CCS flags keep the bar where the model's bounds put it; by default a common control bar
    // docks itself to an edge of its parent and picks its own size.
    plan.Style |= TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    if (bar_.Flat()) plan.Style |= TBSTYLE_FLAT;
  }
  void Created(HWND /*parent*/, const RECT& /*bounds*/) override {
    // The control needs the structure's size before the first button is added, so this comes ahead
    // of any Rebuild.
    SendMessageW(wnd_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    if (HWND tips = reinterpret_cast<HWND>(SendMessageW(wnd_, TB_GETTOOLTIPS, 0, 0)))
      backend_.RegisterSideWindow(control_, tips);
  }
  // The buttons make no windows, so they enter the bar here, once the backend has gone through all
  // children.
  void ChildrenMade() override { Rebuild(); }
  void Apply(TProp what) override {
    if (what == TProp::Style || what == TProp::Images)
      Rebuild();
    else
      TNativePeer::Apply(what);
  }
  void ChildChanged(TControl& child, TProp what) override {
    // A child that is not in the bar's list has no item to change.
    const WPARAM id = IdOf(child);
    if (!id) return;
    auto& button = static_cast<TToolButton&>(child);
    switch (what) {
      case TProp::Visible:
        // The message takes TRUE for hide, hence the negation.
        SendMessageW(wnd_, TB_HIDEBUTTON, id, !child.Visible());
        break;
      case TProp::Enabled:
        SendMessageW(wnd_, TB_ENABLEBUTTON, id, child.Enabled());
        break;
      case TProp::Checked:
        SendMessageW(wnd_, TB_CHECKBUTTON, id, button.Down());
        break;
      default:
        // Whatever has no message of its own here, such as a button newly added (reported as
        // Parent), costs a full rebuild, which also renumbers the items.
        Rebuild();
        break;
    }
  }
  void ChildGoing(TControl& child) override {
    // Rebuilt without it once the model has removed it; until then hidden.
    if (const WPARAM id = IdOf(child)) SendMessageW(wnd_, TB_HIDEBUTTON, id, TRUE);
  }
  void Command(UINT /*code*/, UINT id, HWND /*from*/) override {
    if (TControl* button = ButtonOf(id)) button->NativeClick();
  }
  void Notify(const NMHDR& header, LPARAM lp) override {
    if (header.code != TTN_GETDISPINFOW) return;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
    TControl* button = ButtonOf(static_cast<UINT>(header.idFrom));
    // The text is copied to a member because the tooltip reads the pointer after this method has
    // returned; a local string would be gone by then. An unknown item gives an empty text.
    hint_ = button ? WidenUtf8(button->Hint()) : L"";
    info->lpszText = hint_.data();
  }
  // The bar's buttons click and show their hints while the backend updates it, too.
  bool HearsUpdates() const override { return true; }

 private:
  // Empties the bar and adds the buttons again in child order. Image list and button size are set
  // first, while the bar has no items, so that the new ones are laid out with them.
  void Rebuild() {
    TWin32Backend::TUpdating updating(backend_);
    while (SendMessageW(wnd_, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(wnd_, TB_DELETEBUTTON, 0, 0);
    const TDpiScale scale = backend_.ScaleOf(bar_);
    SendMessageW(
        wnd_, TB_SETIMAGELIST, 0,
        reinterpret_cast<LPARAM>(bar_.Images() ? backend_.NativeImages(*bar_.Images(), scale.Dpi) : nullptr));
    SendMessageW(wnd_, TB_SETBUTTONSIZE, 0,
                 MAKELPARAM(scale.ToDevice(bar_.ButtonWidth()), scale.ToDevice(bar_.ButtonHeight())));
    int id = 0;
    for (TControl* child : bar_.Controls()) {
      // Counted before the test below, so a number stays the child's position even when a child is
      // skipped. With a button, an edit and a button the items are 1 and 3, and ButtonOf(3) finds
      // the third child.
      ++id;
      if (!(PeerTraitsOf(*child) & ptDrawnByParent)) continue;
      auto& button = static_cast<TToolButton&>(*child);
      TBBUTTON b{};
      b.idCommand = id;
      b.iBitmap = button.ImageIndex() >= 0 ? button.ImageIndex() : I_IMAGENONE;
      b.fsState =
          static_cast<BYTE>((button.Enabled() ? TBSTATE_ENABLED : 0) | (button.Down() ? TBSTATE_CHECKED : 0) |
                            (button.Visible() ? 0 : TBSTATE_HIDDEN));
      switch (button.Style()) {
        case TToolButtonStyle::Button:
          b.fsStyle = BTNS_BUTTON;
          break;
        case TToolButtonStyle::Check:
          b.fsStyle = static_cast<BYTE>(BTNS_CHECK | (button.Grouped() ? BTNS_GROUP : 0));
          break;
        case TToolButtonStyle::Separator:
        case TToolButtonStyle::Divider:
          b.fsStyle = BTNS_SEP;
          // For a separator iBitmap is its width in pixels, not a picture; this replaces the image
          // index set above.
          b.iBitmap = scale.ToDevice(std::max(2, button.Width()));
          break;
      }
      b.iString = -1;
      SendMessageW(wnd_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
    }
  }
  // The item number of a child, or 0.
  WPARAM IdOf(const TControl& child) const {
    const auto& buttons = bar_.Controls();
    const auto at = std::find(buttons.begin(), buttons.end(), &child);
    return at == buttons.end() ? 0 : static_cast<WPARAM>(at - buttons.begin() + 1);
  }
  TControl* ButtonOf(UINT id) const {
    const auto& buttons = bar_.Controls();
    // Item 0 and numbers past the end give null, which the callers treat as no button.
    return id >= 1 && id <= buttons.size() ? buttons[id - 1] : nullptr;
  }

  TToolBar& bar_ = As<TToolBar>();
  std::wstring hint_;  // the text the tooltip reads after the notification
};

}  // namespace

std::unique_ptr<TNativePeer> MakeToolBarPeer(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TToolBarPeer>(backend, control);
}

}  // namespace vantrel
