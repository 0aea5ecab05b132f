#pragma once

// The Active Accessibility side of a control that paints itself: its window answers
// WM_GETOBJECT for the client object with an IAccessible made over the control's
// accessible tree (ui/accessible.h), and the window tells of focus, selection and value
// changes with NotifyWinEvent.
//
// The objects live as long as their clients hold them, the control only as long as it
// lives: they reach it through one link that the peer cuts when it goes, after which every
// call answers CO_E_OBJNOTCONNECTED.

#include <unknwn.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "ui/accessible.h"
#include "ui/control.h"

namespace vantrel {

// What the objects of one control share.
struct TAccessibleLink {
  std::shared_ptr<IAccessibleTree> Tree;  // null once the control is gone
  HWND Wnd = nullptr;
  // The objects alive now (each adds and removes itself), so that the ones handed to
  // other processes can be cut from their stubs when the control goes: a tool's later
  // release then never reaches a library the host has freed.
  std::vector<IUnknown*> Objects;
};

// Held by a peer for its window.
class TAccessibleHost {
 public:
  TAccessibleHost() = default;
  TAccessibleHost(const TAccessibleHost&) = delete;
  TAccessibleHost& operator=(const TAccessibleHost&) = delete;
  ~TAccessibleHost() { Disconnect(); }

  // WM_GETOBJECT: true with the answer in `result` for the client object of a control
  // that has an accessible tree; false leaves the message to the default handling.
  bool Answer(TControl& control, HWND wnd, WPARAM wp, LPARAM lp, LRESULT& result);
  // A change of the model that accessibility tools hear of: the selected child
  // (ItemIndex), the value (Value), the children (Items).
  void Changed(TControl& control, HWND wnd, TProp what);
  // The window took the focus: the focused child, if any, is told of.
  void Focused(TControl& control, HWND wnd);
  void Disconnect();

 private:
  std::shared_ptr<TAccessibleLink> link_;
};

}  // namespace vantrel
