/*
 * Puts five resource bitmaps into one image list on the first call and finds a task type's picture
 * through its history type, which a lookup on the task type table supplies.
 */
#include "ListImagesFrame.h"

#include "DetailListRules.h"
#include "Graphics.h"
#include "ImgList.h"
#include "IntegerText.h"
#include "OrvSeededTables.h"
#include "Resources.h"

#include <cstdint>
#include <memory>

TCustomImageList* ListImages()
{
    static const std::unique_ptr<TCustomImageList> Images = [] {
        auto list = std::make_unique<TCustomImageList>(nullptr);
        // The drawings are compiled in as "LISTIMAGE<n>" (tasks/CMakeLists.txt).
        for (int i = 0; i < 5; ++i) {
            TBitmap drawing;
            drawing.LoadFromResourceName(HInstance, u"LISTIMAGE" + IntToStr(i));
            // The order of adding fixes the index: LISTIMAGE0 becomes image 0, and so on.
            list->AddScaled(&drawing, WideString());
        }
        return list;
    }();
    return Images.get();
}

int GetImageIndexForTaskType(TOrvTaskTypeTable* TaskTypes, Integer TaskTypeID)
{
    if (TaskTypes == nullptr || !TaskTypes->Active())
        return -1;
    // Read beside the table's own row, so that nothing bound to it moves.
    TOrvStringList historyTypes;
    TaskTypes->GetLookupStrings(u"HistoryTypeID", &historyTypes, false, true);
    // An entry carries the history type's number as text and the task type's ID as its object;
    // text that is no number counts as history type 0.
    for (int i = 0; i < historyTypes.Count(); ++i)
        if (static_cast<Integer>(reinterpret_cast<std::intptr_t>(historyTypes.Objects(i))) == TaskTypeID)
            return GetImageIndexForHistoryType(StrToIntDef(historyTypes.Get(i), 0));
    return -1;
}
