#include <Qsci/qsciscintilla.h>
#include "scripts/ui/TForm17.h"
#include "scripts/model/Script.h"
#include "objects/model/Panel.h"
