// The find and the replace window of OrvTranslator: one form in two modes.
// It stays open beside the main window and hands each request to the events
// its owner sets.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <functional>

struct TFindRequest {
    WideString Text;
    bool MatchCase = false;
    bool WholeWord = false;
    bool Down = true;
};

class TTranslatorFindForm : public TOrvVynForm {
public:
    // Replacing searches downwards, case-sensitive and for whole values: its
    // options are fixed and cannot be changed.
    TTranslatorFindForm(TComponent* AOwner, bool ReplaceMode);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* FindLabel = nullptr;
    TOrvEdit* FindEdit = nullptr;
    TOrvLabel* ReplaceLabel = nullptr;
    TOrvEdit* ReplaceEdit = nullptr;
    TOrvCheckBox* MatchCaseBox = nullptr;
    TOrvCheckBox* WholeWordBox = nullptr;
    TOrvRadioButton* UpBtn = nullptr;
    TOrvRadioButton* DownBtn = nullptr;
    TOrvButton* FindNextBtn = nullptr;
    TOrvButton* ReplaceBtn = nullptr;
    TOrvButton* ReplaceAllBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

    bool ReplaceMode() const { return FReplaceMode; }
    TFindRequest Request();
    void SetRequest(const TFindRequest& Value);

    std::function<void(const TFindRequest&)> OnFind;
    // The request, the replacement and whether to replace all.
    std::function<void(const TFindRequest&, const WideString&, bool)> OnReplace;

    void FindNextBtnClick(TObject* Sender);
    void ReplaceBtnClick(TObject* Sender);
    void ReplaceAllBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

private:
    bool FReplaceMode = false;
};
