#include "base/files/SafeFile.h"
#include "firmware/bytes/Bytes.h"
