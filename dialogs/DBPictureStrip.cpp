/*
 * Draws several rows of a data set side by side with a single real picture control and caption
 * edit, which stand in the current row's panel. TStripLink keeps a window of as many records as
 * there are panels and answers data changes by placing the controls again or repainting. For the
 * other rows, Paint points the link at each record in turn, lets the picture control paint a copy
 * of it, and sets the link back. A click moves the data set by the distance between two panels.
 */
#include "DBPictureStrip.h"

#include "ClassRegistry.h"
#include "DBJPEGImage.h"
#include "OrvDbCtrls.h"

namespace {
constexpr int PanelGap = 4;
constexpr int CaptionHeight = 24;
constexpr int PictureMargin = 5;
} // namespace

class TDBPictureStrip::TStripLink : public TDataLink {
public:
    explicit TStripLink(TDBPictureStrip* Strip) : FStrip(Strip) {}

protected:
    void ActiveChanged() override { FStrip->PlaceControls(); }
    void DataSetChanged() override { FStrip->PlaceControls(); }
    void RecordChanged(TField*) override { FStrip->Invalidate(); }

private:
    TDBPictureStrip* FStrip;
};

TDBPictureStrip::TDBPictureStrip(TComponent* AOwner) : TCustomControl(AOwner), FLink(std::make_unique<TStripLink>(this))
{
    FLink->SetBufferCount(FPanelCount);
    // Both controls are created with the strip as owner, which frees them; the pointers are not
    // deleted here.
    FPicture = new TDBJPEGImage(this);
    FPicture->SetParent(this);
    FPicture->SetDataField(u"Img");
    FPicture->SetFitToFrame(true);
    FPicture->SetFitToFrameBorderSize(PictureMargin);
    FCaption = new TOrvDBEdit(this);
    FCaption->SetParent(this);
    FCaption->SetDataField(u"Caption");
}

TDBPictureStrip::~TDBPictureStrip() = default;

const TClassInfo& TDBPictureStrip::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDBPictureStrip>(u"TDBPictureStrip", &TCustomControl::StaticClassInfo()).Build();
    return Info;
}

void RegisterDBPictureStripClass()
{
    static const bool Registered = (RegisterClasses({&TDBPictureStrip::StaticClassInfo()}), true);
    (void)Registered;
}

TDataSource* TDBPictureStrip::DataSource() const { return FLink->DataSource(); }

void TDBPictureStrip::SetDataSource(TDataSource* Value)
{
    FPicture->SetDataSource(Value);
    FCaption->SetDataSource(Value);
    FLink->SetDataSource(Value);
    PlaceControls();
}

int TDBPictureStrip::RowsShown() const { return FLink->RecordCount(); }

TRect TDBPictureStrip::PanelRect(int Index) const
{
    const TRect Client = ClientRect();
    // Integer division leaves spare pixels at the right edge: a client 310 wide with three panels
    // gives (310 - 8) / 3 = 100, with panels at 0, 104 and 208.
    const int Width = (Client.Right - Client.Left - (FPanelCount - 1) * PanelGap) / FPanelCount;
    const int Left = Client.Left + Index * (Width + PanelGap);
    return {Left, Client.Top, Left + Width, Client.Bottom};
}

void TDBPictureStrip::PlaceControls()
{
    MoveControlsToCurrentRow();
    // Kept apart from the move, because Paint makes the move itself and invalidating there would
    // ask for another painting each time.
    Invalidate();
}

void TDBPictureStrip::MoveControlsToCurrentRow()
{
    const bool Rows = RowsShown() > 0;
    FPicture->SetVisible(Rows);
    FCaption->SetVisible(Rows);
    if (!Rows)
        return;
    const TRect Panel = PanelRect(FLink->ActiveRecord());
    const int Width = Panel.Right - Panel.Left;
    const int PictureHeight = std::max(0, Panel.Bottom - Panel.Top - CaptionHeight);
    // Bounds are set only when they differ, since this also runs in every painting.
    if (FPicture->Left() != Panel.Left || FPicture->Width() != Width || FPicture->Height() != PictureHeight) {
        FPicture->SetBounds(Panel.Left, Panel.Top, Width, PictureHeight);
        FCaption->SetBounds(Panel.Left, Panel.Top + PictureHeight, Width, CaptionHeight);
    }
}

void TDBPictureStrip::Resize()
{
    TCustomControl::Resize();
    PlaceControls();
}

// The other rows, each as its panel would show it.
void TDBPictureStrip::Paint()
{
    // A move inside the rows shown tells the link nothing: the current row
    // is taken again here.
    MoveControlsToCurrentRow();
    TCanvas* Target = Canvas();
    Target->Brush()->SetColor(Color());
    Target->FillRect(ClientRect());
    const int Current = FLink->ActiveRecord();
    const int Rows = RowsShown();
    for (int Index = 0; Index < Rows; ++Index) {
        if (Index == Current)
            continue;
        const TRect Panel = PanelRect(Index);
        const TRect Picture = {Panel.Left, Panel.Top, Panel.Right, std::max(Panel.Top, Panel.Bottom - CaptionHeight)};
        // Makes the fields read this record without moving the data set. Current has to be
        // restored on both ways out, or the controls would be placed by the wrong row.
        FLink->SetActiveRecord(Index);
        try {
            FPicture->PaintCopy(Target, Picture);
            const TField* Caption = FCaption->Field();
            TRect Line = {Panel.Left + 3, Picture.Bottom, Panel.Right, Panel.Bottom};
            if (Caption != nullptr) {
                Target->Font()->Assign(Font());
                Target->Brush()->SetColor(Color());
                Target->DrawText(Caption->AsString(), Line, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
        } catch (...) {
            FLink->SetActiveRecord(Current);
            throw;
        }
        FLink->SetActiveRecord(Current);
    }
}

void TDBPictureStrip::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    TDataSet* Data = FLink->DataSet();
    if (Data == nullptr)
        return;
    for (int Index = 0; Index < RowsShown(); ++Index) {
        const TRect Panel = PanelRect(Index);
        if (X >= Panel.Left && X < Panel.Right && Y >= Panel.Top && Y < Panel.Bottom) {
            // A relative move: from panel 2 to panel 0 it is -2. A click in the gap between panels
            // matches none and leaves the row as it is.
            Data->MoveBy(Index - FLink->ActiveRecord());
            PlaceControls();
            // The keys of the picture (copy, paste) work on the row just chosen.
            if (FPicture->CanFocus())
                FPicture->SetFocus();
            return;
        }
    }
}

