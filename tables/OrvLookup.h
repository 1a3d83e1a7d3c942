// A saved lookup: filters, each a condition on the contacts with the way it
// combines with the group before it, kept as the lookup's children in order.
// Filters stream with their lookup, so a lookup is stored and copied as
// component text.
#pragma once

#include "OrvFilteredContactTable.h"

#include <functional>
#include <vector>

class TLookup;
class TOrvLinkedAdoConnection;
class TOrvTable;

const TTypeInfo& TypeInfoFilterOp();
// Lets forms that hold a lookup be read; the program calls it once at start.
void RegisterLookupClasses();

using TNewGroupEvent = std::function<void(TObject* Sender, const std::vector<Integer>& NewIDs)>;
using TGetNewIDsEvent = std::function<void(TObject* Sender, std::vector<Integer>& NewIDs, bool& Handled)>;

class TFilter : public TComponent {
public:
    explicit TFilter(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TFilterOp FilterOp = foReplace;
    WideString CustomSortSQL;

    // What each kind of filter selects, as a condition on table Contact, and
    // the text that names it to the user.
    virtual WideString GetWhereSQL() = 0;
    virtual WideString GetDescription() = 0;
    virtual WideString GetDefaultSortSQL() { return {}; }

    // The owning lookup (nullptr for none).
    TLookup* Lookup() const;
    // The place in the lookup's list; -1 without a lookup.
    int Index() const;
    void SetIndex(int Value);

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
};

class TLookup : public TComponent {
public:
    explicit TLookup(TComponent* AOwner);
    ~TLookup() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString CustomDescription;
    WideString DefaultOrderBySQL;
    TOrvTable* Contact = nullptr;
    TOrvLinkedAdoConnection* Connection = nullptr;
    TNewGroupEvent OnChanged;
    TGetNewIDsEvent OnHelpGetNewIDs;

    int FilterCount() const { return static_cast<int>(FFilters.size()); }
    TFilter* Filters(int Index) const { return FFilters.at(static_cast<std::size_t>(Index)); }
    void ClearFilters();
    // Copies the texts and, through component text, every filter.
    void Assign(TPersistent* Source) override;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TFilter;
    std::vector<TFilter*> FFilters;
};
