// "Magnified Address": the shown contact's name plate in a large font, for
// reading a number while dialling, and who referred the contact.
#pragma once

#include "OrvToolWindowFrm.h"

class TOrvContactWebNamePlate;
class TOrvPanel;

class TBigPhoneForm : public TOrvToolWindowForm {
public:
    explicit TBigPhoneForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvPanel* NamePlatePanel = nullptr;
    TOrvContactWebNamePlate* NamePlate = nullptr;
};
