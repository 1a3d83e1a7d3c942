/*
 * Keeps equally sized bitmaps and a parallel list of names, and draws the bitmaps through the
 * widget set. Adding paints the source into fresh transparent bitmaps, so the list holds pictures
 * of its own and not the caller's object. FImages and FNames grow, shrink and empty together,
 * because a name is tied to its image by nothing but the shared index. Methods that alter the
 * contents end in Change, so an OnChange handler finds both vectors in step.
 */
#include "ImgList.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "Identifiers.h"
#include "IntegerText.h"

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() = default;

const TClassInfo& TCustomImageList::StaticClassInfo()
{
    // The defaults repeat the initial FWidth and FHeight of the class and have to change with
    // them.
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomImageList>(u"TCustomImageList", &TComponent::StaticClassInfo())
            .Property(u"Height", TypeInfoInteger(), &TCustomImageList::Height, &TCustomImageList::SetHeight)
            .Default(16)
            .Property(u"Width", TypeInfoInteger(), &TCustomImageList::Width, &TCustomImageList::SetWidth)
            .Default(16)
            .Event(u"OnChange", &TCustomImageList::OnChange)
            .Build();
    return Info;
}

void TCustomImageList::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomImageList::SetWidth(int Value)
{
    // Zero must not get in: AddMasked takes the remainder by FWidth and steps its loop by it.
    if (Value > 0 && Value != FWidth) {
        // Set before Clear, whose OnChange handler then already sees the new width.
        FWidth = Value;
        Clear();
    }
}

void TCustomImageList::SetHeight(int Value)
{
    if (Value > 0 && Value != FHeight) {
        FHeight = Value;
        Clear();
    }
}

int TCustomImageList::Add(TBitmap* Image)
{
    return AddMasked(Image, clNone);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    // In a 16 x 16 list a 48 x 16 strip passes and gives three images, while 40 x 16 fails because
    // 40 % 16 is 8. The test for a width below FWidth also catches width 0, which the remainder
    // alone would let through.
    if (Image == nullptr || Image->Height() != FHeight || Image->Width() < FWidth || Image->Width() % FWidth != 0)
        throw EInvalidOperation(u"Invalid image size");
    // The parts are copied from the bitmap's handle, so drawing done through the canvas is flushed
    // to it first.
    Image->FlushCanvas();
    const int First = Count();
    TWidgetSet& WS = WidgetSet();
    for (int X = 0; X < Image->Width(); X += FWidth) {
        // One transparent image of the list's size, the part drawn into it.
        auto Part = std::make_unique<TBitmap>(FWidth, FHeight);
        WS.MakeColorTransparent(Part->Handle(), Part->Pixel(0, 0));
        HDC DC = WS.CreateBitmapDC(Part->Handle());
        WS.DrawBitmap(DC, Rect(0, 0, FWidth, FHeight), Image->Handle(), Bounds(X, 0, FWidth, FHeight), false);
        WS.DeleteDC(DC);
        // clNone, which Add passes, stands for no mask colour.
        if (MaskColor != clNone)
            WS.MakeColorTransparent(Part->Handle(), MaskColor);
        FImages.push_back(std::move(Part));
        // An empty name keeps FNames as long as FImages.
        FNames.emplace_back();
    }
    // Raised once for the whole strip, not for each part.
    Change();
    return First;
}

int TCustomImageList::AddScaled(TBitmap* Image, const WideString& Name)
{
    if (Image == nullptr || Image->Empty())
        throw EInvalidOperation(u"Invalid image size");
    Image->FlushCanvas();
    TWidgetSet& WS = WidgetSet();
    auto Part = std::make_unique<TBitmap>(FWidth, FHeight);
    WS.MakeColorTransparent(Part->Handle(), Part->Pixel(0, 0));
    HDC DC = WS.CreateBitmapDC(Part->Handle());
    // The whole source is fitted to the list's size: 48 x 48 shrinks to 16 x 16, and a picture of
    // another shape is stretched, not cropped.
    WS.DrawBitmap(DC, Rect(0, 0, FWidth, FHeight), Image->Handle(), Rect(0, 0, Image->Width(), Image->Height()),
                  false);
    WS.DeleteDC(DC);
    FImages.push_back(std::move(Part));
    FNames.push_back(Name);
    Change();
    return Count() - 1;
}

int TCustomImageList::IndexOfName(const WideString& Name) const
{
    // Unnamed images store an empty name, which an empty search would otherwise match.
    if (Name.empty())
        return -1;
    // With duplicate names the lowest index wins.
    for (std::size_t I = 0; I < FNames.size(); ++I)
        if (SameName(FNames[I], Name))
            return static_cast<int>(I);
    return -1;
}

WideString TCustomImageList::ImageName(int Index) const
{
    CheckIndex(Index);
    return FNames[static_cast<std::size_t>(Index)];
}

void TCustomImageList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EInvalidOperation(u"Image list index (" + IntToStr(Index) + u") out of bounds");
}

void TCustomImageList::Replace(int Index, TBitmap* Image)
{
    CheckIndex(Index);
    if (Image == nullptr || Image->Width() != FWidth || Image->Height() != FHeight)
        throw EInvalidOperation(u"Invalid image size");
    // The bitmap object in the list stays and takes the new contents; the image keeps its name.
    FImages[static_cast<std::size_t>(Index)]->Assign(Image);
    Change();
}

void TCustomImageList::Delete(int Index)
{
    CheckIndex(Index);
    // Later images and names both move down by one index.
    FImages.erase(FImages.begin() + Index);
    FNames.erase(FNames.begin() + Index);
    Change();
}

void TCustomImageList::Clear()
{
    FImages.clear();
    FNames.clear();
    Change();
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) const
{
    CheckIndex(Index);
    Image->Assign(FImages[static_cast<std::size_t>(Index)].get());
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const
{
    if (Index < 0 || Index >= Count())
        return;
    const TBitmap& Image = *FImages[static_cast<std::size_t>(Index)];
    Canvas->RequiredState();
    WidgetSet().DrawBitmap(Canvas->Handle(), Bounds(X, Y, FWidth, FHeight), Image.Handle(),
                           Rect(0, 0, FWidth, FHeight), !Enabled);
}

const TClassInfo& TImageList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TImageList>(u"TImageList", &TCustomImageList::StaticClassInfo()).Build();
    return Info;
}

void RegisterImageListClasses()
{
    RegisterClasses({&TImageList::StaticClassInfo()});
}
