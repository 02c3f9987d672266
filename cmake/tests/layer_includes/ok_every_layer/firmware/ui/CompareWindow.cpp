#include <QDialog>
#include "firmware/ui/CompareWindow.h"
#include "firmware/tools/Compare.h"
#include "uikit/Controls.h"
