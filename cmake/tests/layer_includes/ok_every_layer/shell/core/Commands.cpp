#include "shell/core/Commands.h"
#include "scripts/model/Script.h"
#include "objects/model/Panel.h"
