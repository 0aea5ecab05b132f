#include <windows.h>
#include "controls/grid.h"
#include "servers/host_check.h"
#include "win32/win32_backend.h"
