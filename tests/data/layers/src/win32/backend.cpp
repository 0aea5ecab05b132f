#include <windows.h>
#include <commctrl.h>
#include "forms/login_money.h"
