/*
 * Makes a group of child synchronizers act as one by passing each run, save and load on to them in
 * type order. The children sit in a vector indexed by type, and the loops use its slots unchecked,
 * so CreateSynchronizers must have succeeded before any of them runs.
 */
#include "MultiSyncro.h"

#include "OrvQVRegistry.h"

#include <set>

const TClassInfo& TMultiSyncro::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TMultiSyncro>(u"TMultiSyncro", &TSynchronizer::StaticClassInfo()).Build();
    return Info;
}

void TMultiSyncro::CreateSynchronizers()
{
    // Sized so that a type is its own index: with types 1 to 3 there are four slots, and slot 0
    // stays nullptr.
    FSynchronizers.assign(static_cast<std::size_t>(LastSyncType() + 1), nullptr);
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        TComponent* Child = GetSyncClass(Type).CreateComponent(this);
        FSynchronizers[static_cast<std::size_t>(Type)] = dynamic_cast<TSynchronizer*>(Child);
        // The failed cast has left the slot nullptr, so just the component itself needs freeing
        // before the error is raised.
        if (FSynchronizers[static_cast<std::size_t>(Type)] == nullptr) {
            delete Child;
            throw EOrvInternalError(u"A child of a composite synchronizer must be a synchronizer.");
        }
    }
}

// Called before each child's run and not at creation, so handlers given to the composite later
// still reach the children.
void TMultiSyncro::PrepareSynchronizer(TSynchronizer* Child, int)
{
    Child->OnYieldToUser = OnYieldToUser;
    Child->OnBeginBar = OnBeginBar;
    Child->OnStepBar = OnStepBar;
    Child->OnEndBar = OnEndBar;
}

void TMultiSyncro::InternalSynchronize(bool AutoSync)
{
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        if (!DoSyncForType(Type))
            continue;
        TSynchronizer* Child = FSynchronizers[static_cast<std::size_t>(Type)];
        PrepareSynchronizer(Child, Type);
        // An exception from one child ends the loop, and the types after it do not run.
        Child->Synchronize(AutoSync);
    }
}

// The result is the composite's own. The children are started with Quiet set, whatever the caller
// passed.
bool TMultiSyncro::StartReplicationLife(bool Quiet)
{
    const bool Result = TSynchronizer::StartReplicationLife(Quiet);
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type)
        FSynchronizers[static_cast<std::size_t>(Type)]->StartReplicationLife(true);
    return Result;
}

void TMultiSyncro::StopReplicationLife()
{
    TSynchronizer::StopReplicationLife();
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type)
        FSynchronizers[static_cast<std::size_t>(Type)]->StopReplicationLife();
}

void TMultiSyncro::SaveToRegistry(TOrvRegistryQV& Registry)
{
    TSynchronizer::SaveToRegistry(Registry);
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        // Each Descend needs its Ascend, or the next child's key would be nested in this one.
        Registry.Descend(GetSyncTypeRegistryName(Type), true);
        FSynchronizers[static_cast<std::size_t>(Type)]->SaveToRegistry(Registry);
        Registry.Ascend();
    }
}

void TMultiSyncro::LoadFromRegistry(TOrvRegistryQV& Registry)
{
    TSynchronizer::LoadFromRegistry(Registry);
    // A copied entry may name one state file twice, and not only for
    // neighbours: every name already taken is a reason for a new one.
    std::set<WideString> Taken;
    if (!SyncItemListFileName.empty())
        Taken.insert(SyncItemListFileName);
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        const WideString SubKey = GetSyncTypeRegistryName(Type);
        // Without a subkey the child keeps the settings it has.
        if (!Registry.CanDescend(SubKey))
            continue;
        TSynchronizer* Child = FSynchronizers[static_cast<std::size_t>(Type)];
        Registry.Descend(SubKey, false);
        Child->LoadFromRegistry(Registry);
        Registry.Ascend();
        if (Child->SyncItemListFileName.empty())
            continue;
        // With the composite on "x" and children on "x", "y", "y", the first and the third child
        // get new names.
        if (Taken.contains(Child->SyncItemListFileName))
            Child->CreateSyncFile();
        Taken.insert(Child->SyncItemListFileName);
    }
}

// One line per child, so a change of any child's state file changes the text.
WideString TMultiSyncro::SettingsFingerprint()
{
    WideString Text = ClassInfo().Name() + u'\n' + SyncItemListFileName + u'\n';
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type)
        Text += GetSyncTypeRegistryName(Type) + u'=' + FSynchronizers[static_cast<std::size_t>(Type)]->SyncItemListFileName + u'\n';
    return Text;
}
