/*
 * Checks the filter list and the copying of lookups with a small concrete filter, since TFilter
 * itself is abstract. Filters are created with a lookup as owner and nothing else is done to
 * enlist them, so the tests also cover that link between ownership and list.
 */
#include "OrvLookup.h"

#include "ClassRegistry.h"

#include <gtest/gtest.h>

namespace {

// A kind of filter as the lookups dialogs make them: contacts of one city.
class TCityFilter : public TFilter {
public:
    using TFilter::TFilter;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Names TFilter as the parent class, so FilterOp and CustomSortSQL are streamed along with
    // City.
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TCityFilter>(u"TCityFilter", &TFilter::StaticClassInfo())
                                           .Property(u"City", TypeInfoWideString(), &TCityFilter::City,
                                                     &TCityFilter::City)
                                           .Build();
        return Info;
    }
    WideString GetWhereSQL() override { return u"MailingCity = '" + City + u"'"; }
    WideString GetDescription() override { return u"in " + City; }

    WideString City;
};

// The lookup owns the returned filter and frees it, unless a test deletes it first.
TCityFilter* AddCity(TLookup& Lookup, const WideString& Name, const WideString& City, TFilterOp Op)
{
    auto* filter = new TCityFilter(&Lookup);
    filter->SetName(Name);
    filter->City = City;
    filter->FilterOp = Op;
    return filter;
}

TEST(LookupTest, FiltersKeepTheirOrderMoveAndLeaveWhenFreed)
{
    TLookup lookup(nullptr);
    TCityFilter* a = AddCity(lookup, u"A", u"Dublin", foReplace);
    TCityFilter* b = AddCity(lookup, u"B", u"Paris", foAddTo);
    TCityFilter* c = AddCity(lookup, u"C", u"Salem", foTakeAway);
    EXPECT_EQ(lookup.FilterCount(), 3);
    EXPECT_EQ(c->Index(), 2);
    EXPECT_EQ(c->GetParentComponent(), &lookup);
    // Moving the last filter to the front turns A, B, C into C, A, B.
    c->SetIndex(0);
    EXPECT_EQ(lookup.Filters(0), c);
    EXPECT_EQ(lookup.Filters(1), a);
    // Deleting a filter directly must take it out of the list too, which leaves C, B.
    delete a;
    EXPECT_EQ(lookup.FilterCount(), 2);
    EXPECT_EQ(lookup.Filters(1), b);
    lookup.ClearFilters();
    EXPECT_EQ(lookup.FilterCount(), 0);
}

TEST(LookupTest, AssigningCopiesTextsAndEveryFilterThroughComponentText)
{
    RegisterClasses({&TCityFilter::StaticClassInfo()});
    RegisterLookupClasses();
    TLookup source(nullptr);
    source.CustomDescription = u"Dublin or Paris";
    source.DefaultOrderBySQL = u"FileAs";
    AddCity(source, u"First", u"Dublin", foReplace);
    // The apostrophe and the double quotes test the quoting of strings in component text.
    AddCity(source, u"Second", u"O'Hare \"Paris\"", foAddTo)->CustomSortSQL = u"MailingCity";
    TLookup target(nullptr);
    // This filter must be gone after the assignment; otherwise the count would be 3.
    AddCity(target, u"Old", u"Salem", foWithin);
    target.Assign(&source);
    EXPECT_EQ(target.CustomDescription, u"Dublin or Paris");
    EXPECT_EQ(target.DefaultOrderBySQL, u"FileAs");
    ASSERT_EQ(target.FilterCount(), 2);
    // The cast succeeds only if the copy was made as the concrete class.
    auto* second = dynamic_cast<TCityFilter*>(target.Filters(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->City, u"O'Hare \"Paris\"");
    EXPECT_EQ(second->FilterOp, foAddTo);
    EXPECT_EQ(second->CustomSortSQL, u"MailingCity");
    // The copy must belong to the target, not to the lookup it was copied from.
    EXPECT_EQ(second->Lookup(), &target);
    EXPECT_EQ(target.Filters(0)->Name(), u"First");
    EXPECT_EQ(FindClass(u"TLookup").Name(), u"TLookup");
}

} // namespace
