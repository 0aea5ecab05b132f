#pragma once

// The two opening calls of the library: the login dialog shown modally on the host's
// thread, owned by the host window, in one of its two modes.

#include <windows.h>

#include <string>

#include "forms/library_state.h"

namespace vantrel {

struct TOpeningCall {
  HWND AppHandle = nullptr;
  std::string TraderId;    // UTF-8
  bool ServerList = true;  // OpenVantrelEx; false: OpenVantrel with the address below
  std::string ServerHost;  // UTF-8
  int ServerPort = 0;
};

// Runs the login dialog (and whatever it opens) to its end over the library's state.
// May throw; the exports catch.
void RunOpeningCall(const TOpeningCall& call, TLibraryState& state);

}  // namespace vantrel
