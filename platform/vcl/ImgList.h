// Image lists: images of one size (Width x Height, 16 x 16 unless set), kept
// by index, that tool bars, list views, tree views, menus and glyph buttons
// draw from.
//
// Invariant: every image held is exactly Width x Height; changing the size
// empties the list. Each image may carry a name, so that a control can ask
// for a picture by what it shows rather than by its place in the list.
#pragma once

#include "Components.h"
#include "Graphics.h"

#include <memory>
#include <vector>

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds the images of Image, a strip of one or more images side by side
    // (its width a multiple of Width); answers the index of the first.
    // Raises EInvalidOperation "Invalid image size" for another size.
    int Add(TBitmap* Image);
    // As Add, with every pixel of MaskColor transparent.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // Adds Image, of any size, drawn to the list's size (smoothly scaled,
    // transparency kept), under Name; answers its index.
    int AddScaled(TBitmap* Image, const WideString& Name);
    // The index of the image named Name (case-insensitive); -1 when none is.
    int IndexOfName(const WideString& Name) const;
    // The name of image Index; empty for an image added without one.
    WideString ImageName(int Index) const;
    void Replace(int Index, TBitmap* Image);
    void Delete(int Index);
    void Clear();
    // Copies image Index into Image (sized to it).
    void GetBitmap(int Index, TBitmap* Image) const;
    // Draws image Index at (X, Y); a disabled image in grey. An index
    // outside the list draws nothing.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true) const;

    TNotifyEvent OnChange;

private:
    void CheckIndex(int Index) const;
    void Change();

    int FWidth = 16;
    int FHeight = 16;
    std::vector<std::unique_ptr<TBitmap>> FImages;
    std::vector<WideString> FNames; // parallel to FImages
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterImageListClasses();
