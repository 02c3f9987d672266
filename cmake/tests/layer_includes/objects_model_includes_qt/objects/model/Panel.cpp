#include "objects/model/Panel.h"
#include <QImage>
