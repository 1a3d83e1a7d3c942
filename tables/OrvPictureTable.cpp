/*
 * Binds the picture table's own columns while it is open and adds pictures from files.
 * BindQuickFields looks up the field pointers and InternalClose clears them, so the accessors work
 * only between the two. PromptToAddFromFile reads the chosen file into memory first, then appends
 * a row, fills it through those accessors and posts it.
 */
#include "OrvPictureTable.h"

#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

namespace {

// The picture files the class library reads (TPicture::LoadFromFile).
const WideString PictureFilter = u"JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg";

} // namespace

// ---- TOrvCorePictureTable ----

TOrvCorePictureTable::TOrvCorePictureTable(TComponent* AOwner) : TOrvContactDetailTable(AOwner, scPicture) {}

const TClassInfo& TOrvCorePictureTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCorePictureTable>(u"TOrvCorePictureTable", &TOrvContactDetailTable::StaticClassInfo())
            .Build();
    return Info;
}

void TOrvCorePictureTable::BindQuickFields()
{
    TOrvContactDetailTable::BindQuickFields();
    FCaption = FieldByName(u"Caption");
    FImg = FieldByName(u"Img");
    FFormat = FieldByName(u"Format");
}

void TOrvCorePictureTable::InternalClose()
{
    // Cleared before the base class closes, so that a later accessor call meets its ForceAssigned
    // check and not a stale pointer.
    FCaption = nullptr;
    FImg = nullptr;
    FFormat = nullptr;
    TOrvContactDetailTable::InternalClose();
}

WideString TOrvCorePictureTable::GetQCaption() const
{
    ForceAssigned(FCaption, u"Caption");
    return GetAsWideString(FCaption);
}

void TOrvCorePictureTable::SetQCaption(const WideString& Value)
{
    ForceAssigned(FCaption, u"Caption");
    SetAsWideString(FCaption, Value);
}

void TOrvCorePictureTable::SetQFormat(const WideString& Value)
{
    ForceAssigned(FFormat, u"Format");
    SetAsWideString(FFormat, Value);
}

TField* TOrvCorePictureTable::ImgField() const
{
    ForceAssigned(FImg, u"Img");
    return FImg;
}

// ---- TOrvPictureTable ----

const TClassInfo& TOrvPictureTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPictureTable>(u"TOrvPictureTable", &TOrvCorePictureTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvPictureTable::PromptToAddFromFile()
{
    TOrvOpenDialog dialog(nullptr);
    dialog.SetFilter(PictureFilter);
    // Added to the dialog's existing options, which stay in force.
    dialog.SetOptions(dialog.Options() | OpenOption(ofFileMustExist));
    if (!dialog.Execute())
        return;
    const WideString fileName = dialog.FileName();

    // The file is read before the row exists, so a file that cannot be read
    // leaves the table as it was.
    TOrvMemoryStream image;
    image.LoadFromFile(fileName);
    // The blob is to be filled from the first byte, wherever loading left the position.
    image.SetPosition(0);
    // The cast gives nullptr for a field of another type; checking it before Append means no row
    // has to be undone.
    auto* img = dynamic_cast<TBlobField*>(ImgField());
    ForceAssigned(img, u"Img as a binary field");

    // "Photo.jpeg" gives ".jpeg" and then "jpeg". A name without an extension gives an empty text,
    // from which there is no dot to remove.
    WideString format = WideExtractFileExt(fileName);
    if (!format.empty())
        format.erase(0, 1); // the dot

    Append();
    try {
        SetQCaption(WideExtractFileName(fileName));
        SetQFormat(format);
        img->LoadFromStream(&image);
    } catch (...) {
        Cancel();
        throw;
    }
    // Outside the try block, so the handler above does not cover a failed post; SafePost itself
    // has to drop the row then.
    SafePost();
}
