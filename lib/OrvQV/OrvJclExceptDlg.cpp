/*
 * Turns an exception that reaches the application into a modal dialog with a report to read, copy,
 * mail or open as a file. The handler drops EAbort, gives a first exception to a dialog on its own
 * stack frame, and sends one that arrives while a dialog exists to the log and the plain box. The
 * dialog only borrows the exception for the length of ShowModal, so the report has to be built in
 * that time; a message posted on show sees to it. The global function objects are the points where
 * programs and tests plug in.
 */
#include "OrvJclExceptDlg.h"

#include "DebugInfo.h"
#include "Format.h"
#include "OrvClasses.h"
#include "OrvClipboard.h"
#include "OrvComCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvQVErrorLog.h"
#include "OrvQVNeededComps.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "Shell.h"
#include "SystemInfo.h"
#include "UnicodeText.h"
#include "WidgetSet.h"
#include "WinUser.h"
#include "ExtCtrls.h"
#include "Pictures.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <typeinfo>

TOrvJclExceptionDialog* ExceptionDialogInstance = nullptr;
WideString SupportEmailAddress;

WideString SupportEmailSetting(const WideString& ProgramKey)
{
    const WideString Default = u"support@orvzel.org";
    TOrvRegistryQV Registry;
    if (!Registry.OpenKeyReadOnly(ProgramKey))
        return Default;
    return Registry.ReadStringDef(u"SupportEmail", Default);
}
std::function<void(TOrvStrings* Lines)> ExceptionReportExtension;
// Called without a test for empty, like the mail hand-off below, so both must hold a function;
// calling an empty std::function throws.
std::function<void(const WideString& Text)> ExceptionErrorLog = [](const WideString& Text) { LogErrorMessage(Text); };
std::function<TMailHandOffResult(const TMailHandOff& Mail)> ExceptionMailHandOff = HandMailToDesktop;

namespace {

constexpr int MessageMargin = 14;

// Windows gives the same id for this string on each registration and keeps it apart from other
// registered messages, so WndProc can compare against it directly.
Cardinal BuildReportMessage()
{
    static const Cardinal Id = RegisterWindowMessageW(u"Orv.ExceptionDialog.BuildReport");
    return Id;
}

WideString ExceptionClassName(const std::exception& E)
{
    // typeid on a polymorphic reference names the object's real class, so a derived exception is
    // not reported as std::exception.
    return Utf8ToUtf16(DemangleSymbol(typeid(E).name()));
}

WideString ExceptionMessage(const std::exception& E)
{
    if (auto* Ex = dynamic_cast<const Exception*>(&E))
        return Ex->Message();
    return Utf8ToUtf16(E.what());
}

// Only an Exception carries addresses. For another std::exception the list is empty, and the
// report then prints a null address.
std::vector<std::uintptr_t> ThrowStack(const std::exception& E)
{
    if (auto* Ex = dynamic_cast<const Exception*>(&E))
        return Ex->StackAddresses();
    return {};
}

void AddStackLines(TOrvStrings* Lines, const std::vector<std::uintptr_t>& Addresses)
{
    for (const UTF8String& Line : FormatStack(SymbolizeStack(Addresses)))
        Lines->Add(Utf8ToUtf16(Line));
}

std::vector<std::uintptr_t> CaptureThrowStack()
{
    // Leaves out the capturer and the Exception constructor.
    return CaptureStackAddresses(2);
}

void SaveTextAsFile(const WideString& Text, const WideString& FileName)
{
    std::ofstream File(Utf16ToUtf8(FileName), std::ios::binary);
    File << Utf16ToUtf8(Text);
    // A failed open has already set the stream's fail state and the write leaves it set, so this
    // one test covers that case too.
    if (!File)
        throw EOrvGeneralError(u"Could not create " + FileName);
}

// EmailBtnClick puts the message in place of %s. The attachment name quoted in the text has to
// match the file name used there.
const WideString MailBody =
    u"Error message:\r\n  %s\r\n\r\n>> 1. What steps did you perform prior to encountering this error?\r\n\r\n"
    u"\r\n\r\n>> 2. What were you trying to accomplish?\r\n\r\n\r\n\r\n>> 3. How often do you receive this error "
    u"message?\r\n\r\n\r\n\r\n>> 4. Besides email, what is the best way to contact you?\r\n\r\n\r\n\r\n>> ^^^^^ "
    u"Thank you for reporting this error! ^^^^^^\r\n\r\n(The attached file, \"Error Details.txt\", contains "
    u"technical details about this error.)";

} // namespace

WideString BuildExceptionReport(const std::exception& E, const std::vector<WideString>& ActiveControls)
{
    TOrvStringList Lines;
    Lines.Add(Format(u"Exception class: %s", {ExceptionClassName(E)}));
    // The code address of the raise, as far as the stack of the throw tells it.
    const std::vector<std::uintptr_t> Stack = ThrowStack(E);
    Lines.Add(Format(u"Exception address: %p", {reinterpret_cast<void*>(Stack.empty() ? 0 : Stack.front())}));
    Lines.Add(u"Exception message: " + ExceptionMessage(E));
    // Class, address and message are already in the list. If collecting the rest fails, the
    // failure's own class and message are appended to what was gathered, and the caller still gets
    // a usable report.
    try {
        Lines.Add(u"");
        Lines.Add(u"Stack list, generated where the exception was raised:");
        AddStackLines(&Lines, Stack);
        Lines.Add(u"");
        Lines.Add(u"List of loaded modules:");
        for (const TLoadedModule& Module : LoadedModules())
            Lines.Add(Format(u"[%p] %s", {reinterpret_cast<void*>(Module.Base), Utf8ToUtf16(Module.FileName)}) +
                      (Module.Version.empty() ? WideString() : u" (Version " + Utf8ToUtf16(Module.Version) + u")"));
        const TProcessorInfo Processor = GetProcessorInfo();
        Lines.Add(u"");
        Lines.Add(Format(u"Processor: %s, %d logical processors",
                         {Processor.ModelName, static_cast<Int64>(Processor.LogicalProcessors)}));
        if (!ActiveControls.empty()) {
            Lines.Add(u"");
            Lines.Add(u"Active Controls:");
            for (const WideString& Control : ActiveControls)
                Lines.Add(Control);
        }
        if (ExceptionReportExtension) {
            // The extension fills a list of its own, so if it throws halfway none of its lines end
            // up in the report.
            TOrvStringList Extension;
            ExceptionReportExtension(&Extension);
            Lines.Add(u"");
            Lines.AddStrings(&Extension);
        }
    } catch (const EAbort&) {
        // EAbort means a silent cancel, so it goes on to the caller instead of being written up as
        // a failure. Its handler has to stand before the general one.
        throw;
    } catch (const std::exception& Failure) {
        Lines.Add(u"===============================");
        Lines.Add(u"==   JCL DEBUG PARSE ERROR   ==");
        Lines.Add(u"===============================");
        Lines.Add(ExceptionClassName(Failure));
        Lines.Add(ExceptionMessage(Failure));
    }
    return Lines.GetTextStr();
}

// ---- the dialog ----------------------------------------------------------------------

TOrvJclExceptionDialog::TOrvJclExceptionDialog(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    // The comma expression runs the registrations once per process, at the first construction, and
    // ahead of the call that builds the form's controls.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvComCtrlClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    // The control pointers are null until this call; the lines after it dereference them.
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    // The height as built counts as the height without details. FitMessage and SetDetailsShown
    // both work from it.
    FCollapsedHeight = Height();
    auto Icon = std::make_unique<TBitmapImage>();
    Icon->Bitmap().SetHandle(WidgetSet().MessageIcon(MB_ICONERROR, FErrorIcon->Width()));
    FErrorIcon->Picture()->SetGraphic(std::move(Icon));
    ChooseReportFont();
    ExceptionDialogInstance = this;
}

TOrvJclExceptionDialog::~TOrvJclExceptionDialog()
{
    // If another dialog has been constructed since, the pointer belongs to that one and must stay.
    if (ExceptionDialogInstance == this)
        ExceptionDialogInstance = nullptr;
}

const TClassInfo& TOrvJclExceptionDialog::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvJclExceptionDialog>(u"TOrvJclExceptionDialog", &TOrvFormQV::StaticClassInfo())
            .Field(u"TextLabel", &TOrvJclExceptionDialog::FTextLabel)
            .Field(u"DetailsMemo", &TOrvJclExceptionDialog::FDetailsMemo)
            .Field(u"OkBtn", &TOrvJclExceptionDialog::FOkBtn)
            .Field(u"DetailsBtn", &TOrvJclExceptionDialog::FDetailsBtn)
            .Field(u"ClipboardBtn", &TOrvJclExceptionDialog::FClipboardBtn)
            .Field(u"EmailBtn", &TOrvJclExceptionDialog::FEmailBtn)
            .Field(u"Bevel1", &TOrvJclExceptionDialog::FBevel1)
            .Field(u"ErrorIcon", &TOrvJclExceptionDialog::FErrorIcon)
            .Method(u"DetailsBtnClick", &TOrvJclExceptionDialog::DetailsBtnClick)
            .Method(u"ClipboardBtnClick", &TOrvJclExceptionDialog::ClipboardBtnClick)
            .Method(u"EmailBtnClick", &TOrvJclExceptionDialog::EmailBtnClick)
            .Method(u"DetailsMemoMouseDown", &TOrvJclExceptionDialog::DetailsMemoMouseDown)
            .Method(u"FormKeyDown", &TOrvJclExceptionDialog::FormKeyDown)
            .Build();
    return Info;
}

int TOrvJclExceptionDialog::ShowExceptionModal(const std::exception& E)
{
    // Returns before any member is touched, so no report can be built for a user error.
    if (dynamic_cast<const EOrvUserError*>(&E) != nullptr) {
        Application()->ShowException(E);
        return mrCancel;
    }
    MessageBeep(MB_ICONERROR);
    // Taken before the dialog takes the focus: the control the user was in.
    FActiveControls.clear();
    for (TWinControl* Control = Screen()->ActiveControl(); Control != nullptr; Control = Control->Parent())
        FActiveControls.push_back(Control->ClassName() + u": " + Control->Name());
    // Borrowed, not copied: E outlives the modal loop because ShowModal does not return until the
    // dialog closes. After the reset below, Report can only answer text it already has.
    FException = &E;
    FMessage = ExceptionMessage(E);
    const WideString& Title = Application()->Title();
    // With the title "Chart", an EOrvGeneralError is headed "Chart" and other classes "Chart
    // (Application Error)".
    SetCaption(dynamic_cast<const EOrvGeneralError*>(&E) != nullptr
                   ? Title
                   : Format(u"%s  (Application Error)", {Title}));
    FTextLabel->SetCaption(FMessage);
    FitMessage();
    const int Result = ShowModal();
    FException = nullptr;
    return Result;
}

void TOrvJclExceptionDialog::ChooseReportFont()
{
    // The report lines up in columns only in a fixed-pitch font.
    const std::vector<WideString>& Installed = Screen()->Fonts();
    // The order is the preference: the first name that is installed wins.
    for (const WideString& Name : {WideString(u"Lucida Console"), WideString(u"Courier New")})
        if (std::find(Installed.begin(), Installed.end(), Name) != Installed.end()) {
            FDetailsMemo->Font()->SetName(Name);
            return;
        }
    // The desktop's own fixed-pitch font.
    FDetailsMemo->Font()->SetName(u"Monospace");
}

void TOrvJclExceptionDialog::FitMessage()
{
    // Only this measuring copy loses its colons; the label keeps the message as it is.
    WideString Measured = FMessage;
    for (WideChar& C : Measured)
        if (C == u':')
            C = u' ';
    TControlCanvas Canvas(FTextLabel);
    Canvas.Font()->Assign(FTextLabel->Font());
    TRect R{0, 0, FTextLabel->Width() - MessageMargin, 0};
    // DT_CALCRECT draws nothing; it sets the bottom of R to the height the wrapped text needs at
    // the given width.
    Canvas.DrawText(Measured, R, DT_CALCRECT | DT_WORDBREAK | DT_LEFT);
    // With a form 200 high, a label 40 high and a screen of 768, the other parts take 160 and the
    // label may reach 608. A text needing 100 gives a growth of 60: the controls below move down
    // by 60 and the form becomes 260 high. A text that already fits changes nothing, so the label
    // never shrinks here.
    const int OtherParts = Height() - FTextLabel->Height();
    const int Wanted = std::min(R.Height(), Screen()->Height() - OtherParts);
    const int Growth = Wanted - FTextLabel->Height();
    if (Growth <= 0)
        return;
    FTextLabel->SetHeight(FTextLabel->Height() + Growth);
    for (TControl* Moved : std::initializer_list<TControl*>{FOkBtn, FDetailsBtn, FClipboardBtn, FEmailBtn,
                                                             reinterpret_cast<TControl*>(FBevel1), FDetailsMemo})
        Moved->SetTop(Moved->Top() + Growth);
    // Has to grow along with the form, or hiding the details later would cut off the buttons that
    // were moved down.
    FCollapsedHeight += Growth;
    SetHeight(Height() + Growth);
}

const WideString& TOrvJclExceptionDialog::Report()
{
    // Before an exception is held this answers an empty text and leaves the flag alone, so a later
    // call can still build. The flag is not reset, so one dialog object serves one exception.
    if (!FReportCreated && FException != nullptr) {
        FReport = BuildExceptionReport(*FException, FActiveControls);
        // Set only after the build has succeeded; if it throws, the next call tries again.
        FReportCreated = true;
        FDetailsMemo->Lines()->SetTextStr(FReport);
    }
    return FReport;
}

void TOrvJclExceptionDialog::LogReportOnce()
{
    if (FReportLogged)
        return;
    ExceptionErrorLog(Report());
    // Set after the write, so a log that throws leaves the report due for the next attempt.
    FReportLogged = true;
}

void TOrvJclExceptionDialog::SetDetailsShown(bool Value)
{
    FDetailsShown = Value;
    // Must come before the buttons are set, because their visibility depends on FReportCreated.
    if (Value)
        Report();
    FDetailsMemo->SetVisible(Value);
    FClipboardBtn->SetVisible(Value && FReportCreated);
    FEmailBtn->SetVisible(Value && FReportCreated);
    FDetailsBtn->SetCaption(Value ? u"<< &Details" : u"&Details >>");
    // With a collapsed height of 200 and a memo of 150, the open form is 200 + 150 + 8 + 8 = 366
    // high.
    SetHeight(Value ? FCollapsedHeight + FDetailsMemo->Height() + 8 + 8 : FCollapsedHeight);
}

void TOrvJclExceptionDialog::DetailsBtnClick(TObject*)
{
    SetDetailsShown(!FDetailsShown);
}

void TOrvJclExceptionDialog::ClipboardBtnClick(TObject*)
{
    OrvClipboard()->SetAsWideText(FDetailsMemo->Lines()->GetTextStr());
}

void TOrvJclExceptionDialog::EmailBtnClick(TObject*)
{
    const WideString FileName = CreateGarbageCollectedTempPath() + u"Error Details.txt";
    // The mail carries only the file's name, so the file must be written first; if that throws, no
    // mail is handed over.
    SaveTextAsFile(FDetailsMemo->Lines()->GetTextStr(), FileName);
    const WideString& Title = Application()->Title();
    CheckMailHandOff(ExceptionMailHandOff({Title + u" Issue", Format(MailBody, {FMessage}), SupportEmailAddress, {FileName}}));
}

void TOrvJclExceptionDialog::FormKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    } else if (Key == 'C' && (Shift & (ssCtrl | ssAlt | ssShift)) == ssCtrl) {
        // Ctrl has to be down without Alt or Shift, so Ctrl+Shift+C passes through. Zeroing Key
        // marks it as handled, which keeps a focused memo from copying just its selection over the
        // report.
        Key = 0;
        OrvClipboard()->SetAsWideText(Report());
    }
}

void TOrvJclExceptionDialog::DoShow()
{
    TOrvFormQV::DoShow();
    // Posted rather than called, so showing the dialog does not wait for the stack and module
    // lookup; the modal loop delivers the message afterwards.
    PostMessageW(Handle(), BuildReportMessage(), 0, 0);
}

void TOrvJclExceptionDialog::WndProc(TMessage& Message)
{
    if (Message.Msg == BuildReportMessage()) {
        // Costs nothing if the user has already opened the details, since the finished text is
        // reused.
        Report();
        return;
    }
    TOrvFormQV::WndProc(Message);
}

void TOrvJclExceptionDialog::DetailsMemoMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    // Both bits must be set: a plain double-click has ssDouble without ssShift and is ignored.
    if (Button != mbLeft || (Shift & (ssShift | ssDouble)) != (ssShift | ssDouble))
        return;
    const WideString FileName = GetGarbageCollectedTempFile(u".txt");
    SaveTextAsFile(FDetailsMemo->Lines()->GetTextStr(), FileName);
    ShellOpenFile(FileName, u"", u"", SW_SHOW);
}

// ---- the handler ----------------------------------------------------------------------

void OrvExceptionHandler(TObject*, const std::exception& E)
{
    // An EAbort ends here with no log entry and no box.
    if (dynamic_cast<const EAbort*>(&E) != nullptr)
        return;
    if (TOrvJclExceptionDialog* Open = ExceptionDialogInstance) {
        // The two log steps have separate try blocks, so a failing log stops neither the other
        // step nor the box that shows E below.
        try {
            Open->LogReportOnce();
        } catch (...) {
        }
        try {
            // User errors get the plain box but no log entry of their own.
            if (dynamic_cast<const EOrvUserError*>(&E) == nullptr) {
                TOrvStringList Lines;
                Lines.Add(u"<----Secondary Exception Stack Trace---->");
                Lines.Add(ExceptionClassName(E));
                Lines.Add(ExceptionMessage(E));
                Lines.Add(u"");
                AddStackLines(&Lines, ThrowStack(E));
                ExceptionErrorLog(Lines.GetTextStr());
            }
        } catch (...) {
        }
        Application()->ShowException(E);
        return;
    }
    try {
        // Constructing it sets ExceptionDialogInstance, so an exception raised inside the modal
        // loop takes the branch above. The destructor clears the pointer when this block ends.
        TOrvJclExceptionDialog Dialog(nullptr);
        Dialog.ShowExceptionModal(E);
    } catch (const EAbort&) {
    } catch (...) {
        // A dialog that cannot be made must not hide the error it was to show.
        Application()->ShowException(E);
    }
}

void InstallExceptionDialog()
{
    // The stack has to be recorded when the exception is made; by the time the handler runs, the
    // throwing frames are already unwound.
    ExceptionStackCapturer = CaptureThrowStack;
    ExceptionReportExtension = GetSysInfo;
    Application()->OnException = OrvExceptionHandler;
}

void UninstallExceptionDialog()
{
    Application()->OnException = nullptr;
    ExceptionStackCapturer = nullptr;
    // BuildExceptionReport tests this one before calling it, so it may be empty. The log and mail
    // functions are not and stay as they were set.
    ExceptionReportExtension = nullptr;
    SupportEmailAddress.clear();
}
