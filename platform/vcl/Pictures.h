// Pictures: a picture holds one graphic, whose kind it picks from the
// extension of the file it loads. The graphic kinds are the ones the suite
// reads from files: JPEG (contact photos, organisation logos) and the
// bitmap formats PNG, BMP and GIF (glyphs, pictures chosen in the picture
// dialog).
//
// Invariants:
//  - A load that fails (file missing, unknown extension, damaged image)
//    raises and leaves the picture or graphic as it was.
//  - An empty picture or graphic measures 0 x 0.
#pragma once

#include "Graphics.h"
#include "NotifyEvent.h"
#include "Persistent.h"

#include <memory>
#include <vector>

class TStream;

class TGraphic : public TPersistent {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Reads the image from Stream's position to its end; raises
    // EInvalidGraphic when the data is not an image of this kind.
    virtual void LoadFromStream(TStream& Stream) = 0;
    // Raises EFOpenError "Cannot open file %s" when the file cannot be read.
    void LoadFromFile(const WideString& FileName);
    // Draws the image into Rect, scaled to it.
    virtual void Draw(TCanvas* Canvas, const TRect& Rect) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

// A PNG, BMP or GIF image, decoded by the widget set.
class TBitmapImage : public TGraphic {
public:
    int Width() const override { return FBitmap.Width(); }
    int Height() const override { return FBitmap.Height(); }
    // Raises EInvalidGraphic when the data is no image of these kinds.
    void LoadFromStream(TStream& Stream) override;
    void Draw(TCanvas* Canvas, const TRect& Rect) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    TBitmap& Bitmap() { return FBitmap; }

private:
    TBitmap FBitmap;
};

// A JPEG image, decoded when it is loaded.
class TJPEGImage : public TGraphic {
public:
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // Raises EInvalidGraphic with the decoder's reason.
    void LoadFromStream(TStream& Stream) override;
    // The colour at (X, Y); X and Y must lie inside the image.
    TColor Pixel(int X, int Y) const;
    void Draw(TCanvas* Canvas, const TRect& Rect) const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    // The decoded image as the widget set draws it, made at the first Draw.
    mutable std::shared_ptr<TBitmap> FDrawn;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<Byte> FPixels; // red, green, blue per pixel; rows top to bottom
};

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;

    // nullptr while the picture is empty.
    TGraphic* Graphic() const { return FGraphic.get(); }
    int Width() const;
    int Height() const;
    // ".jpg" and ".jpeg" (any case) load a TJPEGImage, ".png", ".bmp" and
    // ".gif" a TBitmapImage; another extension raises EInvalidGraphic
    // "Unknown picture file extension (.%s)".
    virtual void LoadFromFile(const WideString& FileName);
    // Takes over Value (nullptr empties the picture).
    void SetGraphic(std::unique_ptr<TGraphic> Value);
    // A copy of another picture's graphic.
    void Assign(TPersistent* Source) override;
    // The file-dialog filter of every format LoadFromFile reads.
    static WideString GraphicFilter();

    // After every change of the graphic.
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TGraphic> FGraphic;
};
