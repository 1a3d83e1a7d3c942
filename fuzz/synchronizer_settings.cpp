// OrvSync's list of synchronizers as the settings file holds it (another
// version's settings, a copied or hand-edited file): the count, each entry's
// class name and the paths and state-file name it keeps. Whatever they are,
// the list loads the entries it can make in time proportional to the entries
// present, each shows its texts, and the list saved and loaded again is the
// same list. The bytes are read as the count, then as the entries' values
// (UTF-8 texts split at NUL bytes).
#include "FileSynchronizer.h"
#include "Forms.h"
#include "OrvQVRegistry.h"
#include "SynchronizerList.h"
#include "Synchronizer.h"
#include "TempRegistry.h"
#include "IntegerText.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RegisterFileSynchronizer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempRegistry Settings;
    static const WideString Path = u"\\Software\\Orv\\OrvSync\\Fuzz";
    Integer Count = 0;
    std::memcpy(&Count, Data, std::min(Size, sizeof Count));
    std::vector<WideString> Texts;
    const std::string_view Rest(reinterpret_cast<const char*>(Data) + std::min(Size, sizeof Count),
                                Size - std::min(Size, sizeof Count));
    for (std::size_t Start = 0; Start <= Rest.size();) {
        const std::size_t End = std::min(Rest.find('\0', Start), Rest.size());
        Texts.push_back(Utf8ToUtf16(Rest.substr(Start, End - Start)));
        Start = End + 1;
    }
    {
        TOrvRegistryQV Registry;
        Registry.DeleteKey(Path);
        Registry.GotoKey(Path, true);
        Registry.WriteInteger(u"Count", Count);
        const WideString Names[] = {u"ClassName", u"LocalPath", u"RemotePath", u"SingleFileName", u"SyncItemListFileName"};
        for (std::size_t I = 0; I < Texts.size(); ++I) {
            if (I % 5 == 0) {
                Registry.CloseKey();
                Registry.GotoKey(Path + u"\\Syncro_" + IntToStr(static_cast<Integer>(I / 5)), true);
            }
            Registry.WriteString(Names[I % 5], I % 5 == 0 && Texts[I].size() == 1 ? WideString(u"TFileSynchronizer") : Texts[I]);
        }
        Registry.CloseKey();
    }
    TSynchronizerList List;
    List.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, Path);
    for (int I = 0; I < List.Count(); ++I)
        for (int Kind = 0; Kind <= 3; ++Kind)
            List.GetSynchronizer(I)->GetDisplayText(Kind);
    List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, Path);
    TSynchronizerList Again;
    Again.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, Path);
    if (Again.Count() != List.Count())
        std::abort();
    for (int I = 0; I < List.Count(); ++I)
        for (int Kind = 0; Kind <= 3; ++Kind)
            if (Again.GetSynchronizer(I)->GetDisplayText(Kind) != List.GetSynchronizer(I)->GetDisplayText(Kind))
                std::abort();
    return 0;
}
