#include <QMainWindow>
#include "shell/core/Commands.h"
#include "objects/ui/TForm9.h"
#include "scripts/ui/TForm17.h"
#include "firmware/ui/CompareWindow.h"
