// Test support for the contact dialogs: the real contact table on a fresh
// partner database with the shipped countries (840 the country of new
// contacts and of the letters' sender), and the scripting of a modal dialog:
// once it shows, its picture is saved to the test artifacts and the test
// acts on it as the user would.
#pragma once

#include "FormTestSupport.h"
#include "Messages.h"
#include "StdCtrls.h"
#include "OrvDB.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "QueuedCalls.h"
#include "ZelTestConnection.h"

#include <functional>
#include <memory>
#include <string>

class ContactDialogTest : public ZelDatabaseTest {
protected:
    ContactDialogTest()
    {
        AddContactListRows();
        TTestZelConnection& connection = OpenWithShippedCountries();
        FContacts = std::make_unique<TOrvContactTable>(nullptr);
        FContacts->SetConnection(&connection);
        FContacts->Open();
    }
    ~ContactDialogTest() override { FContacts.reset(); }

    TField* Field(const char16_t* Name) { return FContacts->FieldByName(Name); }
    WideString Text(const char16_t* Name) { return GetAsWideString(Field(Name)); }
    void SetText(const char16_t* Name, const WideString& Value) { SetAsWideString(Field(Name), Value); }

    // Ann and Bob Smith at home in Springfield; posted and read again.
    void AddSmiths()
    {
        FContacts->Append();
        SetText(u"FirstName", u"Ann");
        SetText(u"Spouse", u"Bob");
        SetText(u"LastName", u"Smith");
        SetText(u"HomeAddress", u"12 Oak Lane");
        SetText(u"HomeCity", u"Springfield");
        SetText(u"HomeState", u"IL");
        SetText(u"HomeZip", u"62701");
        FContacts->Post();
        Reread();
    }
    // The current contact as stored.
    void Reread()
    {
        const Integer id = FContacts->GetQID();
        FContacts->Close();
        FContacts->Open();
        FContacts->ForceID(id);
    }

    // As the user types into Control: the change arrives through the window;
    // a combo box reports typing (not a text set by code) as an edit change.
    static void TypeInto(TControl* Control, const WideString& Text)
    {
        Control->SetText(Text);
        if (dynamic_cast<TCustomComboBox*>(Control) != nullptr)
            Control->Perform(CN_COMMAND, static_cast<WPARAM>(CBN_EDITCHANGE) << 16, 0);
        Application()->ProcessMessages();
    }
    // The picture of Window as the test artifact Name.
    static void SavePicture(TWinControl* Window, const std::string& Name)
    {
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(Window->Handle()));
        SaveTestArtifact(image, Name);
    }

    // Once a dialog of class TForm shows: its picture as Name, then Act.
    template <class TForm>
    void WhenShown(const std::string& Name, std::function<void(TForm*)> Act)
    {
        QueueCall([Name, Act] {
            TForm* form = FindOpenForm<TForm>();
            ASSERT_NE(form, nullptr);
            SavePicture(form, Name);
            Act(form);
        });
    }

    std::unique_ptr<TOrvContactTable> FContacts;
};
