#include <windows.h>

#include "common/text.h"
