/*
 * Ties actions to the data set behind a data source and keeps them enabled only while they can do
 * their work. Update asks the concrete action's CanExecute and stores the answer in Enabled;
 * Execute checks Enabled and hands the data set to ExecuteTarget. Both get the data set from
 * ActiveDataSet, so a concrete action supplies just that pair of methods and need not test for
 * null or a closed data set. The data source is not owned: a free notification clears the pointer
 * when the source goes away.
 */
#include "DBActns.h"

#include "ClassRegistry.h"

const TClassInfo& TDataSetAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDataSetAction>(u"TDataSetAction", &TCustomAction::StaticClassInfo())
            .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TDataSetAction::DataSource,
                      &TDataSetAction::SetDataSource)
            .Build();
    return Info;
}

void TDataSetAction::SetDataSource(TDataSource* Value)
{
    // Returning early for the same source keeps the notification from being taken off and put on
    // again. Null is a valid value and detaches the action.
    if (Value == FDataSource)
        return;
    if (FDataSource != nullptr)
        FDataSource->RemoveFreeNotification(this);
    FDataSource = Value;
    if (FDataSource != nullptr)
        FDataSource->FreeNotification(this);
}

void TDataSetAction::Assign(TPersistent* Source)
{
    TCustomAction::Assign(Source);
    // A source of another class has no data source to give, so this action keeps its own. Going
    // through SetDataSource also registers the free notification.
    if (auto* Other = dynamic_cast<TDataSetAction*>(Source))
        SetDataSource(Other->DataSource());
}

void TDataSetAction::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomAction::Notification(AComponent, Operation);
    // The source is already being removed, so the pointer is just cleared, without calling back
    // into the source as SetDataSource would.
    if (Operation == opRemove && AComponent == FDataSource)
        FDataSource = nullptr;
}

TDataSet* TDataSetAction::ActiveDataSet() const
{
    if (FDataSource == nullptr || !FDataSource->Enabled())
        return nullptr;
    TDataSet* DataSet = FDataSource->DataSet();
    return DataSet != nullptr && DataSet->Active() ? DataSet : nullptr;
}

bool TDataSetAction::Execute()
{
    if (OnExecute) // the handler replaces the action's own work
        return TCustomAction::Execute();
    TDataSet* DataSet = ActiveDataSet();
    // CanExecute is not asked again here; the action relies on Enabled as it was last set. False
    // means that nothing was done.
    if (DataSet == nullptr || !Enabled())
        return false;
    ExecuteTarget(DataSet);
    return true;
}

bool TDataSetAction::Update()
{
    // When an inherited update ran, Enabled is left as that update set it.
    if (TCustomAction::Update())
        return true;
    TDataSet* DataSet = ActiveDataSet();
    SetEnabled(DataSet != nullptr && CanExecute(DataSet));
    return true;
}

#define ORV_DATASET_ACTION_INFO(Name)                                                                              \
    const TClassInfo& Name::StaticClassInfo()                                                                      \
    {                                                                                                              \
        static const TClassInfo Info = TClassInfoBuilder<Name>(u"" #Name, &TDataSetAction::StaticClassInfo()).Build(); \
        return Info;                                                                                               \
    }

ORV_DATASET_ACTION_INFO(TDataSetFirst)
ORV_DATASET_ACTION_INFO(TDataSetPrior)
ORV_DATASET_ACTION_INFO(TDataSetNext)
ORV_DATASET_ACTION_INFO(TDataSetLast)
ORV_DATASET_ACTION_INFO(TDataSetDelete)
ORV_DATASET_ACTION_INFO(TDataSetCancel)
#undef ORV_DATASET_ACTION_INFO

void TDataSetFirst::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->First();
}

bool TDataSetFirst::CanExecute(TDataSet* DataSet)
{
    return !DataSet->Bof();
}

void TDataSetPrior::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->Prior();
}

bool TDataSetPrior::CanExecute(TDataSet* DataSet)
{
    return !DataSet->Bof();
}

void TDataSetNext::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->Next();
}

bool TDataSetNext::CanExecute(TDataSet* DataSet)
{
    return !DataSet->Eof();
}

void TDataSetLast::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->Last();
}

bool TDataSetLast::CanExecute(TDataSet* DataSet)
{
    return !DataSet->Eof();
}

void TDataSetDelete::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->Delete();
}

bool TDataSetDelete::CanExecute(TDataSet* DataSet)
{
    // Bof and Eof together mark a data set without records, as after ClearBuffers. With a single
    // record just opened only Bof is set, so it can still be deleted.
    return DataSet->CanModify() && !(DataSet->Bof() && DataSet->Eof());
}

void TDataSetCancel::ExecuteTarget(TDataSet* DataSet)
{
    DataSet->Cancel();
}

bool TDataSetCancel::CanExecute(TDataSet* DataSet)
{
    return DataSet->State() == dsEdit || DataSet->State() == dsInsert;
}
