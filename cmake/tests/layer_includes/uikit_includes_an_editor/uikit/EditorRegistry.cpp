#include "objects/ui/PanelEditorWindow.h"
