#include "zetra/core/Packer.h"
#include "firmware/pack/Pack.h"
#include "base/testing/TestDir.h"
