#include "objects/model/testing/PanelBuilder.h"
#include "firmware/testing/TreeFixture.h"
#include "scripts/model/Script.h"
