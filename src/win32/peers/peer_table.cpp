#include "win32/peers/peer_table.h"

#include "win32/peers/button_peer.h"
#include "win32/peers/check_box_peer.h"
#include "win32/peers/combo_box_peer.h"
#include "win32/peers/date_picker_peer.h"
#include "win32/peers/edit_peer.h"
#include "win32/peers/form_peer.h"
#include "win32/peers/group_box_peer.h"
#include "win32/peers/ip_address_peer.h"
#include "win32/peers/label_peer.h"
#include "win32/peers/page_control_peer.h"
#include "win32/peers/painted_peer.h"
#include "win32/peers/panel_peer.h"
#include "win32/peers/radio_button_peer.h"
#include "win32/peers/rich_edit_peer.h"
#include "win32/peers/spin_edit_peer.h"
#include "win32/peers/tab_sheet_peer.h"
#include "win32/peers/tool_bar_peer.h"
#include "win32/peers/web_browser_peer.h"

// A kind left out of the table is an error, not a warning.
#pragma GCC diagnostic error "-Wswitch"

namespace vantrel {
namespace {

template <typename TPeer>
std::unique_ptr<TNativePeer> Make(TWin32Backend& backend, TControl& control) {
  return std::make_unique<TPeer>(backend, control);
}

}  // namespace

// One row per kind.
// clang-format off
TPeerRow PeerRowOf(TControlKind kind) {
  switch (kind) {
    case TControlKind::Form: return {Make<TFormPeer>, 0};
    case TControlKind::Panel: return {Make<TPanelPeer>, 0};
    case TControlKind::Label: return {Make<TLabelPeer>, ptChildrenInParent};
    case TControlKind::Edit: return {Make<TEditPeer>, 0};
    case TControlKind::Button: return {Make<TButtonPeer>, 0};
    case TControlKind::CheckBox: return {Make<TCheckBoxPeer>, 0};
    case TControlKind::RadioButton: return {Make<TRadioButtonPeer>, 0};
    case TControlKind::GroupBox: return {Make<TGroupBoxPeer>, 0};
    case TControlKind::ComboBox: return {Make<TComboBoxPeer>, 0};
    case TControlKind::PageControl: return {Make<TPageControlPeer>, 0};
    case TControlKind::TabSheet: return {Make<TTabSheetPeer>, 0};
    case TControlKind::DatePicker: return {Make<TDatePickerPeer>, 0};
    case TControlKind::SpinEdit: return {Make<TSpinEditPeer>, 0};
    case TControlKind::RichEdit: return {Make<TRichEditPeer>, 0};
    case TControlKind::IpAddress: return {Make<TIpAddressPeer>, 0};
    case TControlKind::ToolBar: return {Make<TToolBarPeer>, ptHoldsButtons};
    case TControlKind::ToolButton: return {nullptr, ptDrawnByParent};
    case TControlKind::WebBrowser: return {Make<TWebBrowserPeer>, 0};
    case TControlKind::Painted: return {Make<TPaintedPeer>, 0};
  }
  return {nullptr, ptDrawnByParent};
}
// clang-format on

std::unique_ptr<TNativePeer> MakePeer(TWin32Backend& backend, TControl& control) {
  const TPeerRow row = PeerRowOf(control.Kind());
  return row.Make ? row.Make(backend, control) : nullptr;
}

}  // namespace vantrel
