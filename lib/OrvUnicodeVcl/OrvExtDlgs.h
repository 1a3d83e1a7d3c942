// The picture open dialog: the file open dialog with a preview of the
// picture the user points at, in every format the class library reads.
//
// The preview's state (its caption, the note over the picture area, whether
// the preview button works, the picture) is kept here, so that what the
// dialog shows follows from the file alone.
#pragma once

#include "OrvDialogs.h"

class TOrvImage;
class TBitmap;

class TOrvOpenPictureDialog : public TOrvOpenDialog {
public:
    explicit TOrvOpenPictureDialog(TComponent* AOwner);
    ~TOrvOpenPictureDialog() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Stored only when it is not the filter of all readable formats.
    bool IsFilterStored() const;

    // Points the preview at FileName: a picture that loads shows with its
    // size in the caption (" (%dx%d)"); a missing or unreadable file shows
    // "Picture:" and "(None)".
    void DoSelectionChange(const WideString& FileName);
    // The preview's caption, the note over the picture area, and whether the
    // preview button works.
    const WideString& PictureLabel() const { return FPictureLabel; }
    const WideString& PaintPanelCaption() const { return FPaintPanelCaption; }
    bool PreviewEnabled() const { return FPreviewEnabled; }
    TOrvImage* PaintBox() const { return FPaintBox; }
    // The preview button's glyph, the class library's "PREVIEWGLYPH".
    TBitmap* PreviewGlyph() const { return FPreviewGlyph.get(); }
    // Shows the picture alone in a window of its own, as large as the
    // monitor allows.
    virtual void PreviewClick(TObject* Sender);

protected:
    void PrepareRequest(TPromptRequest& Request) override;

private:
    // Forgets the last file: the preview starts empty.
    void ResetPreview();
    // The picture as the dialog draws it; nullptr when there is none.
    TBitmap* DrawnPicture();

    TOrvImage* FPaintBox;
    std::unique_ptr<TBitmap> FPreviewGlyph;
    std::unique_ptr<TBitmap> FDrawn;
    WideString FLastFile;
    WideString FPictureLabel;
    WideString FPaintPanelCaption;
    bool FPreviewEnabled = false;
};

void RegisterOrvExtDialogClasses();
