#include "scripts/model/Script.h"
#include "objects/model/Panel.h"
#include "firmware/tree/Tree.h"
