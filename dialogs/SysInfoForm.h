// The "System Info" dialog: the report of GetSysInfo in a read-only memo,
// with a button that copies all of it.
#pragma once

#include "OrvVynForms.h"

class TOrvButton;
class TOrvMemo;

class TSysInfoForm : public TOrvVynForm {
public:
    explicit TSysInfoForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void CopyBtnClick(TObject* Sender);

    TOrvMemo* InfoMemo = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CopyBtn = nullptr;
};

void ShowSystemInfoDlg();
