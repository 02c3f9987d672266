#include "uikit/testing/TestEditorHost.h"
