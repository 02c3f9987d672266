#include "firmware/tools/Compare.h"
