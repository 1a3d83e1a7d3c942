// The files waiting in a recipient's cache (encrypted for the user until the
// recipient's digital ID is known): the user picks which to send now.
#pragma once

#include "OrvActnList.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvListView;
class TOrvPanel;

class TOrvCryptUnsentCacheFilesForm : public TOrvFormQV {
public:
    explicit TOrvCryptUnsentCacheFilesForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* UnsentEmailLbl = nullptr;
    TOrvPanel* ListPanel = nullptr;
    TOrvListView* FileList = nullptr;
    TOrvCheckBox* SendImmediatelyBox = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvAction* SelectAllAction = nullptr;
    TOrvAction* SelectNoneAction = nullptr;
    TOrvAction* InvertSelectionAction = nullptr;
    TOrvAction* ApplyAction = nullptr;
    TOrvAction* OKAction = nullptr;

    WideString Email;

    // The address's cached files, the oldest first.
    void FillList();
    int CheckedCount() const;

    void SelectAllActionExecute(TObject*);
    void SelectAllActionUpdate(TObject*);
    void SelectNoneActionExecute(TObject*);
    void SelectNoneActionUpdate(TObject*);
    void InvertSelectionActionExecute(TObject*);
    void InvertSelectionActionUpdate(TObject*);
    // Sends the checked files in list order, then lists what is left.
    void ApplyActionExecute(TObject*);
    void ApplyActionUpdate(TObject*);
    void OKActionExecute(TObject*);
    void OKActionUpdate(TObject*);
};

// The dialog for Email's cached files; with SendImmediately, all of them are
// sent without showing it.
void ShowUnsentFilesFor(const WideString& Email, bool SendImmediately);
