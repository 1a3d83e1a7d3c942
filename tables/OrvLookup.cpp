/*
 * Keeps a lookup's filters in an ordered list that follows component ownership. Creating a filter
 * with a lookup as owner appends it, and destroying it sends the notification that takes it out,
 * so no other code adds or removes entries. Streaming hands the filters out in list order, and
 * Assign relies on all of this to rebuild them in another lookup.
 */
#include "OrvLookup.h"

#include "ClassRegistry.h"
#include "FormText.h"
#include "OrvADOConnection.h"
#include "OrvTable.h"
#include "Reader.h"
#include "Streams.h"
#include "Writer.h"

#include <algorithm>

const TTypeInfo& TypeInfoFilterOp()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TFilterOp", {u"foReplace", u"foWithin", u"foAddTo", u"foTakeAway"});
    return Info;
}

// TFilter has pure virtual methods and cannot be created itself, so its concrete kinds need
// registering separately.
void RegisterLookupClasses() { RegisterClass(TLookup::StaticClassInfo()); }

// ---- TFilter ----

TFilter::TFilter(TComponent* AOwner) : TComponent(AOwner)
{
    // The owner's insert notification comes while this is still being built,
    // so the filter joins its lookup here.
    if (auto* lookup = dynamic_cast<TLookup*>(AOwner))
        lookup->FFilters.push_back(this);
}

// The declared default equals the member's initial value, so a filter streamed without FilterOp
// still reads back as foReplace.
const TClassInfo& TFilter::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TFilter>(u"TFilter", &TComponent::StaticClassInfo())
            .Property(u"FilterOp", TypeInfoFilterOp(), &TFilter::FilterOp, &TFilter::FilterOp)
            .Default(foReplace)
            .Property(u"CustomSortSQL", TypeInfoWideString(), &TFilter::CustomSortSQL, &TFilter::CustomSortSQL)
            .Build();
    return Info;
}

// Gives nullptr both without an owner and with an owner that is no lookup.
TLookup* TFilter::Lookup() const { return dynamic_cast<TLookup*>(Owner()); }

TComponent* TFilter::GetParentComponent() const { return Lookup(); }

int TFilter::Index() const
{
    const TLookup* lookup = Lookup();
    if (!lookup)
        return -1;
    const auto found = std::find(lookup->FFilters.begin(), lookup->FFilters.end(), this);
    return found == lookup->FFilters.end() ? -1 : static_cast<int>(found - lookup->FFilters.begin());
}

void TFilter::SetIndex(int Value)
{
    TLookup* lookup = Lookup();
    const int current = Index();
    if (!lookup || current < 0)
        return;
    auto& filters = lookup->FFilters;
    // Value is the place after the move. With three filters, 10 becomes 2, and once the erase has
    // left two, inserting at 2 appends.
    const int target = std::clamp(Value, 0, static_cast<int>(filters.size()) - 1);
    filters.erase(filters.begin() + current);
    filters.insert(filters.begin() + target, this);
}

// ---- TLookup ----

TLookup::TLookup(TComponent* AOwner) : TComponent(AOwner) {}

// The filters must go while FFilters and this class's Notification still exist; the base
// destructor would come too late.
TLookup::~TLookup() { ClearFilters(); }

const TClassInfo& TLookup::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TLookup>(u"TLookup", &TComponent::StaticClassInfo())
            .Property(u"CustomDescription", TypeInfoWideString(), &TLookup::CustomDescription,
                      &TLookup::CustomDescription)
            .Property(u"DefaultOrderBySQL", TypeInfoWideString(), &TLookup::DefaultOrderBySQL,
                      &TLookup::DefaultOrderBySQL)
            .Build();
    return Info;
}

void TLookup::ClearFilters()
{
    // Deleting a filter shortens the list through Notification, which is what ends this loop.
    while (!FFilters.empty())
        delete FFilters.back();
}

void TLookup::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Compares addresses only, because the TFilter part of a component being destroyed may already
    // be gone.
    if (Operation == opRemove)
        FFilters.erase(std::remove_if(FFilters.begin(), FFilters.end(),
                                      [&](TFilter* Filter) { return static_cast<TComponent*>(Filter) == AComponent; }),
                       FFilters.end());
}

void TLookup::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/)
{
    for (TFilter* filter : FFilters)
        Proc(filter);
}

void TLookup::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TLookup*>(Source);
    // A null Source also ends up in the base method.
    if (!source) {
        TComponent::Assign(Source);
        return;
    }
    // Contact, Connection and the event handlers are not copied; the target keeps its own.
    CustomDescription = source->CustomDescription;
    DefaultOrderBySQL = source->DefaultOrderBySQL;
    ClearFilters();
    for (TFilter* filter : source->FFilters) {
        TMemoryStream binary;
        {
            // The inner block destroys the writer before the stream is read, so nothing stays
            // behind in its buffer.
            TWriter writer(&binary);
            writer.WriteRootComponent(filter);
        }
        binary.SetPosition(0);
        TMemoryStream text;
        ObjectBinaryToText(&binary, &text);
        text.SetPosition(0);
        TMemoryStream back;
        ObjectTextToBinary(&text, &back);
        back.SetPosition(0);
        // Creating the copy with this lookup as owner already appends it, so the source's order is
        // kept without a further insert.
        TComponent* copy = filter->ClassInfo().CreateComponent(this);
        TReader reader(&back);
        reader.ReadRootComponent(copy);
    }
}
