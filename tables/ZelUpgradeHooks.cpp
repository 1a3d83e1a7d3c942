#include "ZelUpgradeHooks.h"

TZelUpgradeProc UpgradeDatabase;
TZelUpgradeProc FixForeignKeysBlunderBefore_1_6_1;
