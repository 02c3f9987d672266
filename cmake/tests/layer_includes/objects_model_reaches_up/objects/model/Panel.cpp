#include "scripts/model/Script.h"
