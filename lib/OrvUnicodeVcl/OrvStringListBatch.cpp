/*
 * Sorts a batch by the list's own comparison where that helps, makes room once and passes the
 * items to AddObject, which still decides about duplicates.
 */
#include "OrvStringListBatch.h"

#include "WinNls.h"

#include <algorithm>

void AddObjectsAtOnce(TOrvStringList& List, std::vector<std::pair<WideString, TObject*>> Items)
{
    if (List.Sorted() && List.Duplicates() != dupError) {
        const DWORD flags = List.CaseSensitive() ? 0 : NORM_IGNORECASE;
        std::stable_sort(Items.begin(), Items.end(), [flags](const auto& A, const auto& B) {
            return CompareStringW(LOCALE_USER_DEFAULT, flags, A.first.c_str(), static_cast<int>(A.first.size()),
                                  B.first.c_str(), static_cast<int>(B.first.size())) == CSTR_LESS_THAN;
        });
    }
    // SetCapacity can also shrink, so a list with enough room is left alone.
    if (List.GetCapacity() < List.GetCount() + static_cast<int>(Items.size()))
        List.SetCapacity(List.GetCount() + static_cast<int>(Items.size()));
    for (const auto& [text, object] : Items)
        List.AddObject(text, object);
}
