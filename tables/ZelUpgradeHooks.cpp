/*
 * Points both hooks at the upgrade routines during static initialisation.
 */
#include "ZelUpgradeHooks.h"

#include "UpgradeOrvZel.h"
#include "UpgradeOrvZel_1_6.h"

TZelUpgradeProc UpgradeDatabase = UpgradeOrvZelDatabase;
TZelUpgradeProc FixForeignKeysBlunderBefore_1_6_1 = FixForeignKeysBlunder_1_6_1;
