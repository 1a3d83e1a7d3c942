/*
 * Holds the lists of translatable property paths and inline frame classes that forms, frames and
 * data modules carry, and publishes both as properties of those classes. Each of the three passes
 * a component's rename on to its path list, so that the paths follow the new name.
 */
#include "OrvVynForms.h"

#include "OrvSysUtils.h"

// Sorted with duplicates ignored: adding an entry that is already there changes nothing, which
// lets VerifyRename re-add paths that have become equal.
TOrvVynStringList::TOrvVynStringList()
{
    SetDuplicates(dupIgnore);
    SetSorted(true);
}

// Renaming Edit1 to Edit2 turns "Edit1.Caption" into "Edit2.Caption"; case is ignored in the
// match. A path without a dot has an empty component part and stays as it is.
void TOrvVynTranslatableProps::VerifyRename(const WideString& OldName, const WideString& NewName)
{
    // An empty old name would match every path without a dot, and an empty new name would leave
    // ".Caption".
    if (OldName.empty() || NewName.empty())
        return;
    // Collected apart because the list is sorted: adding during the walk could shift entries under
    // the index.
    std::vector<WideString> renamed;
    for (int i = 0; i < Count(); ++i) {
        const WideString entry = Strings(i);
        if (Orv_WideUpperCase(GetCompName(entry)) == Orv_WideUpperCase(OldName))
            renamed.push_back(NewName + u"." + GetPropName(entry));
        else
            renamed.push_back(entry);
    }
    BeginUpdate();
    Clear();
    for (const WideString& entry : renamed)
        Add(entry);
    EndUpdate();
}

// Splits at the last dot; without one the result is empty, while GetPropName returns the whole
// path.
WideString GetCompName(const WideString& Path)
{
    const size_t dot = Path.rfind(u'.');
    return dot == WideString::npos ? WideString() : Path.substr(0, dot);
}

WideString GetPropName(const WideString& Path)
{
    const size_t dot = Path.rfind(u'.');
    return dot == WideString::npos ? Path : Path.substr(dot + 1);
}

TOrvVynTranslatableLists::TOrvVynTranslatableLists()
    : FTranslatableProps(std::make_unique<TOrvVynTranslatableProps>()),
      FInlineClasses(std::make_unique<TOrvVynInlineClasses>())
{
}

TOrvVynTranslatableLists::~TOrvVynTranslatableLists() = default;

namespace {

// Copies the strings, and a null Source just empties Target. Source must be another list, as
// Target is cleared first.
void ReplaceContent(TOrvStrings* Target, TOrvStrings* Source)
{
    Target->BeginUpdate();
    Target->Clear();
    if (Source)
        for (int i = 0; i < Source->Count(); ++i)
            Target->Add(Source->Strings(i));
    Target->EndUpdate();
}

// The callers pass a temporary builder, so the returned reference must be used within the same
// expression, as they do with Build().
template <class T> TClassInfoBuilder<T>& PublishLists(TClassInfoBuilder<T>&& Builder)
{
    return Builder
        .Property(u"OrvTranslatableProps", ClassTypeInfo<TPersistent>(), &T::OrvTranslatableProps,
                  &T::SetOrvTranslatableProps)
        .Property(u"OrvInlineClasses", ClassTypeInfo<TPersistent>(), &T::OrvInlineClasses, &T::SetOrvInlineClasses);
}

} // namespace

void TOrvVynTranslatableLists::SetOrvTranslatableProps(TOrvStrings* Value)
{
    ReplaceContent(FTranslatableProps.get(), Value);
}

void TOrvVynTranslatableLists::SetOrvInlineClasses(TOrvStrings* Value)
{
    ReplaceContent(FInlineClasses.get(), Value);
}

const TClassInfo& TOrvVynForm::StaticClassInfo()
{
    static const TClassInfo Info =
        PublishLists(TClassInfoBuilder<TOrvVynForm>(u"TOrvVynForm", &TOrvFormQV::StaticClassInfo())).Build();
    return Info;
}

void TOrvVynForm::ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName)
{
    // The base class goes first: if it raises, the paths keep the old name.
    TOrvFormQV::ValidateRename(AComponent, CurName, NewName);
    OrvTranslatableProps()->VerifyRename(CurName, NewName);
}

const TClassInfo& TOrvVynFrame::StaticClassInfo()
{
    static const TClassInfo Info =
        PublishLists(TClassInfoBuilder<TOrvVynFrame>(u"TOrvVynFrame", &TOrvFrame::StaticClassInfo())).Build();
    return Info;
}

void TOrvVynFrame::ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName)
{
    TOrvFrame::ValidateRename(AComponent, CurName, NewName);
    OrvTranslatableProps()->VerifyRename(CurName, NewName);
}

const TClassInfo& TOrvVynDataModule::StaticClassInfo()
{
    static const TClassInfo Info =
        PublishLists(TClassInfoBuilder<TOrvVynDataModule>(u"TOrvVynDataModule", &TDataModule::StaticClassInfo())).Build();
    return Info;
}

void TOrvVynDataModule::ValidateRename(TComponent* AComponent, const WideString& CurName, const WideString& NewName)
{
    TDataModule::ValidateRename(AComponent, CurName, NewName);
    OrvTranslatableProps()->VerifyRename(CurName, NewName);
}
