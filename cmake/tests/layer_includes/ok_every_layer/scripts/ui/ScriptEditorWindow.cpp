#include <Qsci/qsciscintilla.h>
#include "scripts/ui/ScriptEditorWindow.h"
#include "scripts/model/Script.h"
#include "objects/model/Panel.h"
