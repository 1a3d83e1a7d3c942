// The class library's data-set actions: move to the first, prior, next or
// last record, delete the record, cancel the edit of the data set of their
// data source. Each is enabled while its move or change can be made.
#pragma once

#include "ActnList.h"
#include "DBLinks.h"

class TDataSetAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    void Assign(TPersistent* Source) override;

    // OnExecute when assigned, else the action on the data set.
    bool Execute() override;
    // The list's, the action's or the application's update when one runs;
    // else enabled as the data set allows (disabled without one).
    bool Update() override;

protected:
    TDataSet* ActiveDataSet() const;
    virtual void ExecuteTarget(TDataSet* DataSet) = 0;
    virtual bool CanExecute(TDataSet* DataSet) = 0;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSource* FDataSource = nullptr;
};

#define ORV_DATASET_ACTION(Name)                                                                                   \
    class Name : public TDataSetAction {                                                                           \
    public:                                                                                                        \
        using TDataSetAction::TDataSetAction;                                                                      \
        const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }                                 \
        static const TClassInfo& StaticClassInfo();                                                                \
                                                                                                                   \
    protected:                                                                                                     \
        void ExecuteTarget(TDataSet* DataSet) override;                                                            \
        bool CanExecute(TDataSet* DataSet) override;                                                               \
    };

ORV_DATASET_ACTION(TDataSetFirst)
ORV_DATASET_ACTION(TDataSetPrior)
ORV_DATASET_ACTION(TDataSetNext)
ORV_DATASET_ACTION(TDataSetLast)
ORV_DATASET_ACTION(TDataSetDelete)
ORV_DATASET_ACTION(TDataSetCancel)
#undef ORV_DATASET_ACTION
