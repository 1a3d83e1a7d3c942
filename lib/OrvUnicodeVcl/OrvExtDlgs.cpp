/*
 * Extends the open dialog with a picture preview and a larger preview window. Preparing a request
 * hands the prompt two callbacks: one loads the selected file and returns label, image and note,
 * the other opens the larger window. Both work from the picture held by one image control, which
 * serves as storage for the loaded file. A bitmap drawn from that picture is cached and dropped
 * whenever the selection changes.
 */
#include "OrvExtDlgs.h"

#include "ClassRegistry.h"
#include "OrvExtCtrls.h"
#include "OrvForms.h"
#include "OrvSysUtils.h"
#include "OrvWideFormat.h"
#include "Resources.h"
#include "WinUser.h"

#include <algorithm>

TOrvOpenPictureDialog::TOrvOpenPictureDialog(TComponent* AOwner)
    : TOrvOpenDialog(AOwner), FPaintBox(new TOrvImage(this)), FPreviewGlyph(std::make_unique<TBitmap>())
{
    FPreviewGlyph->LoadFromResourceName(HInstance, u"PREVIEWGLYPH");
    FPaintBox->SetName(u"PaintBox");
    FPaintBox->SetProportional(true);
    FPaintBox->SetStretch(true);
    FPaintBox->SetCenter(true);
    FPaintBox->SetIncrementalDisplay(true);
    // The dialog owns the image control, so the captured pointer stays valid for as long as the
    // handler can run.
    FPaintBox->OnDblClick = [this](TObject* Sender) { PreviewClick(Sender); };
    SetFilter(TPicture::GraphicFilter());
    ResetPreview();
}

TOrvOpenPictureDialog::~TOrvOpenPictureDialog() = default;

const TClassInfo& TOrvOpenPictureDialog::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvOpenPictureDialog>(u"TOrvOpenPictureDialog", &TOrvOpenDialog::StaticClassInfo())
            .Property(u"Filter", TypeInfoWideString(), &TOrvOpenPictureDialog::Filter,
                      &TOrvOpenPictureDialog::SetFilter)
            .Stored(&TOrvOpenPictureDialog::IsFilterStored)
            .Build();
    return Info;
}

// The filter goes into a form only when it differs from the one the constructor sets.
bool TOrvOpenPictureDialog::IsFilterStored() const
{
    return Filter() != TPicture::GraphicFilter();
}

void TOrvOpenPictureDialog::ResetPreview()
{
    FPaintBox->Picture()->Assign(nullptr);
    FDrawn.reset();
    FLastFile.clear();
    FPictureLabel = u"Picture:";
    FPaintPanelCaption = u"(None)";
    FPreviewEnabled = false;
}

// Asking again for the same file changes nothing, which keeps the cached bitmap. An empty name, a
// missing file and a failed load all end in the same "(None)" state.
void TOrvOpenPictureDialog::DoSelectionChange(const WideString& FileName)
{
    if (FileName == FLastFile)
        return;
    FLastFile = FileName;
    FDrawn.reset();
    bool Shown = false;
    if (!FileName.empty() && WideFileExists(FileName)) {
        try {
            FPaintBox->Picture()->LoadFromFile(FileName);
            FPictureLabel = WideFormat(u" (%dx%d)", {FPaintBox->Picture()->Width(), FPaintBox->Picture()->Height()});
            FPreviewEnabled = true;
            FPaintPanelCaption.clear();
            // Reached only when loading and labelling both succeeded; an exception skips it, and
            // the block below then clears any partial result.
            Shown = true;
        } catch (const Exception&) {
        }
    }
    if (!Shown) {
        FPictureLabel = u"Picture:";
        FPreviewEnabled = false;
        FPaintBox->Picture()->Assign(nullptr);
        FPaintPanelCaption = u"(None)";
    }
}

// Draws the loaded graphic into a bitmap on first use and returns the cached one afterwards. The
// dialog keeps ownership, and null means there is no picture or it could not be drawn.
TBitmap* TOrvOpenPictureDialog::DrawnPicture()
{
    TGraphic* Graphic = FPaintBox->Picture()->Graphic();
    if (Graphic == nullptr)
        return nullptr;
    if (!FDrawn) {
        // A picture that cannot be drawn is reported, not raised.
        try {
            auto Drawn = std::make_unique<TBitmap>(Graphic->Width(), Graphic->Height());
            Graphic->Draw(Drawn->Canvas(), Rect(0, 0, Graphic->Width(), Graphic->Height()));
            Drawn->FlushCanvas();
            FDrawn = std::move(Drawn);
        } catch (const Exception&) {
            FPaintPanelCaption = u"Invalid image";
            return nullptr;
        }
    }
    return FDrawn.get();
}

void TOrvOpenPictureDialog::PrepareRequest(TPromptRequest& Request)
{
    ResetPreview();
    Request.Preview = [this](const WideString& Path) {
        DoSelectionChange(Path);
        TPromptPreview Shown;
        Shown.Label = FPictureLabel;
        TBitmap* Picture = DrawnPicture();
        Shown.Image = Picture != nullptr ? Picture->Handle() : nullptr;
        // Read after the drawing step, because a failed draw changes this caption to "Invalid
        // image".
        Shown.Note = FPaintPanelCaption;
        return Shown;
    };
    Request.PreviewClick = [this] { PreviewClick(this); };
    Request.PreviewGlyph = FPreviewGlyph->Handle();
}

void TOrvOpenPictureDialog::PreviewClick(TObject*)
{
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(this);
    Form->SetName(u"PreviewForm");
    Form->SetVisible(false);
    Form->SetCaption(u"Preview");
    Form->SetBorderStyle(bsSizeToolWin);
    Form->SetKeyPreview(true);
    Form->SetPosition(poScreenCenter);
    TOrvForm* Shown = Form.get();
    // The handler captures a plain pointer because the form owns the handler and the local
    // unique_ptr owns the form.
    Form->OnKeyPress = [Shown](TObject*, WideChar& Key) {
        if (Key == u'\x1B')
            Shown->Close();
    };
    auto* Panel = new TOrvPanel(Form.get());
    Panel->SetName(u"Panel");
    Panel->SetParent(Form.get());
    Panel->SetAlign(alClient);
    Panel->SetCaption(u"");
    Panel->SetBevelOuter(bvNone);
    Panel->SetBorderSingle(true);
    Panel->SetBorderWidth(5);
    Panel->SetColor(clWindow);
    auto* Image = new TOrvImage(Form.get());
    Image->SetName(u"Image");
    Image->SetParent(Panel);
    Image->SetAlign(alClient);
    Image->SetStretch(true);
    Image->SetProportional(true);
    Image->SetCenter(true);
    Image->Picture()->Assign(FPaintBox->Picture());
    const int PictureWidth = FPaintBox->Picture()->Width();
    if (PictureWidth > 0) {
        const TSize Screen = WidgetSet().GetScreenSize();
        // The form's client width less the panel's is the space taken by borders. With 300 and 288
        // and a picture 500 wide, the form becomes 300 + 500 - 288 = 512, limited to the screen
        // width.
        Form->SetClientWidth(std::min(Screen.cx, Form->ClientWidth() + PictureWidth - Panel->ClientWidth()));
        Form->SetClientHeight(
            std::min(Screen.cy, Form->ClientHeight() + FPaintBox->Picture()->Height() - Panel->ClientHeight()));
    }
    // Blocks until the window is closed; the form then goes with its panel and image.
    Form->ShowModal();
}

void RegisterOrvExtDialogClasses()
{
    RegisterClasses({&TOrvOpenPictureDialog::StaticClassInfo()});
}
