// The translatable form the framework's tests translate: its resource is
// compiled into the test program (testdata/VynTestForm.form).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TVynTestForm : public TOrvVynForm {
public:
    explicit TVynTestForm(TComponent* AOwner) : TOrvVynForm(AOwner)
    {
        // The static makes the registration run once, at the first form; the comma expression only
        // supplies a value to store. The classes have to be known before the form is built from
        // its resource.
        static const bool Registered = (RegisterOrvStdControlClasses(), true);
        (void)Registered;
        ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Ties the component names in the form resource to the members below, which stay null
        // until the constructor body builds the form.
        static const TClassInfo Info = TClassInfoBuilder<TVynTestForm>(u"TVynTestForm", &TOrvVynForm::StaticClassInfo())
                                           .Field(u"Box", &TVynTestForm::Box)
                                           .Field(u"OKBtn", &TVynTestForm::OKBtn)
                                           .Build();
        return Info;
    }

    TOrvGroupBox* Box = nullptr;
    TOrvButton* OKBtn = nullptr;
};
