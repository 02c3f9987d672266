#include "zetra/core/Packer.h"
