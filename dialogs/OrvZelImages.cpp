/*
 * Fills an image list with the program's pictures, read from bitmap resources compiled into the
 * executable. Loaded calls Fill after the base class has finished loading, so the size given in
 * the form is already known; Fill then derives a resource name from each entry of Names and stores
 * the scaled drawing under the entry's own spelling.
 */
#include "OrvZelImages.h"

#include "ClassRegistry.h"
#include "Resources.h"

#include <array>

namespace {
constexpr std::array<WideStringView, 17> Names = {
    u"Open",        u"Save",  u"Contacts", u"Tasks", u"Schedule", u"Analysis",      u"Word",      u"Access", u"Outlook",
    u"GiftInput",   u"ContactList", u"First",    u"Prior", u"Next",     u"Last", u"CancelChanges", u"CallCenter"};

// The drawings are compiled in as "PICTURE24_<NAME>" and, for the large
// buttons, "PICTURE48_<NAME>" (dialogs/CMakeLists.txt).
WideString ResourceName(int Size, WideStringView Name)
{
    WideString Result = Size == 48 ? u"PICTURE48_" : u"PICTURE24_";
    // Only a to z are raised: "GiftInput" at 24 becomes PICTURE24_GIFTINPUT.
    for (WideChar C : Name)
        Result += (C >= u'a' && C <= u'z') ? static_cast<WideChar>(C - u'a' + u'A') : C;
    return Result;
}

bool HasBitmapResource(const WideString& Name)
{
    return FindResourceW(HInstance, TResourceId(Name), TResourceId(RT_BITMAP)) != nullptr;
}
} // namespace

const TClassInfo& TOrvZelImageList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelImageList>(u"TOrvZelImageList", &TImageList::StaticClassInfo()).Build();
    return Info;
}

std::span<const WideStringView> TOrvZelImageList::PictureNames()
{
    return Names;
}

void TOrvZelImageList::Loaded()
{
    TImageList::Loaded();
    Fill();
}

void TOrvZelImageList::Fill()
{
    Clear();
    for (WideStringView Name : Names) {
        WideString Resource = ResourceName(24, Name);
        // At height 32 "Open" takes PICTURE48_OPEN if the program holds one and otherwise keeps
        // PICTURE24_OPEN.
        if (Height() > 24 && HasBitmapResource(ResourceName(48, Name)))
            Resource = ResourceName(48, Name);
        TBitmap Drawing;
        Drawing.LoadFromResourceName(HInstance, Resource);
        AddScaled(&Drawing, WideString(Name));
    }
}

void RegisterOrvZelImageListClass()
{
    RegisterClass(TOrvZelImageList::StaticClassInfo());
}
