/*
 * Lists the files cached for one address and sends those the user checks. ShowUnsentFilesFor sets
 * Email first, because filling, sorting and sending all find their files by it. The check marks in
 * the list are the only record of the selection: the update handlers count them to enable actions,
 * and ApplyActionExecute reads them to send. After each sending the list is built anew from the
 * cache. The immediate mode runs the same handlers without showing the form.
 */
#include "OrvCryptUnsentFilesForm.h"

#include "DateTimeText.h"
#include "DateUtils.h"
#include "Forms.h"
#include "OrvClasses.h"
#include "OrvCryptContainer.h"
#include "OrvCryptOptions.h"
#include "OrvExtCtrls.h"
#include "OrvListViews.h"
#include "OrvMsgDialogs.h"
#include "OrvSysUtils.h"

namespace {

// A file's age as the packed local stamp gives it, as a date-time; 0 when unknown.
TDateTime StampToDateTime(Integer Stamp)
{
    // WideFileAge's -1 means no age. It must be caught before unpacking, where its bits would be
    // read as date fields.
    if (Stamp == -1)
        return 0;
    // The high word holds the date (7 bits of years since 1980, 4 of month, 5 of day), the low
    // word the time (5 bits of hour, 6 of minute, 5 of seconds halved). So 0x5A216C2F gives
    // 0x5A21, which is 1 January 2025, and 0x6C2F, which is 13:33:30.
    const auto Date = Word(std::uint32_t(Stamp) >> 16), Time = Word(Stamp & 0xFFFF);
    // The bits can spell an impossible date: a stamp of 0 has month 0 and day 0. The encoders'
    // exception then becomes the unknown date.
    try {
        return EncodeDate(Word(1980 + (Date >> 9)), Word((Date >> 5) & 15), Word(Date & 31)) +
               EncodeTime(Word(Time >> 11), Word((Time >> 5) & 63), Word((Time & 31) * 2), 0);
    } catch (const Exception&) {
        return 0;
    }
}

} // namespace

TOrvCryptUnsentCacheFilesForm::TOrvCryptUnsentCacheFilesForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvActionClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    // The list is made in code and has no entry in StaticClassInfo. It needs ListPanel as its
    // parent, so it can only follow the construction of the form. The form owns it.
    FileList = new TOrvListView(this);
    FileList->SetParent(ListPanel);
    FileList->SetAlign(alClient);
    FileList->SetViewStyle(vsReport);
    FileList->SetCheckboxes(true);
    FileList->SetReadOnly(true);
    FileList->SetRowSelect(true);
    for (const char16_t* Caption : {u"Name", u"When Saved"}) {
        TOrvListColumn* Column = FileList->Columns()->Add();
        Column->SetCaption(Caption);
        Column->SetWidth(225);
    }
    // Oldest first, by the cached containers' ages; an unknown age counts -1.
    FileList->OnCompare = [this](TObject*, TListItem* A, TListItem* B, int, int& Compare) {
        // The path is put together again from the caption, which FillList stripped of folder and
        // extension. Ages are read from disk at each comparison, so a file that has vanished
        // meanwhile sorts first.
        const WideString Folder = Options()->CachedPath(Email);
        const Integer AgeA = WideFileAge(Folder + A->Caption() + WideString(OrvCryptExtension));
        const Integer AgeB = WideFileAge(Folder + B->Caption() + WideString(OrvCryptExtension));
        Compare = AgeA < AgeB ? -1 : AgeA > AgeB ? 1 : 0;
    };
}

const TClassInfo& TOrvCryptUnsentCacheFilesForm::StaticClassInfo()
{
    using F = TOrvCryptUnsentCacheFilesForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TOrvCryptUnsentCacheFilesForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"UnsentEmailLbl", &F::UnsentEmailLbl)
            .Field(u"ListPanel", &F::ListPanel)
            .Field(u"SendImmediatelyBox", &F::SendImmediatelyBox)
            .Field(u"OKBtn", &F::OKBtn)
            .Field(u"CancelBtn", &F::CancelBtn)
            .Field(u"SelectAllAction", &F::SelectAllAction)
            .Field(u"SelectNoneAction", &F::SelectNoneAction)
            .Field(u"InvertSelectionAction", &F::InvertSelectionAction)
            .Field(u"ApplyAction", &F::ApplyAction)
            .Field(u"OKAction", &F::OKAction)
            .Method(u"SelectAllActionExecute", &F::SelectAllActionExecute)
            .Method(u"SelectAllActionUpdate", &F::SelectAllActionUpdate)
            .Method(u"SelectNoneActionExecute", &F::SelectNoneActionExecute)
            .Method(u"SelectNoneActionUpdate", &F::SelectNoneActionUpdate)
            .Method(u"InvertSelectionActionExecute", &F::InvertSelectionActionExecute)
            .Method(u"InvertSelectionActionUpdate", &F::InvertSelectionActionUpdate)
            .Method(u"ApplyActionExecute", &F::ApplyActionExecute)
            .Method(u"ApplyActionUpdate", &F::ApplyActionUpdate)
            .Method(u"OKActionExecute", &F::OKActionExecute)
            .Method(u"OKActionUpdate", &F::OKActionUpdate)
            .Build();
    return Info;
}

// Email must be set before. Items are made afresh, so all check marks are lost.
void TOrvCryptUnsentCacheFilesForm::FillList()
{
    FileList->Items()->BeginUpdate();
    FileList->Items()->Clear();
    TOrvStringList Files;
    GetCachedFileList(Email, &Files);
    for (int Index = 0; Index < Files.Count(); ++Index) {
        TOrvListItem* Item = FileList->Items()->Add();
        // Only the last extension goes, so a container made from "report.pdf" still shows as
        // "report.pdf". ApplyActionExecute appends OrvCryptExtension to get the file name back.
        Item->SetCaption(WideChangeFileExt(WideExtractFileName(Files.Get(Index)), u""));
        Item->SubItems()->Add(DateTimeToStr(StampToDateTime(WideFileAge(Files.Get(Index)))));
    }
    FileList->Items()->EndUpdate();
    // Sorting goes through OnCompare and so needs the captions in place.
    FileList->AlphaSort();
}

// Counted afresh at each call; no separate count has to be kept in step with the user's clicks.
int TOrvCryptUnsentCacheFilesForm::CheckedCount() const
{
    int Count = 0;
    for (int Index = 0; Index < FileList->Items()->Count(); ++Index)
        Count += FileList->Items()->Item(Index)->Checked() ? 1 : 0;
    return Count;
}

void TOrvCryptUnsentCacheFilesForm::SelectAllActionExecute(TObject*)
{
    for (int Index = 0; Index < FileList->Items()->Count(); ++Index)
        FileList->Items()->Item(Index)->SetChecked(true);
}

void TOrvCryptUnsentCacheFilesForm::SelectAllActionUpdate(TObject*)
{
    // Enabled while something is left to check: with 3 files and 2 checked it is on, with all 3
    // checked or an empty list it is off.
    SelectAllAction->SetEnabled(FileList->Items()->Count() > 0 && CheckedCount() < FileList->Items()->Count());
}

void TOrvCryptUnsentCacheFilesForm::SelectNoneActionExecute(TObject*)
{
    for (int Index = 0; Index < FileList->Items()->Count(); ++Index)
        FileList->Items()->Item(Index)->SetChecked(false);
}

void TOrvCryptUnsentCacheFilesForm::SelectNoneActionUpdate(TObject*)
{
    SelectNoneAction->SetEnabled(CheckedCount() > 0);
}

void TOrvCryptUnsentCacheFilesForm::InvertSelectionActionExecute(TObject*)
{
    for (int Index = 0; Index < FileList->Items()->Count(); ++Index)
        FileList->Items()->Item(Index)->SetChecked(!FileList->Items()->Item(Index)->Checked());
}

void TOrvCryptUnsentCacheFilesForm::InvertSelectionActionUpdate(TObject*)
{
    InvertSelectionAction->SetEnabled(FileList->Items()->Count() > 0);
}

void TOrvCryptUnsentCacheFilesForm::ApplyActionExecute(TObject*)
{
    // The names are copied out first, so the sending loop does not depend on the list items, which
    // FillList replaces.
    std::vector<WideString> Checked;
    for (int Index = 0; Index < FileList->Items()->Count(); ++Index)
        if (FileList->Items()->Item(Index)->Checked())
            Checked.push_back(FileList->Items()->Item(Index)->Caption());
    // The first failure stops the loop: if the second of three files fails, the third is not
    // tried. The list is refreshed even then, so it shows what the cache holds now, and the error
    // goes on to the caller.
    try {
        for (const WideString& Name : Checked)
            SendCachedFile(Email, Name + WideString(OrvCryptExtension), SendImmediatelyBox->Checked());
    } catch (...) {
        FillList();
        throw;
    }
    FillList();
}

void TOrvCryptUnsentCacheFilesForm::ApplyActionUpdate(TObject*)
{
    ApplyAction->SetEnabled(CheckedCount() > 0);
}

void TOrvCryptUnsentCacheFilesForm::OKActionExecute(TObject*)
{
    // If sending throws, the modal result is not set and an open dialog stays open. With nothing
    // checked this sends nothing and just closes.
    ApplyActionExecute(nullptr);
    SetModalResult(mrOk);
}

void TOrvCryptUnsentCacheFilesForm::OKActionUpdate(TObject*)
{
    OKAction->SetCaption(CheckedCount() > 0 ? u"OK, Send" : u"OK");
}

void ShowUnsentFilesFor(const WideString& Email, bool SendImmediately)
{
    TOrvCryptUnsentCacheFilesForm Form(nullptr);
    Form.Email = Email;
    // Set before any sending, as ApplyActionExecute reads this box and passes it to
    // SendCachedFile.
    Form.SendImmediatelyBox->SetChecked(SendImmediately);
    Form.UnsentEmailLbl->SetCaption(Format(u"Unsent files for: %s", {Email}));
    Form.SetCaption(Form.UnsentEmailLbl->Caption());
    Form.FillList();
    // Handled before the test for an empty list, so this mode shows no message when there is
    // nothing to send. An error from sending leaves through here to the caller.
    if (SendImmediately) {
        Form.SelectAllActionExecute(nullptr);
        Form.OKActionExecute(nullptr);
        return;
    }
    if (Form.FileList->Items()->Count() == 0) {
        WideShowMessage(Format(u"There are no files to send for: %s", {Email}));
        return;
    }
    if (Application()->MainForm() == nullptr)
        Form.SetTaskBarButton(true);
    Form.ShowModal();
}
