#include "firmware/testing/TreeFixture.h"
