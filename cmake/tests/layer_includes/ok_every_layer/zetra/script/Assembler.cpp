#include "zetra/script/Assembler.h"
#include "zetra/core/Packer.h"
#include "zetra/tables/Tables.h"
#include "zetra/constants/Names.h"
