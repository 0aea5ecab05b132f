#include <winsock2.h>
#include "net/resolve.h"
#include "common/text.h"
