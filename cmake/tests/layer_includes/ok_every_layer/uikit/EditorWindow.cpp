#include <QWidget>
#include "uikit/EditorWindow.h"
#include "firmware/tree/Tree.h"
