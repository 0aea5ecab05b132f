#pragma once

#include <string>

#include "common/text.h"
#include "ui/control.h"
