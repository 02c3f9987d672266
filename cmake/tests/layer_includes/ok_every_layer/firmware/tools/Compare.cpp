#include "firmware/tools/Compare.h"
#include "firmware/image/Image.h"
#include "base/text/Text.h"
