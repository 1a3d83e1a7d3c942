// Test support for the contact dialogs: the contact table's fixture, and the
// scripting of a modal dialog: once it shows, its picture is saved to the
// test artifacts and the test acts on it as the user would.
#pragma once

#include "ContactTableTestSupport.h"
#include "FormTestSupport.h"
#include "Graphics.h"
#include "Messages.h"
#include "StdCtrls.h"
#include "OrvDB.h"
#include "OrvStdCtrls.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "QueuedCalls.h"

#include <functional>
#include <memory>
#include <string>

class ContactDialogTest : public ContactTableFixture {
protected:
    // Ann and Bob Smith at home in Springfield; posted and read again.
    void AddSmiths()
    {
        AppendSmiths(u"12 Oak Lane");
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
    // Whether an edit shows its text struck out (a value marked not in use).
    static bool IsStruckOut(TOrvEdit* Edit) { return (Edit->Font()->Style() & FontStyle(fsStrikeOut)) != 0; }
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

};
