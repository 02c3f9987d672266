#include "shell/core/Settings.h"
