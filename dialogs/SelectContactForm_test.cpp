/*
 * Drives the contact dialog against a small test database whose names mix accents and scripts.
 * Some tests create the form without showing it and call its edits, keys and actions directly. The
 * others run it modally, with the user's part queued beforehand through WhenShown. Lines and
 * Selected read the list back as text, so expectations name contacts rather than row numbers.
 * FContacts is the one table beneath the dialogs, and a test that adds a contact must call
 * ProcessExternalDataChange before it looks for the new line.
 */
#include "SelectContactForm.h"

#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "QueuedCalls.h"
#include "SysUtils.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

// Once the dialog is open, lets Answer act on it as the user would; an
// answer that leaves it open fails and aborts it, so the test ends.
void WhenShown(std::function<void(TSelectContactForm* Form)> Answer)
{
    // Queued before the dialog exists: ShowModal blocks the test, so the answer has to run from
    // inside its message loop.
    QueueCall([Answer] {
        TSelectContactForm* form = FindOpenForm<TSelectContactForm>();
        ASSERT_NE(form, nullptr);
        Answer(form);
        // Without a modal result ShowModal would not return and the test would hang, so the
        // failure is recorded and the dialog ended.
        if (form->ModalResult() == mrNone) {
            ADD_FAILURE() << "The dialog is still open.";
            form->SetModalResult(mrAbort);
        }
    });
}

class SelectContactFormTest : public ZelDatabaseTest {
protected:
    SelectContactFormTest()
    {
        AddContactLookups();
        // Accented and non-Latin names: the list and its search share one
        // collation, so "Élise" sorts beside "Elmer", not after "Zoe".
        const struct {
            Integer ID;
            const char16_t* FileAs;
        } rows[] = {{1, u"Zoe, Anna"},   {2, u"Élise, Marie"}, {3, u"Elmer, Bob"},
                    {4, u"Ørsted, Hans"}, {5, u"Дмитриев, Иван"}, {6, u"Adams, Carl"}};
        // The rows are inserted before the table is opened below, so they are there from its first
        // read.
        for (const auto& row : rows)
            AddContact(row.ID, u", FileAs, FileAsIsCustom", u", '" + WideString(row.FileAs) + u"', -1");
        FContacts = std::make_unique<TOrvContactTable>(nullptr);
        TTestZelConnection& connection = Open();
        connection.SetDefaultCountryID(840);
        FContacts->SetConnection(&connection);
        FContacts->Open();
    }

    static std::vector<WideString> Lines(TSelectContactForm& Form)
    {
        std::vector<WideString> lines;
        for (int i = 0; i < Form.ContactList->Items()->GetCount(); ++i)
            lines.push_back(Form.ContactList->Items()->Get(i));
        return lines;
    }

    // Gives "(none)" for no selection, so that the case table can state a miss as an expected
    // text.
    static WideString Selected(TSelectContactForm& Form)
    {
        const int index = Form.ContactList->ItemIndex();
        return index < 0 ? WideString(u"(none)") : Form.ContactList->Items()->Get(index);
    }

    // A member of the derived class, so it is destroyed before the base fixture beneath it.
    std::unique_ptr<TOrvContactTable> FContacts;
};

TEST_F(SelectContactFormTest, TypingSelectsTheFirstNameThatBeginsWithTheTextInAnyCase)
{
    std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(FContacts.get(), nullptr));
    EXPECT_EQ(form->Caption(), u"Select a contact...");
    EXPECT_FALSE(form->NoMatchBtn->Visible());
    EXPECT_EQ(Lines(*form), (std::vector<WideString>{u"Adams, Carl", u"Élise, Marie", u"Elmer, Bob", u"Ørsted, Hans",
                                                     u"Zoe, Anna", u"Дмитриев, Иван"}));

    // The misses take different paths. "яя" sorts after the last line and ends at the range check;
    // "Elx" stops at "Ørsted, Hans" and "Zz" at "Дмитриев, Иван", where the prefix comparison
    // rejects them. The empty text begins any line and so selects the first.
    const struct {
        const char16_t* Typed;
        const char16_t* Expected;
    } cases[] = {
        {u"é", u"Élise, Marie"},   {u"ÉLI", u"Élise, Marie"}, {u"elm", u"Elmer, Bob"},
        {u"ø", u"Ørsted, Hans"},   {u"дми", u"Дмитриев, Иван"}, {u"яя", u"(none)"}, {u"z", u"Zoe, Anna"},
        {u"Elx", u"(none)"},       {u"Zz", u"(none)"},        {u"", u"Adams, Carl"},
    };
    for (const auto& c : cases) {
        form->SearchEdit->SetText(c.Typed);
        EXPECT_EQ(Selected(*form), c.Expected) << Utf16ToUtf8(c.Typed);
        // Runs the action's update now, so that Enabled reflects the selection just made.
        form->OkAction->Update();
        EXPECT_EQ(form->OkAction->Enabled(), WideString(c.Expected) != u"(none)") << Utf16ToUtf8(c.Typed);
    }

    // The arrow keys of the search edit move the list's selection, which the edit then shows.
    form->SearchEdit->SetText(u"elm");
    Word key = VK_DOWN;
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    // A handled key comes back as 0.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Selected(*form), u"Ørsted, Hans");
    EXPECT_EQ(form->SearchEdit->Text(), u"Ørsted, Hans");
    key = VK_UP;
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    EXPECT_EQ(Selected(*form), u"Elmer, Bob");
    // Page Down from row 2 is clamped to the last row, 5, for any page of three rows or more.
    key = VK_NEXT;
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    EXPECT_EQ(Selected(*form), u"Дмитриев, Иван");
    // A key that does not move the selection must come back unchanged, or the edit could not
    // receive typed letters.
    key = u'a';
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    EXPECT_EQ(key, u'a');
}

TEST_F(SelectContactFormTest, TheListFollowsTheTableAndIsEmptyWhileItIsClosed)
{
    std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(FContacts.get(), nullptr));
    // Another program's change, as the table hears it.
    AddContact(7, u", FileAs, FileAsIsCustom", u", 'Brown, Amy', -1");
    FContacts->ProcessExternalDataChange(nullptr);
    // "Brown, Amy" belongs in row 1, between "Adams, Carl" and "Élise, Marie", so this checks the
    // sorting as well as the refresh.
    EXPECT_EQ(Lines(*form).at(1), u"Brown, Amy");
    // Contact 4 is made current before the table is set again, so a fill that left the table
    // elsewhere would show in GetQID.
    FContacts->Locate(u"ContactID", 4, {});
    form->SetContactTable(FContacts.get());
    EXPECT_EQ(FContacts->GetQID(), 4) << "the walk keeps the table's position";
    // Closing the table reaches FillList, which clears the list and adds nothing for an inactive
    // table.
    FContacts->Close();
    EXPECT_TRUE(Lines(*form).empty());
}

TEST_F(SelectContactFormTest, SelectContactIDGivesTheChosenContactOrTheSilentAbort)
{
    WhenShown([](TSelectContactForm* form) {
        // No initial text was set, so the dialog opens with no line selected.
        EXPECT_EQ(form->ContactList->ItemIndex(), -1);
        form->SearchEdit->SetText(u"ørs");
        form->OkBtn->Click();
    });
    EXPECT_EQ(SelectContactID(FContacts.get()), 4);

    // A double click takes the clicked line.
    WhenShown([](TSelectContactForm* form) {
        // Row 4 is "Zoe, Anna", contact 1. The index is set first and the LBN_SELCHANGE
        // notification then stands for the click, which makes ContactListClick copy the name into
        // the edit.
        form->ContactList->SetItemIndex(4);
        form->ContactList->Perform(CN_COMMAND, MakeLong(0, LBN_SELCHANGE), 0);
        EXPECT_EQ(form->SearchEdit->Text(), u"Zoe, Anna");
        form->ContactList->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(4, 4));
    });
    EXPECT_EQ(SelectContactID(FContacts.get()), 1);

    // The Cancel button and closing the window both end with a result other than mrOk, which
    // SelectContactID turns into EAbort.
    WhenShown([](TSelectContactForm* form) { form->CancelBtn->Click(); });
    EXPECT_THROW(SelectContactID(FContacts.get()), EAbort);
    WhenShown([](TSelectContactForm* form) { form->Close(); });
    EXPECT_THROW(SelectContactID(FContacts.get()), EAbort);
}

TEST_F(SelectContactFormTest, OfTwoContactsWithOneNameTheChosenLineStaysChosen)
{
    AddContact(8, u", FileAs, FileAsIsCustom", u", 'Smith, John', -1");
    AddContact(9, u", FileAs, FileAsIsCustom", u", 'Smith, John', -1");
    FContacts->ProcessExternalDataChange(nullptr);
    std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(FContacts.get(), nullptr));
    const std::vector<WideString> lines = Lines(*form);
    const int first = static_cast<int>(std::find(lines.begin(), lines.end(), u"Smith, John") - lines.begin());
    // Equal names must be neighbours, since the steps below reach the second line as first + 1.
    ASSERT_EQ(lines.at(first + 1), u"Smith, John");
    // Reads the ID from the line's object, because the test does not assume which of contacts 8
    // and 9 is listed first.
    const auto idOfLine = [&](int Line) {
        return static_cast<Integer>(reinterpret_cast<std::intptr_t>(form->ContactList->Items()->GetObject(Line)));
    };
    // The form is not shown here, so OK can be executed repeatedly and the ID read after each
    // choice.
    const auto chosen = [&] {
        form->OkAction->Execute();
        return form->ContactID();
    };

    // A click on the second line.
    form->ContactList->SetItemIndex(first + 1);
    form->ContactList->Perform(CN_COMMAND, MakeLong(0, LBN_SELCHANGE), 0);
    // A search for the text now in the edit would have moved the selection back to the first of
    // the two lines.
    EXPECT_EQ(form->ContactList->ItemIndex(), first + 1);
    EXPECT_EQ(chosen(), idOfLine(first + 1));

    // The down arrow from the first to the second, and back up.
    form->SearchEdit->SetText(u"smith");
    // "smith" is shorter than both full names and sorts before them, so typing it finds the first.
    EXPECT_EQ(form->ContactList->ItemIndex(), first);
    Word key = VK_DOWN;
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    EXPECT_EQ(form->ContactList->ItemIndex(), first + 1);
    EXPECT_EQ(chosen(), idOfLine(first + 1));
    // Moving up works by row as well, so the ID changes back although the name in the edit stays
    // the same.
    key = VK_UP;
    form->SearchEditKeyDown(form->SearchEdit, key, 0);
    EXPECT_EQ(chosen(), idOfLine(first));
}

TEST_F(SelectContactFormTest, AnInitialTextIsSearchedWhenTheDialogShows)
{
    std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(FContacts.get(), nullptr));
    form->SetInitialSearchText(u"ad");
    WhenShown([](TSelectContactForm* form) {
        EXPECT_EQ(form->ContactList->ItemIndex(), 0);
        // Searching moves the selection but does not complete the text: the edit still holds "ad"
        // while "Adams, Carl" is selected.
        EXPECT_EQ(form->SearchEdit->Text(), u"ad");
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(form->Handle()));
        SaveTestArtifact(image, "SelectContactForm");
        form->OkBtn->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // "Adams, Carl" was added as contact 6, though it is listed in row 0.
    EXPECT_EQ(form->ContactID(), 6);
}

} // namespace
