#include "controls/grid.h"

#include <Windows.h>

#include "ui/control.h"
#include "forms/login_money.h"
