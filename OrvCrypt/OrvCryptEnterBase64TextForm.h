// The entry of a container as Base64 text (as a mail carried it): the text
// between the begin and end markers is decoded and opened; text around the
// markers (a mail's greeting, a signature) is ignored.
#pragma once

#include "OrvActnList.h"
#include "OrvCryptBinaryString.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvCryptEnterBase64TextForm : public TOrvFormQV {
public:
    explicit TOrvCryptEnterBase64TextForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvButton* PasteBtn = nullptr;
    TOrvMemo* Base64Memo = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvAction* PasteAction = nullptr;

    void PasteActionExecute(TObject*);
    void PasteActionUpdate(TObject*);
    // Opens the container the memo holds and closes the form; a failure
    // leaves the form open with its text.
    void OKBtnClick(TObject*);
};

void PromptForBase64Text();

// The container's bytes between the markers of Text. EOrvGeneralError naming
// the marker that is missing or out of order.
TByteArray ContainerFromMarkedBase64(const WideString& Text);
