// The synchronizer list and the type registry.
#include "SynchronizerList.h"

#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"
#include "Synchronizer.h"
#include "WinReg.h"

#include <algorithm>

namespace {

struct TSynchronizerType {
    WideString DisplayName;
    const TClassInfo* Class;
};

std::vector<TSynchronizerType>& Types()
{
    static std::vector<TSynchronizerType> Registered;
    return Registered;
}

std::vector<TSynchronizerList*>& LiveLists()
{
    static std::vector<TSynchronizerList*> Lists;
    return Lists;
}

TSynchronizer* CreateSynchronizer(const TClassInfo& Class)
{
    TComponent* Made = Class.CreateComponent(nullptr);
    auto* Synchronizer = dynamic_cast<TSynchronizer*>(Made);
    if (!Synchronizer) {
        delete Made;
        throw EOrvInternalError(u"Internal Error: " + Class.Name() + u" is no synchronizer.");
    }
    return Synchronizer;
}

} // namespace

void RegisterSynchronizerClass(const WideString& DisplayName, const TClassInfo& SynchronizerClass)
{
    Types().push_back({DisplayName, &SynchronizerClass});
}

const TClassInfo* SyncroClassByName(const WideString& ClassName)
{
    for (const TSynchronizerType& Type : Types())
        if (Type.Class->Name() == ClassName)
            return Type.Class;
    return nullptr;
}

TSynchronizerList::TSynchronizerList() { LiveLists().push_back(this); }

TSynchronizerList::~TSynchronizerList() { std::erase(LiveLists(), this); }

std::vector<WideString> TSynchronizerList::GetSynchronizerNames()
{
    std::vector<WideString> Names;
    for (const TSynchronizerType& Type : Types())
        Names.push_back(Type.DisplayName);
    return Names;
}

int TSynchronizerList::IndexOf(const TSynchronizer* Synchronizer) const
{
    for (int I = 0; I < Count(); ++I)
        if (FItems[static_cast<std::size_t>(I)].get() == Synchronizer)
            return I;
    return -1;
}

int TSynchronizerList::Add(TSynchronizer* Synchronizer)
{
    FItems.emplace_back(Synchronizer);
    return Count() - 1;
}

void TSynchronizerList::AddSynchronizerByNameIndex(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(Types().size()))
        return;
    std::unique_ptr<TSynchronizer> Synchronizer(CreateSynchronizer(*Types()[static_cast<std::size_t>(Index)].Class));
    if (Synchronizer->StartReplicationLife(false))
        Add(Synchronizer.release());
    else
        Synchronizer->StopReplicationLife();
}

void TSynchronizerList::Delete(int Index) { FItems.erase(FItems.begin() + Index); }

void TSynchronizerList::Exchange(int I, int J)
{
    std::swap(FItems.at(static_cast<std::size_t>(I)), FItems.at(static_cast<std::size_t>(J)));
}

void TSynchronizerList::Clear() { FItems.clear(); }

namespace {

WideString SyncroKey(const WideString& Path, int Place)
{
    return RegAbsolutePath(Path) + u"\\Syncro_" + WideFormat(u"%d", {Place});
}

} // namespace

WideString TSynchronizerList::Fingerprint()
{
    WideString Text;
    for (int Place : FForeignPlaces)
        Text += WideFormat(u"foreign %d\n", {Place});
    for (int I = 0; I < Count(); ++I) {
        const WideString Own = GetSynchronizer(I)->SettingsFingerprint();
        if (Own.empty())
            return WideString();
        Text += Own;
    }
    return Text;
}

void TSynchronizerList::SaveSyncroListToRegistry(HKEY RootKey, const WideString& Path)
{
    TOrvRegistryQV Registry;
    Registry.SetRootKey(RootKey);
    // Each registry call is written at once: a list that did not change is
    // not rewritten, so a program killed at its end cannot lose it.
    const WideString Now = Fingerprint();
    if (!Now.empty() && Now == FSavedFingerprint && Registry.KeyExists(RegAbsolutePath(Path)))
        return;
    // The whole list is one change of the file: a kill leaves the old list or the new one.
    TRegistryBatch Batch(RootKey);
    if (FForeignPlaces.empty())
        Registry.DeleteKey(RegAbsolutePath(Path));
    Registry.GotoKey(Path, true);
    // The places the list's synchronizers take: every place no foreign entry holds.
    std::vector<int> Places;
    for (int Place = 0; static_cast<int>(Places.size()) < Count(); ++Place)
        if (!std::binary_search(FForeignPlaces.begin(), FForeignPlaces.end(), Place))
            Places.push_back(Place);
    int Total = Places.empty() ? 0 : Places.back() + 1;
    if (!FForeignPlaces.empty())
        Total = std::max(Total, FForeignPlaces.back() + 1);
    Registry.WriteInteger(u"Count", Total);
    for (int Place = 0; Place < Total; ++Place)
        if (!std::binary_search(FForeignPlaces.begin(), FForeignPlaces.end(), Place))
            Registry.DeleteKey(SyncroKey(Path, Place));
    // Entries are saved one after another, so the old ones past the new end
    // stop at the first place that has none, whatever count was stored.
    for (int Place = Total; Registry.KeyExists(SyncroKey(Path, Place)); ++Place)
        Registry.DeleteKey(SyncroKey(Path, Place));
    for (int I = 0; I < Count(); ++I) {
        Registry.CloseKey();
        Registry.GotoKey(SyncroKey(Path, Places[static_cast<std::size_t>(I)]), true);
        Registry.WriteString(u"ClassName", GetSynchronizer(I)->ClassInfo().Name());
        GetSynchronizer(I)->SaveToRegistry(Registry);
    }
    Registry.CloseKey();
    if (const DWORD Error = Batch.Commit())
        RaiseLastOSError(static_cast<int>(Error));
    FSavedFingerprint = Now;
}

void TSynchronizerList::LoadSyncroListFromRegistry(HKEY RootKey, const WideString& Path)
{
    Clear();
    FForeignPlaces.clear();
    // A store that cannot be read is not an empty list: saving one over it would lose it.
    HKEY Probe = 0;
    const DWORD Readable = RegOpenKeyExW(RootKey, u"Software", 0, KEY_READ, &Probe);
    if (Readable == ERROR_SUCCESS)
        RegCloseKey(Probe);
    else if (Readable != ERROR_FILE_NOT_FOUND)
        RaiseLastOSError(static_cast<int>(Readable));
    TOrvRegistryQV Registry;
    Registry.SetRootKey(RootKey);
    if (!Registry.KeyExists(RegAbsolutePath(Path)))
        return;
    Registry.GotoKey(Path, false);
    const Integer Saved = Registry.ReadIntegerDef(u"Count", 0);
    for (Integer I = 0; I < Saved; ++I) {
        Registry.CloseKey();
        // Saving writes the entries one after another: past the first missing
        // one there are none, whatever count the settings file claims.
        if (!Registry.OpenKey(SyncroKey(Path, I), false))
            break;
        const WideString ClassName = Registry.ReadStringDef(u"ClassName", WideString());
        const TClassInfo* Class = SyncroClassByName(ClassName);
        if (!Class) {
            if (!ClassName.empty())
                FForeignPlaces.push_back(I);
            continue;
        }
        std::unique_ptr<TSynchronizer> Synchronizer(CreateSynchronizer(*Class));
        Synchronizer->LoadFromRegistry(Registry);
        Add(Synchronizer.release());
    }
    Registry.CloseKey();
    FSavedFingerprint = Fingerprint();
}

void GetAllManagedFilePairs(TSynchronizer* Synchronizer, std::vector<WideString>& LocalFiles,
                            std::vector<WideString>& RemoteFiles)
{
    for (TSynchronizerList* List : LiveLists()) {
        if (List->IndexOf(Synchronizer) == -1)
            continue;
        for (int I = 0; I < List->Count(); ++I)
            List->GetSynchronizer(I)->GetManagedFilePairs(LocalFiles, RemoteFiles);
    }
}
