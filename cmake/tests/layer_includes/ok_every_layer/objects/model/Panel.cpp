#include "objects/model/Panel.h"
#include "firmware/tree/Tree.h"
#include "base/text/Text.h"
