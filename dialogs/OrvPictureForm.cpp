/*
 * Builds a modal window with one row per picture record and writes changed captions back to the
 * database. The constructor runs a joined query through a dataset of its own and hands each record
 * to AddRow, which creates the controls and appends a TRow to FRows. That vector ties an edit
 * control to its picture's key and to the caption last known to be stored. When an edit loses the
 * focus, CaptionEditExit looks it up there and posts through the shared ZelData->Picture table,
 * not through the query.
 */
#include "OrvPictureForm.h"

#include "ADODataSet.h"
#include "DBFields.h"
#include "OrvExtCtrls.h"
#include "OrvForms.h"
#include "OrvPictureTable.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "Pictures.h"
#include "Streams.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <memory>

namespace {

constexpr int RowHeight = 54;
constexpr int ScrollBarRoom = 20;

// Chooses the decoder from the stored format text, not from the image bytes. "JPG" and "jpeg" both
// give a JPEG; any other text, an empty one included, is tried as a bitmap.
std::unique_ptr<TGraphic> GraphicOfFormat(const WideString& Format)
{
    const WideString kind = Orv_WideLowerCase(Format);
    if (kind == u"jpg" || kind == u"jpeg")
        return std::make_unique<TJPEGImage>();
    return std::make_unique<TBitmapImage>();
}

} // namespace

// The three computed and joined columns must stay last and in this order, because the constructor
// finds them by counting back from the end. The inner join leaves out a picture whose contact does
// not exist.
const WideString TOrvPictureForm::PicturesSQL =
    u"Select Picture.*, Str(Int(Len(Img) / 1024)) + ' KB', Contact.LastName, Contact.FirstName\r\n"
    u"From Picture Inner Join Contact\r\nOn Picture.ContactID = Contact.ContactID";

TOrvPictureForm::TOrvPictureForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvFormClasses(), RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    TADODataSet query(nullptr);
    query.SetConnection(ZelData->ZelConnection);
    query.SetCommandText(PicturesSQL);
    query.Open();
    // Picture.* may grow without harm: with 8 columns in all, the size is field 5, the last name 6
    // and the first name 7.
    const int count = query.FieldCount();
    for (query.First(); !query.Eof(); query.Next()) {
        TMemoryStream image;
        if (auto* img = dynamic_cast<TBlobField*>(query.FieldByName(u"Img")))
            img->SaveToStream(&image);
        // Saving leaves the position behind the last byte, so the stream is rewound for the
        // decoder in AddRow.
        image.SetPosition(0);
        const WideString format = query.FieldByName(u"Format")->AsString();
        AddRow(query.FieldByName(u"PictureID")->AsInteger(),
               query.Fields().Fields(count - 2)->AsString() + u", " + query.Fields().Fields(count - 1)->AsString(),
               format + u"  " + Trim(query.Fields().Fields(count - 3)->AsString()), format,
               query.FieldByName(u"Caption")->AsString(), image);
    }
}

const TClassInfo& TOrvPictureForm::StaticClassInfo()
{
    using F = TOrvPictureForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvPictureForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"Grid", &F::Grid)
                                       .Build();
    return Info;
}

void TOrvPictureForm::AddRow(Integer PictureID, const WideString& Name, const WideString& FormatAndSize,
                             const WideString& Format, const WideString& Caption, TStream& Image)
{
    // Taken before the push_back below, so it is the new row's index: the third row gets 2 and
    // starts at 108 pixels.
    const int row = static_cast<int>(FRows.size());
    auto* panel = new TOrvPanel(this);
    panel->SetParent(Grid);
    // The grid's full width but for its vertical scroll bar.
    panel->SetBounds(0, row * RowHeight, ClientWidth() - ScrollBarRoom, RowHeight);
    panel->SetBevelOuter(bvRaised);

    auto* picture = new TOrvImage(this);
    picture->SetParent(panel);
    picture->SetBounds(2, 2, RowHeight - 4, RowHeight - 4);
    picture->SetStretch(true);
    picture->SetProportional(true);
    picture->SetCenter(true);
    std::unique_ptr<TGraphic> graphic = GraphicOfFormat(Format);
    try {
        graphic->LoadFromStream(Image);
        // Reached only after a successful load; otherwise the unique_ptr frees the half-read
        // graphic.
        picture->Picture()->SetGraphic(std::move(graphic));
    } catch (const Exception&) {
        // A damaged picture shows as none; its caption can still be edited.
    }

    auto* name = new TOrvLabel(this);
    name->SetParent(panel);
    name->SetBounds(RowHeight + 6, 6, 220, 16);
    name->SetCaption(Name);
    auto* size = new TOrvLabel(this);
    size->SetParent(panel);
    size->SetBounds(RowHeight + 232, 6, 120, 16);
    size->SetCaption(FormatAndSize);

    auto* caption = new TOrvEdit(this);
    caption->SetParent(panel);
    caption->SetBounds(RowHeight + 6, 26, 340, 22);
    caption->SetText(Caption);
    caption->OnExit = [this](TObject* Sender) { CaptionEditExit(Sender); };
    // The caption is kept a second time as Stored, so leaving an untouched edit writes nothing.
    FRows.push_back({PictureID, caption, Caption});
}

void TOrvPictureForm::CaptionEditExit(TObject* Sender)
{
    for (TRow& row : FRows) {
        if (row.Caption != Sender)
            continue;
        const WideString text = row.Caption->Text();
        if (text == row.Stored)
            return;
        TOrvPictureTable* pictures = ZelData->Picture;
        // Edit works on the current record, so the shared table must first be moved to this row's
        // picture.
        pictures->ForceID(row.PictureID);
        pictures->Edit();
        try {
            pictures->SetQCaption(text);
            pictures->Post();
        } catch (...) {
            // Takes the shared table out of edit mode before the error goes on. Stored keeps its
            // old text, so the next exit tries to save again.
            pictures->Cancel();
            throw;
        }
        row.Stored = text;
        return;
    }
}

void ShowPictureForm() { ShowModalAndFree<TOrvPictureForm>(); }
