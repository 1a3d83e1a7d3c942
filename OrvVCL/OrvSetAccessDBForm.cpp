/*
 * Lets the user settle on a database name before the link is touched. The edit starts with the
 * link's present name, the other buttons change that text, and OK hands it to the link. New also
 * writes to disk, and does so at once, without waiting for OK.
 */
#include "OrvSetAccessDBForm.h"

#include "OrvAccessLink.h"
#include "OrvDialogs.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(OrvSetAccessDBForm, SFileExists, "You selected a file that already exists (%s)");

constexpr WideStringView DatabaseFilter = u"Access Database (*.mdb)|*.mdb";

// Serves both dialogs, as the save dialog can be passed as an open dialog. With the default
// extension, a name typed as mine becomes mine.mdb.
void SetUpFileDialog(TOrvOpenDialog& Dialog)
{
    Dialog.SetFilter(WideString(DatabaseFilter));
    Dialog.SetDefaultExt(u"mdb");
}
} // namespace

TOrvSetAccessDBForm::TOrvSetAccessDBForm(TComponent* AOwner, TOrvAccessLink* Link) : TOrvVynForm(AOwner), FLink(Link)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The edit exists only once the form is loaded, so it is filled last.
    FileNameEdit->SetText(FLink->QueryMDB());
}

const TClassInfo& TOrvSetAccessDBForm::StaticClassInfo()
{
    using F = TOrvSetAccessDBForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvSetAccessDBForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"FileNameEdit", &F::FileNameEdit)
                                       .Field(u"BrowseButton", &F::BrowseButton)
                                       .Field(u"NewButton", &F::NewButton)
                                       .Field(u"NoneButton", &F::NoneButton)
                                       .Field(u"OKButton", &F::OKButton)
                                       .Field(u"CancelButton", &F::CancelButton)
                                       .Method(u"BrowseButtonClick", &F::BrowseButtonClick)
                                       .Method(u"NewButtonClick", &F::NewButtonClick)
                                       .Method(u"NoneButtonClick", &F::NoneButtonClick)
                                       .Method(u"OKButtonClick", &F::OKButtonClick)
                                       .Build();
    return Info;
}

void TOrvSetAccessDBForm::BrowseButtonClick(TObject*)
{
    TOrvOpenDialog Dialog(nullptr);
    SetUpFileDialog(Dialog);
    if (Dialog.Execute())
        FileNameEdit->SetText(Dialog.FileName());
}

void TOrvSetAccessDBForm::NewButtonClick(TObject*)
{
    TOrvSaveDialog Dialog(nullptr);
    SetUpFileDialog(Dialog);
    if (!Dialog.Execute())
        return;
    // Tested before CreateMDB, so an existing file is not touched; the exception also leaves the
    // name in the edit as it was.
    if (WideFileExists(Dialog.FileName()))
        throw EOrvUserError(Format(WideLoadResString(&SFileExists), {Dialog.FileName()}));
    CreateMDB(Dialog.FileName());
    FileNameEdit->SetText(Dialog.FileName());
}

void TOrvSetAccessDBForm::NoneButtonClick(TObject*) { FileNameEdit->SetText(u""); }

void TOrvSetAccessDBForm::OKButtonClick(TObject*)
{
    // The link comes before the modal result: if setting it throws, the dialog is not closed with
    // OK.
    FLink->SetQueryMDB(FileNameEdit->Text());
    SetModalResult(mrOk);
}
