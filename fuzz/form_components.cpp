// Binary form streams from outside (form resources of a translation module)
// holding the class library's own components: the readers each class adds to
// the stream (list view items and columns, grid column widths and row
// heights, tree nodes, the wide text, list and character properties of the
// suite's controls) must read what they can and refuse the rest cleanly, and
// what was read must write out again.
#include "FuzzInput.h"
#include "ActnList.h"
#include "DBGrids.h"
#include "Forms.h"
#include "Grids.h"
#include "Menus.h"
#include "OrvActnList.h"
#include "OrvComCtrls.h"
#include "OrvDBGrids.h"
#include "OrvDialogs.h"
#include "OrvForms.h"
#include "OrvGrids.h"
#include "OrvListViews.h"
#include "OrvMenus.h"
#include "OrvStdActns.h"
#include "OrvStdCtrls.h"
#include "OrvTreeViews.h"
#include "Reader.h"
#include "StdCtrls.h"
#include "Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (void (*Register)() :
         {RegisterFormClasses, RegisterStdControlClasses, RegisterGridClasses, RegisterDBGridClasses,
          RegisterMenuClasses, RegisterActionClasses, RegisterOrvFormClasses, RegisterOrvStdControlClasses,
          RegisterOrvGridClasses, RegisterOrvDBGridClasses, RegisterOrvListViewClasses, RegisterOrvTreeViewClasses,
          RegisterOrvMenuClasses, RegisterOrvActionClasses, RegisterOrvStandardActionClasses,
          RegisterOrvComCtrlClasses, RegisterOrvDialogClasses})
        Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Stream;
    LoadFuzzInput(Stream, Data, Size);
    auto Root = std::make_unique<TOrvForm>(nullptr);
    try {
        TReader Reader(&Stream);
        Reader.ReadRootComponent(Root.get());
    } catch (const Exception&) {
        return 0;
    }
    TMemoryStream Written;
    TWriter Writer(&Written);
    Writer.WriteRootComponent(Root.get());
    return 0;
}
