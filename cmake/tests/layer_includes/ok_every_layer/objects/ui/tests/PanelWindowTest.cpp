#include <QTest>
#include "uikit/testing/TestEditorHost.h"
#include "objects/ui/PanelEditorWindow.h"
