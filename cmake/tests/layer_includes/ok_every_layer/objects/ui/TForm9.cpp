#include <QComboBox>
#include "objects/ui/TForm9.h"
#include "objects/model/Panel.h"
#include "uikit/EditorWindow.h"
