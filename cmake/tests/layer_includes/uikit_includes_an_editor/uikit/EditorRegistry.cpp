#include "objects/ui/TForm9.h"
