#include "OrvKivEditNameAddressFrm.h"

#include "OrvActnList.h"
#include "OrvComboBoxQV.h"
#include "OrvHotLabel.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivPhone.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"
#include "ScriptedPrompts.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

namespace {

class ContactEditor : public ContactDialogTest {
protected:
    ContactEditor()
    {
        Application()->OnException = [this](TObject*, const std::exception& E) {
            Shown.push_back(dynamic_cast<const Exception&>(E).Message());
        };
    }
    ~ContactEditor() override { Application()->OnException = nullptr; }

    // The form's actions decide as they would at idle.
    static void UpdateActions(TOrvEditContactForm* Form)
    {
        for (TOrvAction* action : {Form->PrevContactAction, Form->NextContactAction, Form->NewContactAction,
                                   Form->EditGreetingsAction, Form->CustomizeBlockAction, Form->ApplyAction})
            action->Update();
    }
    static void PressKey(TWinControl* Control, Word Key)
    {
        Control->Perform(WM_KEYDOWN, Key, 0);
        Application()->ProcessMessages();
    }
    Integer ContactCount()
    {
        return FContacts->RecordCount();
    }

    std::vector<WideString> Shown;
};

TEST_F(ContactEditor, ANewContactWithACyrillicNameAGermanAddressAndTwoPhonesReopensAsTyped)
{
    AddSmiths();
    WhenShown<TOrvEditContactForm>("OrvEditContactForm_New", [this](TOrvEditContactForm* form) {
        EXPECT_EQ(form->Caption(), u"New Contact");
        EXPECT_TRUE(form->NewContactMode());
        EXPECT_EQ(form->ContactAddressFrame->GetSelectedFrame(), form->ContactAddressFrame->HomeFrame);
        UpdateActions(form);
        EXPECT_FALSE(form->EditGreetingsAction->Enabled()) << "nothing typed yet";
        EXPECT_FALSE(form->ApplyAction->Enabled());
        TypeInto(form->TitleEdit, u"г-н");
        TypeInto(form->FirstNameEdit, u"Иван");
        TypeInto(form->MiddleNameEdit, u"Сергеевич");
        TypeInto(form->LastNameEdit, u"Петров");
        TypeInto(form->SpouseTitleEdit, u"г-жа");
        TypeInto(form->SpouseNameEdit, u"Мария");
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        TypeInto(home->AddressEdit, u"Hauptstraße 5");
        TypeInto(home->CityEdit, u"Berlin");
        TypeInto(home->ZipEdit, u"10115");
        home->CountryEdit->SetText(u"Germany");
        TypeInto(home->PhoneEdit, u"+49 30 1234567");
        form->ContactAddressFrame->SelectAddress(atBusiness);
        TypeInto(form->ContactAddressFrame->BusinessFrame->PhoneEdit, u"+49 171 7654321");
        form->ContactAddressFrame->SelectAddress(atHome);
        UpdateActions(form);
        EXPECT_TRUE(form->ApplyAction->Enabled());
        EXPECT_TRUE(form->EditGreetingsAction->Enabled());
        EXPECT_TRUE(form->CustomizeBlockAction->Enabled());
        SavePicture(form, "OrvEditContactForm_NewTyped");
        form->OKBtn->Click();
    });
    AddContactForm(FContacts.get(), false);
    Reread();
    EXPECT_EQ(Text(u"Title"), u"г-н");
    EXPECT_EQ(Text(u"FirstName"), u"Иван");
    EXPECT_EQ(Text(u"MiddleName"), u"Сергеевич");
    EXPECT_EQ(Text(u"LastName"), u"Петров");
    EXPECT_EQ(Text(u"SpouseTitle"), u"г-жа");
    EXPECT_EQ(Text(u"Spouse"), u"Мария");
    EXPECT_EQ(Text(u"SpouseLastName"), u"");
    EXPECT_EQ(Text(u"HomeAddress"), u"Hauptstraße 5");
    EXPECT_EQ(Text(u"HomeCountryID"), u"276");
    EXPECT_EQ(Text(u"SelectedMailingAddress"), u"1");
    TPhoneInfo* phones = FContacts->GetPhoneInfo();
    EXPECT_EQ(phones->GetPhone(ptHome)->GetQCountryID(), 276);
    EXPECT_EQ(phones->GetPhone(ptBusiness)->GetQCountryID(), 276);
    const WideString homePhone = phones->GetPhone(ptHome)->GetQText();
    const WideString businessPhone = phones->GetPhone(ptBusiness)->GetQText();
    EXPECT_NE(homePhone.find(u"1234567"), WideString::npos);
    EXPECT_NE(businessPhone.find(u"7654321"), WideString::npos);
    // The German block puts the postal code before the city; the American
    // one the city before state and postal code.
    const WideString germanBlock = Text(u"HomeAddressBlock");
    EXPECT_NE(germanBlock.find(u"Иван"), WideString::npos) << Utf16ToUtf8(germanBlock);
    EXPECT_NE(germanBlock.find(u"Hauptstraße 5"), WideString::npos);
    EXPECT_NE(germanBlock.find(u"10115 Berlin"), WideString::npos) << Utf16ToUtf8(germanBlock);
    const WideString shortName = Text(u"ShortName");
    EXPECT_FALSE(shortName.empty());

    WhenShown<TOrvEditContactForm>("OrvEditContactForm_Existing", [&](TOrvEditContactForm* form) {
        EXPECT_EQ(form->Caption(), shortName);
        EXPECT_FALSE(form->NewContactMode());
        EXPECT_FALSE(form->Modified());
        EXPECT_FALSE(form->IsOrganization->Checked());
        EXPECT_TRUE(form->NameGroupBox->Visible());
        EXPECT_FALSE(form->OrgGroupBox->Visible());
        EXPECT_EQ(form->TitleEdit->Text(), u"г-н");
        EXPECT_EQ(form->FirstNameEdit->Text(), u"Иван");
        EXPECT_EQ(form->MiddleNameEdit->Text(), u"Сергеевич");
        EXPECT_EQ(form->LastNameEdit->Text(), u"Петров");
        EXPECT_EQ(form->SpouseTitleEdit->Text(), u"г-жа");
        EXPECT_EQ(form->SpouseNameEdit->Text(), u"Мария");
        EXPECT_TRUE(form->SameLastName->Checked());
        EXPECT_FALSE(form->SpouseLastName->Visible());
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        EXPECT_EQ(form->ContactAddressFrame->GetSelectedFrame(), home);
        EXPECT_TRUE(form->ContactAddressFrame->MailingAddressCheckBox->Checked());
        EXPECT_EQ(home->AddressEdit->Text(), u"Hauptstraße 5");
        EXPECT_EQ(home->CityEdit->Text(), u"Berlin");
        EXPECT_EQ(home->ZipEdit->Text(), u"10115");
        EXPECT_EQ(home->CountryEdit->Text(), u"Germany");
        EXPECT_EQ(home->PhoneEdit->Text(), homePhone);
        EXPECT_TRUE(home->DeliverableBox->Checked());
        EXPECT_EQ(form->ContactAddressFrame->BusinessFrame->PhoneEdit->Text(), businessPhone);
        UpdateActions(form);
        EXPECT_FALSE(form->ApplyAction->Enabled());
        EXPECT_TRUE(form->CustomizeBlockAction->Enabled());
        form->CancelBtn->Click();
    });
    EditContactForm(FContacts.get());
    EXPECT_TRUE(Shown.empty());

    // The same way an American address keeps city, state and postal code in
    // that order.
    FContacts->First();
    const WideString americanBlock = Text(u"HomeAddressBlock");
    EXPECT_LT(americanBlock.find(u"Springfield"), americanBlock.find(u"62701")) << Utf16ToUtf8(americanBlock);
}

} // namespace
