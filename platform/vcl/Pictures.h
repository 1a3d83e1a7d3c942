// Pictures: a picture holds one graphic, whose kind it picks from the
// extension of the file it loads. The graphic kinds are the ones the suite
// reads from files: JPEG (contact photos, organisation logos).
//
// Invariants:
//  - A load that fails (file missing, unknown extension, damaged image)
//    raises and leaves the picture or graphic as it was.
//  - An empty picture or graphic measures 0 x 0.
#pragma once

#include "Graphics.h"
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

private:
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
    // ".jpg" and ".jpeg" (any case) load a TJPEGImage; another extension
    // raises EInvalidGraphic "Unknown picture file extension (.%s)".
    void LoadFromFile(const WideString& FileName);

private:
    std::unique_ptr<TGraphic> FGraphic;
};
