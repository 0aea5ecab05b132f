#pragma once

// Stopping the program from outside: SIGINT and SIGTERM on POSIX, Ctrl+C, Ctrl+Break and
// closing the console window on Windows.

#include <string>

namespace vantrel::middleware {

// Call before any thread is started (POSIX threads inherit the blocked signals).
void InstallStopHandler();

// Blocks until a stop is asked for; returns what asked ("SIGTERM", "Ctrl+C" ...).
std::string WaitForStopRequest();

// The program has stopped cleanly; a console close waiting for it may now let the process go.
void StopFinished();

}  // namespace vantrel::middleware
