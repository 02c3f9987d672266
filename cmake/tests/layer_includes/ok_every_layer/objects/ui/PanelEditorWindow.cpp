#include <QComboBox>
#include "objects/ui/PanelEditorWindow.h"
#include "objects/model/Panel.h"
#include "uikit/EditorWindow.h"
