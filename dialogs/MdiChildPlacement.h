// The settings key in which a window of the main program keeps its
// placement: opened (made when missing) when the window is made, and
// written when the window goes.
#pragma once

#include "SysTypes.h"

class TCustomForm;

void OpenPlacementKey(WideStringView Key);
// Never raises: it runs while the window is destroyed, and a place that
// cannot be kept is only a place.
void SavePlacement(TCustomForm* Form, WideStringView Key);
