// The dialog for every exception that escapes to the application: the
// message, and on request a technical report (class, message, the stack where
// the exception was made with file and line, the loaded modules and the
// system information) to copy or to mail to support.
//
// Invariants: at most one dialog exists (ExceptionDialogInstance follows its
// constructor and destructor); its report is built at most once and written
// to the error log at most once. A second exception while the dialog is open
// logs the open dialog's report and its own stack, then shows as a plain
// error box.
#pragma once

#include "MailHandOff.h"
#include "OrvQVForms.h"

#include <exception>
#include <functional>
#include <vector>

class TOrvLabel;
class TOrvMemo;
class TOrvButton;
class TOrvBevel;
class TOrvImage;
class TOrvStrings;

class TOrvJclExceptionDialog : public TOrvFormQV {
public:
    explicit TOrvJclExceptionDialog(TComponent* AOwner);
    ~TOrvJclExceptionDialog() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows E modally; an EOrvUserError shows as the plain error box instead
    // and answers mrCancel without the dialog appearing.
    int ShowExceptionModal(const std::exception& E);
    // Builds the report once; later calls answer the same text.
    const WideString& Report();
    bool ReportLogged() const { return FReportLogged; }
    void LogReportOnce();
    bool DetailsShown() const { return FDetailsShown; }

    TOrvLabel* TextLabel() const { return FTextLabel; }
    TOrvMemo* DetailsMemo() const { return FDetailsMemo; }
    TOrvButton* OkBtn() const { return FOkBtn; }
    TOrvButton* DetailsBtn() const { return FDetailsBtn; }
    TOrvButton* ClipboardBtn() const { return FClipboardBtn; }
    TOrvButton* EmailBtn() const { return FEmailBtn; }

    void DetailsBtnClick(TObject* Sender);
    void ClipboardBtnClick(TObject* Sender);
    void EmailBtnClick(TObject* Sender);
    // Shift + double-click opens the report in the desktop's text editor.
    void DetailsMemoMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Escape closes the dialog; Ctrl+C copies the whole report, wherever the focus is.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
    // The report is built as soon as the dialog is on screen, so that it
    // is ready for the details, the clipboard and the error log.
    void DoShow() override;
    void WndProc(TMessage& Message) override;

private:
    void FitMessage();
    void ChooseReportFont();
    void SetDetailsShown(bool Value);

    TOrvLabel* FTextLabel = nullptr;
    TOrvMemo* FDetailsMemo = nullptr;
    TOrvButton* FOkBtn = nullptr;
    TOrvButton* FDetailsBtn = nullptr;
    TOrvButton* FClipboardBtn = nullptr;
    TOrvButton* FEmailBtn = nullptr;
    TOrvBevel* FBevel1 = nullptr;
    TOrvImage* FErrorIcon = nullptr;
    const std::exception* FException = nullptr; // valid while shown
    WideString FMessage;
    std::vector<WideString> FActiveControls; // the focused control, then its parents
    WideString FReport;
    bool FReportCreated = false;
    bool FReportLogged = false;
    bool FDetailsShown = false;
    int FCollapsedHeight = 0;
};

// The open dialog, or nullptr.
extern TOrvJclExceptionDialog* ExceptionDialogInstance;
// The recipient of error reports; each program sets it from its settings.
extern WideString SupportEmailAddress;
// The recipient a program's entry sets: the value "SupportEmail" under the
// program's key of HKEY_CURRENT_USER, else the product support's mailbox.
WideString SupportEmailSetting(const WideString& ProgramKey);
// Adds lines to every report when set (the system information).
extern std::function<void(TOrvStrings* Lines)> ExceptionReportExtension;
// Where the texts of a second exception go (the error log); tests put their own in.
extern std::function<void(const WideString& Text)> ExceptionErrorLog;
// How a report reaches the mail program; tests put their own in.
extern std::function<TMailHandOffResult(const TMailHandOff& Mail)> ExceptionMailHandOff;

// The report of E: "Exception class: ", "Exception address: ", "Exception
// message: ", the stack of the throw, the loaded modules, the active
// controls ("class: name" lines) and the extension's lines.
WideString BuildExceptionReport(const std::exception& E, const std::vector<WideString>& ActiveControls = {});
// The application's exception handler: logs what a second exception must
// log, then shows E in the dialog (or the plain box while one is open).
void OrvExceptionHandler(TObject* Sender, const std::exception& E);
// Makes the dialog the application's exception handler, has every
// exception record the stack where it is made and adds the system
// information to every report; Uninstall puts back the plain
// box and clears SupportEmailAddress.
void InstallExceptionDialog();
void UninstallExceptionDialog();
