// The data-aware picture control: shows the picture held in a binary field of
// the current row, decoded by the format (a file extension) named in a second
// field of the same row, optionally scaled into its frame with its aspect
// ratio kept. It shows the contact pictures on the contacts window.
//
// Invariants:
//  - The format field always names the kind of the bytes in the picture
//    field: a picture written back (after a paste) is stored as PNG with
//    the format "png"; a cut picture leaves no bytes to describe.
//  - A picture whose bytes cannot be decoded is reported once, when it is
//    first loaded by any picture control; loading the same bytes again (the
//    row shown anew, a second control on the row) and painting draw a
//    placeholder and report nothing.
#pragma once

#include "DBCtrls.h"
#include "Pictures.h"

// Where a picture of PictureWidth x PictureHeight lands when it is fitted
// into a client area of ClientWidth x ClientHeight with a margin of Border
// pixels on each side, its aspect ratio kept and the result centred.
TRect FitPictureToFrame(int ClientWidth, int ClientHeight, int Border, int PictureWidth, int PictureHeight);

// The picture class for a format text (a file extension, any case); nullptr
// for a format no decoder here reads.
std::unique_ptr<TGraphic> NewGraphicForFormat(const WideString& Format);

class TDBJPEGImage : public TDBControl<TCustomControl> {
public:
    explicit TDBJPEGImage(TComponent* AOwner);
    ~TDBJPEGImage() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& FormatField() const { return FFormatField; }
    void SetFormatField(const WideString& Value) { FFormatField = Value; }
    const WideString& CaptionField() const { return FCaptionField; }
    void SetCaptionField(const WideString& Value) { FCaptionField = Value; }
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    // A plain one-pixel border inside the control's rectangle.
    bool BorderSingle() const { return FBorderSingle; }
    void SetBorderSingle(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // Wins over Stretch.
    bool FitToFrame() const { return FFitToFrame; }
    void SetFitToFrame(bool Value);
    int FitToFrameBorderSize() const { return FFitToFrameBorderSize; }
    void SetFitToFrameBorderSize(int Value);

    TPicture* Picture() { return &FPicture; }
    bool PictureLoaded() const { return FPictureLoaded; }
    // Set while the row's bytes could not be decoded.
    bool PictureBroken() const { return FBroken; }
    // "(Format - N Kb) Caption" of the loaded row.
    const WideString& PictureHint() const { return FPictureHint; }

    // Loads the current row's picture when it is not loaded yet.
    void LoadPicture();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // Paints the control into Canvas as it shows now.
    void PaintTo(TCanvas* Target);
    // Paints into Rect of Target what the control would show for the data
    // set's active record, as a strip of panels draws its other rows: the
    // row's picture decoded for this painting only, a placeholder (told to
    // nobody) for bytes it cannot read.
    void PaintCopy(TCanvas* Target, const TRect& Rect);

protected:
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage& Message) override;

private:
    void PictureChanged(TObject* Sender);
    // The active record's picture: its graphic (nullptr for none), its hint,
    // and the decoder's complaint (empty when it read the bytes).
    struct TRowPicture {
        std::unique_ptr<TGraphic> Graphic;
        WideString Hint;
        WideString Failure;
        std::size_t FailedBytes = 0;
    };
    TRowPicture ReadRowPicture() const;
    void PaintFrame(TCanvas* Target, const TRect& Whole, const TGraphic* Graphic, bool Broken, bool Loaded,
                    bool Focused);
    void DrawPicture(TCanvas* Target, const TRect& Area, const TGraphic* Graphic);
    void DrawPlaceholder(TCanvas* Target, const TRect& Area);
    void DrawCentredText(TCanvas* Target, const TRect& Area, const WideString& Text);
    TField* CompanionField(const WideString& Name) const;

    TPicture FPicture;
    WideString FFormatField = u"Format";
    WideString FCaptionField = u"Caption";
    WideString FPictureHint;
    int FFitToFrameBorderSize = 0;
    bool FAutoDisplay = true;
    bool FBorderSingle = true;
    bool FCenter = true;
    bool FStretch = false;
    bool FFitToFrame = false;
    bool FPictureLoaded = false;
    bool FBroken = false;
    // Set while the control itself replaces the picture from the row.
    bool FLoading = false;
};

void RegisterDBJPEGImageClass();
