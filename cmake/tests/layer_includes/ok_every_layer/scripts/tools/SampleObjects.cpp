#include "firmware/testing/TestImages.h"
#include "scripts/model/Script.h"
