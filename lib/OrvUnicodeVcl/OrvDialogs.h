// The suite's file open and save dialogs, with wide texts throughout.
//
// The dialog itself is the platform's prompt service (WinUser.h ShowPrompt):
// a program shows the toolkit's file dialog, a test scripts the answer with
// SetPromptHandler. The filter is "Description|Pattern|Description|Pattern",
// a pattern holding one or more masks separated by ";".
#pragma once

#include "Components.h"
#include "OrvClasses.h"

#include <functional>
#include <memory>

struct TPromptRequest;

// Whether the dialog lists the file or folder Path.
using TIncludeItemEventW = std::function<void(TObject* Sender, const WideString& Path, bool& Include)>;
// Whether the dialog may close with the files chosen (FileName, Files).
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// The dialog options, in the order the form files name them. The dialog acts
// on ofAllowMultiSelect, ofOverwritePrompt and ofFileMustExist, and reports
// ofReadOnly and ofExtensionDifferent after a choice; the rest are kept for
// the forms that set them.
enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden
};
using TOpenOptions = unsigned;
inline constexpr TOpenOptions OpenOption(TOpenOption O) { return 1u << O; }
inline constexpr TOpenOptions DefaultOpenOptions = OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing);

class TOrvOpenDialog : public TComponent {
public:
    explicit TOrvOpenDialog(TComponent* AOwner);
    ~TOrvOpenDialog() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const WideString& Value) { FDefaultExt = Value; }
    const WideString& FileName() const { return FFileName; }
    void SetFileName(const WideString& Value) { FFileName = Value; }
    const WideString& Filter() const { return FFilter; }
    void SetFilter(const WideString& Value) { FFilter = Value; }
    // 1 for the first filter.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    const WideString& InitialDir() const { return FInitialDir; }
    // A trailing "/" is dropped, except from the root "/".
    void SetInitialDir(const WideString& Value);
    const WideString& Title() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    // The files chosen in the last Execute, full paths; empty after a cancel.
    TOrvStrings* Files() const { return FFiles.get(); }

    // Shows the dialog: true when the user chose a file. Then FileName is the
    // (first) chosen file, Files all of them, FilterIndex the filter used,
    // and the options ofReadOnly and ofExtensionDifferent tell what the user
    // did. A cancel, and a dialog that closes without a file, leave FileName
    // as it was. While OnCanClose refuses the choice the dialog is shown again.
    virtual bool Execute();

    // With ofEnableIncludeNotify: asked for each file and folder the dialog lists.
    TIncludeItemEventW OnIncludeItem;
    TCloseQueryEvent OnCanClose;

protected:
    void DefineProperties(TFiler* Filer) override;
    bool DoExecute(bool Save);
    // Completes the request the dialog is shown with (a preview, for one).
    virtual void PrepareRequest(TPromptRequest& Request);
    virtual bool DoIncludeItem(const WideString& Path);
    virtual bool DoCanClose();

private:
    WideString FDefaultExt;
    WideString FFileName;
    WideString FFilter;
    int FFilterIndex = 1;
    WideString FInitialDir;
    WideString FTitle;
    TOpenOptions FOptions = DefaultOpenOptions;
    std::unique_ptr<TOrvStringList> FFiles;
};

class TOrvSaveDialog : public TOrvOpenDialog {
public:
    using TOrvOpenDialog::TOrvOpenDialog;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    bool Execute() override;
};

void RegisterOrvDialogClasses();

// One call for a file name: a save dialog (with the overwrite question) when
// Save is true, else an open dialog, with the given title, default extension,
// filter (empty: "All files (*.*)|*.*"), initial folder and file name. True,
// and FileName the chosen name, when the user confirms.
bool WidePromptForFileName(WideString& FileName, const WideString& Filter, const WideString& DefaultExt,
                           const WideString& Title, const WideString& InitialDir, bool Save);
