#include "base/text/Text.h"
