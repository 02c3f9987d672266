#include "firmware/image/Image.h"
#include "base/files/SafeFile.h"
