#include "ui/canvas.h"

#include "common/text.h"
//#include "net/commented_out.h"
  #  include "net/socket_connection.h"
