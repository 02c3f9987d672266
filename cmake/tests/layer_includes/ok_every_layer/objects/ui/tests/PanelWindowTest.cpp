#include <QTest>
#include "uikit/testing/TestEditorHost.h"
#include "objects/ui/TForm9.h"
