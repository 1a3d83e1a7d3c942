/*
 * Checks a requested order of entry bands and moves the controls to match it. Registration records
 * where the first band starts and how far each companion sits from its main control. An
 * arrangement works from these records and not from current positions, so it can be repeated
 * without drift. The bands must be registered before an order is applied, as their number fixes
 * the length the order must have.
 */
#include "OrvKivDataEntryOrder.h"

#include "Controls.h"
#include "Forms.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"

namespace {
ORV_RESOURCESTRING(OrvKivDataEntryOrder, SOrderError, "Error setting data entry order.");
ORV_RESOURCESTRING(OrvKivDataEntryOrder, SMaxTooSmall, "Internal Error: Max value (%d) must be greater than one.");
ORV_RESOURCESTRING(OrvKivDataEntryOrder, SBadLength, "Internal Error: Length(DataEntryOrder) must be %d.");
ORV_RESOURCESTRING(OrvKivDataEntryOrder, SOutOfRange,
                   "Internal Error: DataEntryOrder values must be between 1 and %d.");
ORV_RESOURCESTRING(OrvKivDataEntryOrder, SNotUnique, "Internal Error: DataEntryOrder values must be unique.");
} // namespace

void VerifyDataEntryOrder(const std::vector<int>& Order, int MaxValue)
{
    if (MaxValue < 2)
        throw EOrvInternalError(WideFormat(WideLoadResString(&SMaxTooSmall), {MaxValue}));
    if (static_cast<int>(Order.size()) != MaxValue)
        throw EOrvInternalError(WideFormat(WideLoadResString(&SBadLength), {MaxValue}));
    // Indexed by the value itself, so slot 0 stays unused. With the length already equal to
    // MaxValue, values in range and without repeats must form a permutation.
    std::vector<bool> Seen(static_cast<std::size_t>(MaxValue) + 1, false);
    for (int Value : Order) {
        if (Value < 1 || Value > MaxValue)
            throw EOrvInternalError(WideFormat(WideLoadResString(&SOutOfRange), {MaxValue}));
        if (Seen[static_cast<std::size_t>(Value)])
            throw EOrvInternalError(WideLoadResString(&SNotUnique));
        Seen[static_cast<std::size_t>(Value)] = true;
    }
}

THorzBandDataEntryOrderHelper::THorzBandDataEntryOrderHelper(TComponent* AOwner) : TComponent(AOwner) {}

THorzBandDataEntryOrderHelper::~THorzBandDataEntryOrderHelper() = default;

void THorzBandDataEntryOrderHelper::AddDataEntryControlSet(TWinControl* Main,
                                                           std::initializer_list<TControl*> Companions)
{
    if (FBands.empty()) {
        FStartTop = Main->Top();
        FStartTabOrder = Main->TabOrder();
    }
    TBand Band{Main, {}};
    for (TControl* Companion : Companions)
        Band.Companions.push_back({Companion, Companion->Top() - Main->Top()});
    FBands.push_back(std::move(Band));
}

void THorzBandDataEntryOrderHelper::ArrangeDataEntryControls(const std::vector<int>& Order, int Gap)
{
    try {
        // Checked before anything moves, so a refused order leaves the controls in place. Fewer
        // than two bands are refused too.
        VerifyDataEntryOrder(Order, BandCount());
        int Y = FStartTop;
        int Tab = FStartTabOrder;
        for (int Number : Order) {
            const TBand& Band = FBands.at(static_cast<std::size_t>(Number - 1));
            Band.Main->SetTop(Y);
            Band.Main->SetTabOrder(Tab++);
            for (const TCompanion& Companion : Band.Companions) {
                Companion.Control->SetTop(Y + Companion.Offset);
                // Only windowed companions use up a tab order; a label is moved but takes no
                // number.
                if (auto* Windowed = dynamic_cast<TWinControl*>(Companion.Control))
                    Windowed->SetTabOrder(Tab++);
            }
            // With a start of 10, a height of 21 and a gap of 3, the next band begins at 34.
            Y += Band.Main->Height() + Gap;
        }
    } catch (Exception& E) {
        E.SetMessage(WideLoadResString(&SOrderError) + u"\r\n\r\n" + E.Message());
        Application()->HandleException(this);
    }
}
