/*
 * Each function makes its own registry object; only saving catches std::exception, so errors while
 * opening reach the caller.
 */
#include "MdiChildPlacement.h"

#include "OrvQVRegistry.h"

void OpenPlacementKey(WideStringView Key)
{
    TOrvRegistryQV registry;
    registry.GotoKey(WideString(Key), true);
}

void SavePlacement(TCustomForm* Form, WideStringView Key)
{
    try {
        TOrvRegistryQV registry;
        registry.GotoKey(WideString(Key), true);
        registry.SaveForm(Form);
    } catch (const std::exception&) {
    }
}
