#include <QMainWindow>
#include "shell/core/Commands.h"
#include "objects/ui/PanelEditorWindow.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "firmware/ui/CompareWindow.h"
