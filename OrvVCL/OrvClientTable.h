// A table read through a client cursor whose rows may come asynchronously
// (AsyncFetch): the first rows at the open, the rest in the background.
// While they come the record count is an estimate from the progress events
// counted since the open; bound controls show the first rows at the first
// event and everything, in place, once the fetch is complete.
//
// The table takes the data set's two fetch events for itself: listeners use
// OnRecordCountChange.
#pragma once

#include "OrvTable.h"

#include <functional>

class TOrvClientTable : public TOrvTable {
public:
    explicit TOrvClientTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // While fetching: 0 before the first progress event, else the initial
    // fetch size + (events - 1) x the background fetch size; afterwards the
    // count of rows.
    int GetRecordCount() const override;
    // Progress events of the current open.
    int FetchProgressCount() const { return FFetchEvents; }

    // After each progress event and after the fetch completes.
    std::function<void(TObject* Sender)> OnRecordCountChange;

protected:
    void DoAfterOpen() override;

private:
    void FetchProgress();
    void FetchComplete();
    void CountChanged();

    int FFetchEvents = 0;
    int FInitialFetchSize = 0;
    int FBackgroundFetchSize = 0;
};
