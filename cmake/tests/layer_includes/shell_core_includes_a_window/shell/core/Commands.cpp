#include "uikit/EditorHost.h"
