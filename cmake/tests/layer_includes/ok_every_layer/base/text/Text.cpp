#include "base/text/Text.h"
#include <string>
