/*
 * Draws gift sums as bars and their running average as a line, for one contact or for the whole
 * group. Events of the contact and gift links and changed properties lead to RebuildChart, which
 * clears both series, has CalcChartData fill sums, averages and labels, and adds the points anew.
 * FGroupMode decides which contact events count and which arguments the calculation gets.
 */
#include "OrvContactGiftChart.h"

#include "ClassRegistry.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftCalc.h"
#include "OrvGiftTable.h"
#include "OrvSysUtils.h"

namespace {
constexpr TColor clCream = 0xF0FBFF;
}

TOrvContactGiftChart::TOrvContactGiftChart(TComponent* AOwner) : TOrvCustomThemedChart(AOwner)
{
    FContactLink = new TOrvFilteredContactLink(this);
    FContactLink->OnActiveChange = [this](TObject*) { RebuildChart(); };
    FContactLink->OnScroll = [this](TObject*) {
        if (!FGroupMode)
            RebuildChart();
    };
    FContactLink->OnGroupChange = [this](TObject*) {
        if (FGroupMode)
            RebuildChart();
    };
    FGiftLink = new TOrvTableLink(this);
    FGiftLink->OnDataChange = [this](TObject*) { RebuildChart(); };

    TitleVisible = false;
    LegendVisible = false;
    SetColor(clBtnFace);
    // BarSeries and LineSeries fetch their series by index, so both have to exist from
    // construction on.
    EnsureSeries();
}

const TClassInfo& TOrvContactGiftChart::StaticClassInfo()
{
    // The defaults repeat the initial values of the fields in the header; the two have to change
    // together.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactGiftChart>(u"TOrvContactGiftChart", &TOrvCustomThemedChart::StaticClassInfo())
            .Property(u"GroupMode", TypeInfoBoolean(), &TOrvContactGiftChart::GroupMode,
                      &TOrvContactGiftChart::SetGroupMode)
            .Default(false)
            .Property(u"NumberBlocks", TypeInfoInteger(), &TOrvContactGiftChart::NumberBlocks,
                      &TOrvContactGiftChart::SetNumberBlocks)
            .Default(13)
            .Property(u"BlockSize", TypeInfoInteger(), &TOrvContactGiftChart::BlockSize,
                      &TOrvContactGiftChart::SetBlockSize)
            .Default(1)
            .Build();
    return Info;
}

TOrvFilteredContactTable* TOrvContactGiftChart::ContactTable() const
{
    // The cast holds because SetContactTable, the one place here that sets the link's table,
    // accepts this type only.
    return static_cast<TOrvFilteredContactTable*>(FContactLink->OrvTable());
}

void TOrvContactGiftChart::SetContactTable(TOrvFilteredContactTable* Value) { FContactLink->SetOrvTable(Value); }

TOrvCoreGiftTable* TOrvContactGiftChart::GiftTable() const
{
    return static_cast<TOrvCoreGiftTable*>(FGiftLink->OrvTable());
}

void TOrvContactGiftChart::SetGiftTable(TOrvCoreGiftTable* Value) { FGiftLink->SetOrvTable(Value); }

void TOrvContactGiftChart::SetGroupMode(bool Value)
{
    // Setting the same value again skips the rebuild and its calculation.
    if (Value == FGroupMode)
        return;
    FGroupMode = Value;
    RebuildChart();
}

void TOrvContactGiftChart::SetNumberBlocks(int Value)
{
    if (Value == FNumberBlocks)
        return;
    FNumberBlocks = Value;
    RebuildChart();
}

void TOrvContactGiftChart::SetBlockSize(int Value)
{
    if (Value == FBlockSize)
        return;
    FBlockSize = Value;
    RebuildChart();
}

void TOrvContactGiftChart::Loaded()
{
    // The base class goes first, since RebuildChart does nothing while csLoading is set. Setters
    // called during loading therefore draw nothing, and this one rebuild works with the final
    // values.
    TOrvCustomThemedChart::Loaded();
    RebuildChart();
}

// The desktop's styles are always on: the chart lies flat on the page's
// background, and the marks of the bars stand in a frame.
void TOrvContactGiftChart::HandleThemeChange()
{
    EnsureSeries();
    SetColor(clCream);
    BarSeries()->MarksFrame = true;
}

void TOrvContactGiftChart::EnsureSeries()
{
    // An incomplete set is thrown away and built afresh, because the order of the two AddSeries
    // calls is what makes the bars series 0 and the line series 1.
    if (SeriesCount() >= 2)
        return;
    RemoveAllSeries();
    TChartSeries* Bars = AddSeries(TChartSeriesKind::Bar);
    Bars->ColorEachPoint = true;
    Bars->SeriesColor = clRed;
    Bars->Marks = TChartMarks::Value;
    Bars->MarksArrowLength = 20;
    TChartSeries* Line = AddSeries(TChartSeriesKind::Line);
    Line->SeriesColor = clGreen;
}

void TOrvContactGiftChart::RebuildChart()
{
    if ((ComponentState() & csLoading) != 0)
        return;
    EnsureSeries();
    BarSeries()->Clear();
    LineSeries()->Clear();
    TOrvFilteredContactTable* Contacts = ContactTable();
    // In group mode an empty contact table still gets through: the group's SQL picks the gifts
    // there, not the current record.
    if (Contacts != nullptr && Contacts->Active() && (FGroupMode || !Contacts->IsEmpty())) {
        std::vector<Currency> Averages, Sums;
        std::vector<WideString> Labels;
        if (FGroupMode) {
            CalcChartData(Contacts->GetConnection(), false, nullptr, false, Averages, Sums, Labels, FNumberBlocks,
                          FBlockSize, {}, Contacts->GroupSQL(), 0);
        } else {
            // The gifts are summed from the gift table only where it can be
            // walked in contact and date order; otherwise from the database.
            TOrvCoreGiftTable* Gifts = GiftTable();
            if (Gifts != nullptr && (!Gifts->Active() || !WideSameText(Gifts->IndexName(), WideString(ContactDateIndexName))))
                Gifts = nullptr;
            CalcChartData(Contacts->GetConnection(), true, Gifts, false, Averages, Sums, Labels, FNumberBlocks,
                          FBlockSize, {}, {}, Contacts->GetQID());
        }
        // Sums that are all zero count as no gifts, so no points are added and the grid goes too.
        // One non-zero block is enough for all blocks to be drawn, the zero ones included.
        bool AnyGift = false;
        for (const Currency& Sum : Sums)
            AnyGift = AnyGift || Sum != Currency();
        AxisGridsVisible = AnyGift;
        // The averages are kept newest first.
        for (int k = 0; AnyGift && k < FNumberBlocks; ++k) {
            // Sums and Labels run oldest first, Averages the other way round. With 13 blocks, bar
            // 0 goes with Averages[12] and bar 12 with Averages[0].
            const auto Block = static_cast<std::size_t>(k);
            BarSeries()->Add(Sums[Block].ToDouble(), Labels[Block], clRed);
            LineSeries()->Add(Averages[static_cast<std::size_t>(FNumberBlocks - 1 - k)].ToDouble(), Labels[Block]);
        }
    } else {
        AxisGridsVisible = false;
    }
    Redraw();
}

void RegisterOrvContactGiftChartClasses() { RegisterClasses({&TOrvContactGiftChart::StaticClassInfo()}); }
