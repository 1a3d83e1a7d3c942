// The gift chart of the contacts window's Zel page: the gift sums of the
// shown contact, or of the whole current group, in NumberBlocks consecutive
// calendar blocks of BlockSize months ending with the current month, as red
// bars, with the running average as a green line.
//
// Invariants:
//  - Series 0 is the bar series, series 1 the line series.
//  - Bar k and line point k belong to block k, counted from the oldest; the
//    line at bar k is the average of bars 0..k.
//  - Moving to another contact rebuilds only a chart of one contact; a new
//    group rebuilds only a chart of the group.
#pragma once

#include "OrvThemedChart.h"

class TOrvCoreGiftTable;
class TOrvFilteredContactLink;
class TOrvFilteredContactTable;
class TOrvTableLink;

class TOrvContactGiftChart : public TOrvCustomThemedChart {
public:
    explicit TOrvContactGiftChart(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvFilteredContactTable* ContactTable() const;
    void SetContactTable(TOrvFilteredContactTable* Value);
    TOrvCoreGiftTable* GiftTable() const;
    void SetGiftTable(TOrvCoreGiftTable* Value);

    bool GroupMode() const { return FGroupMode; }
    void SetGroupMode(bool Value);
    int NumberBlocks() const { return FNumberBlocks; }
    void SetNumberBlocks(int Value);
    int BlockSize() const { return FBlockSize; }
    void SetBlockSize(int Value);

    TChartSeries* BarSeries() const { return Series(0); }
    TChartSeries* LineSeries() const { return Series(1); }

    void RebuildChart();

protected:
    void HandleThemeChange() override;
    void Loaded() override;

private:
    void EnsureSeries();

    TOrvFilteredContactLink* FContactLink; // owned by the chart
    TOrvTableLink* FGiftLink;              // owned by the chart
    bool FGroupMode = false;
    int FNumberBlocks = 13;
    int FBlockSize = 1;
};

void RegisterOrvContactGiftChartClasses();
