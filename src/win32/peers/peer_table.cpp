#include "win32/peers/peer_table.h"

// A kind left out of the table is an error, not a warning.
#pragma GCC diagnostic error "-Wswitch"

namespace vantrel {

// Each defined in the file of its peer.
TPeerMaker MakeFormPeer, MakePanelPeer, MakeLabelPeer, MakeEditPeer, MakeButtonPeer, MakeCheckBoxPeer,
    MakeRadioButtonPeer, MakeGroupBoxPeer, MakeComboBoxPeer, MakePageControlPeer, MakeTabSheetPeer,
    MakeDatePickerPeer, MakeSpinEditPeer, MakeRichEditPeer, MakeIpAddressPeer, MakeToolBarPeer,
    MakeWebBrowserPeer, MakePaintedPeer;

// One row per kind.
// clang-format off
TPeerRow PeerRowOf(TControlKind kind) {
  switch (kind) {
    case TControlKind::Form: return {MakeFormPeer, 0};
    case TControlKind::Panel: return {MakePanelPeer, 0};
    case TControlKind::Label: return {MakeLabelPeer, ptChildrenInParent};
    case TControlKind::Edit: return {MakeEditPeer, 0};
    case TControlKind::Button: return {MakeButtonPeer, 0};
    case TControlKind::CheckBox: return {MakeCheckBoxPeer, 0};
    case TControlKind::RadioButton: return {MakeRadioButtonPeer, 0};
    case TControlKind::GroupBox: return {MakeGroupBoxPeer, 0};
    case TControlKind::ComboBox: return {MakeComboBoxPeer, 0};
    case TControlKind::PageControl: return {MakePageControlPeer, 0};
    case TControlKind::TabSheet: return {MakeTabSheetPeer, 0};
    case TControlKind::DatePicker: return {MakeDatePickerPeer, 0};
    case TControlKind::SpinEdit: return {MakeSpinEditPeer, 0};
    case TControlKind::RichEdit: return {MakeRichEditPeer, 0};
    case TControlKind::IpAddress: return {MakeIpAddressPeer, 0};
    case TControlKind::ToolBar: return {MakeToolBarPeer, ptHoldsButtons};
    case TControlKind::ToolButton: return {nullptr, ptDrawnByParent};
    case TControlKind::WebBrowser: return {MakeWebBrowserPeer, 0};
    case TControlKind::Painted: return {MakePaintedPeer, 0};
  }
  return {nullptr, ptDrawnByParent};
}
// clang-format on

std::unique_ptr<TNativePeer> MakePeer(TWin32Backend& backend, TControl& control) {
  const TPeerRow row = PeerRowOf(control.Kind());
  return row.Make ? row.Make(backend, control) : nullptr;
}

}  // namespace vantrel
