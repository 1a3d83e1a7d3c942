/*
 * Asks what to do with a received file and carries out the answer. DisplayFileOpenSaveAsDialog
 * sets the file name and the caption, then runs the form modally; the button handlers read
 * FileName and close the form by setting a modal result. Open first asks IsProgramOrScript and,
 * for a file that could run, goes over to the save path.
 */
#include "OrvFileOpenSaveAsForm.h"

#include "Forms.h"
#include "Graphics.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Shell.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Types the desktop runs, or hands to an interpreter, rather than shows.
constexpr const char16_t* ProgramExtensions[] = {
    u".desktop", u".sh", u".bash", u".zsh", u".csh", u".ksh", u".fish", u".py", u".pyc", u".pl", u".rb", u".php",
    u".js", u".jar", u".exe", u".com", u".bat", u".cmd", u".msi", u".scr", u".pif", u".vbs", u".vbe", u".wsf",
    u".ps1", u".appimage", u".run", u".bin", u".elf", u".so", u".deb", u".rpm", u".flatpakref", u".snap", u".lnk",
    u".url", u".command", u".app", u".apk", u".reg", u".hta", u".cpl"};

} // namespace

// The tests go from cheap to costly: extension, file mode, first four bytes. The extension is
// lowercased, so "Setup.EXE" matches ".exe", and it must match as a whole.
bool IsProgramOrScript(const WideString& FileName)
{
    const WideString Extension = Orv_WideLowerCase(WideExtractFileExt(FileName));
    for (const char16_t* Program : ProgramExtensions)
        if (Extension == Program)
            return true;
    const std::string Path = Utf16ToUtf8(FileName);
    struct stat Info {};
    // A file whose state cannot be read counts as a program, and so does one with an execute bit
    // for owner, group or others: 0755 & 0111 gives 0111, while 0644 & 0111 gives 0.
    if (::stat(Path.c_str(), &Info) != 0 || (Info.st_mode & 0111) != 0)
        return true;
    unsigned char Start[4] = {};
    const int Handle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t Count = Handle >= 0 ? ::read(Handle, Start, sizeof Start) : -1;
    if (Handle >= 0)
        ::close(Handle);
    // The script mark "#!", the "MZ" of Windows programs and the ELF mark. The count checks keep a
    // file shorter than a mark from matching it.
    return (Count >= 2 && Start[0] == '#' && Start[1] == '!') || (Count >= 2 && Start[0] == 'M' && Start[1] == 'Z') ||
           (Count >= 4 && Start[0] == 0x7F && Start[1] == 'E' && Start[2] == 'L' && Start[3] == 'F');
}

TOrvFileOpenSaveAsForm::TOrvFileOpenSaveAsForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    // The initializer of a local static runs once per process, at the first construction, so the
    // control classes are registered before the form is built.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvDialogClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvFileOpenSaveAsForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFileOpenSaveAsForm>(u"TOrvFileOpenSaveAsForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"WarningBox", &TOrvFileOpenSaveAsForm::WarningBox)
            .Field(u"PromptLbl", &TOrvFileOpenSaveAsForm::PromptLbl)
            .Field(u"QuestionLbl", &TOrvFileOpenSaveAsForm::QuestionLbl)
            .Field(u"OpenBtn", &TOrvFileOpenSaveAsForm::OpenBtn)
            .Field(u"SaveBtn", &TOrvFileOpenSaveAsForm::SaveBtn)
            .Field(u"CancelBtn", &TOrvFileOpenSaveAsForm::CancelBtn)
            .Field(u"SaveDialog", &TOrvFileOpenSaveAsForm::SaveDialog)
            .Method(u"WarningBoxPaint", &TOrvFileOpenSaveAsForm::WarningBoxPaint)
            .Method(u"OpenBtnClick", &TOrvFileOpenSaveAsForm::OpenBtnClick)
            .Method(u"SaveBtnClick", &TOrvFileOpenSaveAsForm::SaveBtnClick)
            .Build();
    return Info;
}

// The question icon: a blue disc with a white question mark.
void TOrvFileOpenSaveAsForm::WarningBoxPaint(TObject*)
{
    TCanvas* C = WarningBox->Canvas();
    // TColor keeps blue in the high byte: 0xC07830 is red 0x30, green 0x78, blue 0xC0.
    C->Brush()->SetColor(TColor(0xC07830));
    C->Pen()->SetColor(TColor(0xC07830));
    C->Ellipse(Rect(0, 0, 32, 32));
    C->Font()->SetColor(clWhite);
    C->Font()->SetSize(16);
    C->Font()->SetStyle(fsBold);
    C->TextOut(10, 3, u"?");
}

void TOrvFileOpenSaveAsForm::OpenBtnClick(TObject*)
{
    if (IsProgramOrScript(FileName)) {
        WideMessageDlg(u"This file is a program or a script.  OrvCrypt does not start programs that it receives: "
                       u"save the file, and start it yourself only if you trust it.",
                       mtWarning, MsgDlgButton(mbOK), 0);
        SaveBtnClick(nullptr);
        return;
    }
    ShellOpenFile(FileName, u"", u"", SW_SHOWNORMAL);
    SetModalResult(mrOk);
}

void TOrvFileOpenSaveAsForm::SaveBtnClick(TObject*)
{
    SaveDialog->SetFileName(WideExtractFileName(FileName));
    // Description and pattern are the same text: "*.pdf|*.pdf" for "a.pdf", and "*|*" for a name
    // without an extension.
    SaveDialog->SetFilter(u"*" + WideExtractFileExt(FileName) + u"|*" + WideExtractFileExt(FileName));
    if (!SaveDialog->Execute())
        return;
    ForceCopyFile(FileName, SaveDialog->FileName());
    // Set only after the copy has returned, so a copy that raises does not close the form as done.
    SetModalResult(mrOk);
}

void DisplayFileOpenSaveAsDialog(const WideString& FileName)
{
    TOrvFileOpenSaveAsForm Form(nullptr);
    Form.FileName = FileName;
    Form.PromptLbl->SetCaption(Format(u"You should only open files from a trustworthy source.\r\n\r\nFile:  %s",
                                      {WideExtractFileName(FileName)}));
    // Without a main window the program has no other button in the task bar, so the form brings
    // its own.
    if (Application()->MainForm() == nullptr)
        Form.SetTaskBarButton(true);
    Form.ShowModal();
}
