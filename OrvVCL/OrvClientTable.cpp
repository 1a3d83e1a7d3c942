/*
 * Turns the data set's fetch events into a running record count and a few well-placed repaints.
 * Opening resets the event count and notes both chunk sizes, progress events raise the count, and
 * completion resyncs the rows.
 */
#include "OrvClientTable.h"

#include "AdoRecordset.h"
#include "Forms.h"

TOrvClientTable::TOrvClientTable(TComponent* AOwner) : TOrvTable(AOwner)
{
    SetCursorLocation(clUseClient);
    // The events come from the application's message loop: a failure in
    // them is shown there, and the fetch goes on.
    OnFetchProgress = [this](TCustomADODataSet*, int) {
        try {
            FetchProgress();
        } catch (...) {
            Application()->HandleException(this);
        }
    };
    OnFetchComplete = [this](TCustomADODataSet*) {
        try {
            FetchComplete();
        } catch (...) {
            Application()->HandleException(this);
        }
    };
}

const TClassInfo& TOrvClientTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvClientTable>(u"TOrvClientTable", &TOrvTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvClientTable::DoAfterOpen()
{
    // Set before the inherited call, so that anything it triggers already sees this open's
    // numbers.
    FFetchEvents = 0;
    FInitialFetchSize = Recordset()->InitialFetchSize;
    FBackgroundFetchSize = Recordset()->BackgroundFetchSize;
    TOrvTable::DoAfterOpen();
}

int TOrvClientTable::GetRecordCount() const
{
    if (Recordset() == nullptr || !Recordset()->Fetching())
        return TOrvTable::GetRecordCount();
    // With an initial size of 50 and a background size of 100, the third event gives 50 + 2 x 100
    // = 250.
    return FFetchEvents == 0 ? 0 : FInitialFetchSize + (FFetchEvents - 1) * FBackgroundFetchSize;
}

void TOrvClientTable::FetchProgress()
{
    ++FFetchEvents;
    // Bound grids show the first rows now; later chunks need no repaint.
    if (FFetchEvents == 1 && Recordset()->Fetching())
        DataEvent(deDataSetChange, 0);
    CountChanged();
}

void TOrvClientTable::FetchComplete()
{
    // Read before Resync, which may change them; a table that stood at either end is then put back
    // there.
    const bool AtStart = Bof();
    const bool AtEnd = Eof();
    Resync(0);
    if (AtStart)
        First();
    else if (AtEnd)
        Last();
    DataEvent(deDataSetChange, 0);
    CountChanged();
}

void TOrvClientTable::CountChanged()
{
    if (OnRecordCountChange)
        OnRecordCountChange(this);
}

