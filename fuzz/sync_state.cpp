// A synchronizer's state file (.snc) comes from disk, where another program
// version, a damaged copy or a foreign file may have put it. Whatever its
// bytes, loading gives one item a whole record or refuses the file as
// damaged (a record with one last-sync stamp only), the stamps it holds drive
// the default actions and the statuses without fault, and the list saved
// again loads to the same items.
#include "OrvSysUtils.h"
#include "SyncItemList.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempFolder Folder;
    static const std::string State = Folder.File("state.snc");
    static const std::string Again = Folder.File("again.snc");
    std::ofstream(State, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), Size);

    TSyncItemList List;
    try {
        List.LoadFromFile(Utf8ToUtf16(State));
    } catch (const EOrvInternalError&) {
        // A record with one last-sync stamp only: damaged, and set aside by its reader.
        return 0;
    }
    if (List.Count() != static_cast<int>(Size / SyncStateRecordSize))
        std::abort();
    for (int I = 0; I < List.Count(); ++I) {
        // A stamp an hour after the stored one, as a time-zone move shows it.
        TSyncItem* Item = List.GetSyncItem(I);
        Item->SetTimeStamp(sdLocal, Item->GetLastSync(sdLocal) + 1.0 / 24);
        Item->ItemChanged(sdLocal);
        Item->GetSyncStatus(sdLocal);
        Item->GetSyncStatus(sdRemote);
    }
    List.SaveToFile(Utf8ToUtf16(Again));
    TSyncItemList Reloaded;
    Reloaded.LoadFromFile(Utf8ToUtf16(Again));
    if (Reloaded.Count() != List.Count())
        std::abort();
    for (int I = 0; I < List.Count(); ++I)
        if (Reloaded.GetSyncItem(I)->NumberID() != List.GetSyncItem(I)->NumberID())
            std::abort();

    // A scan then enters its stamps, as a run does.
    List.SortByStringID();
    List.UpdateTimeStampForStringID(sdLocal, u"A", 45000.5);
    List.UpdateTimeStampForStringID(sdRemote, u"b\u00E9", 45000.25);
    List.SetDefaultActions();
    List.ResolveStoredNames({u"A", u"b\u00E9"});
    return 0;
}
