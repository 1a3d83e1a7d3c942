// A window's placement as the settings file holds it (a program of another
// version, a copied or hand-edited settings file): the binary placement of a
// sizeable window, the position of a fixed one. Whatever the stored values,
// restoring them places the window without fault. The first byte chooses the
// window's border, the rest is the stored placement (a wrong size is
// ignored, as the reader ignores it).
#include "Forms.h"
#include "OrvForms.h"
#include "OrvQVRegistry.h"
#include "TempRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempRegistry Settings;
    if (Size < 1)
        return 0;
    {
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\Fuzz\\Placement", true);
        Registry.WriteBinaryData(u"WindowPlacement", Data + 1, static_cast<int>(Size - 1));
        Integer Position[2] = {};
        std::memcpy(Position, Data + 1, std::min(Size - 1, sizeof Position));
        Registry.WriteInteger(u"Left", Position[0]);
        Registry.WriteInteger(u"Top", Position[1]);
    }
    TOrvForm Form(nullptr);
    Form.SetBorderStyle(Data[0] % 2 == 0 ? bsSizeable : bsDialog);
    TOrvRegistryQV Registry;
    Registry.GotoKey(u"\\Software\\Orv\\Fuzz\\Placement", false);
    Registry.LoadForm(&Form);
    Form.Show();
    return 0;
}
