/*
 * Drives the query editor form against a real scratch database, with the prompts answered from a
 * script instead of by a user. The fixture saves two select queries and one delete query before
 * the connection is reopened; the tests then build a form on it, or let the link open one, pick
 * items in the list box and call the action handlers directly. Results are checked both in the
 * form and in the file, through GetQuerySQL or GetProcedureSQL. An answer has to be queued in
 * Prompts before the handler that asks for it is called.
 */
#include "OrvSqlQueryEditorForm.h"

#include "FormTestSupport.h"
#include "RichEditPositions.h"
#include "OpenForms.h"
#include "OrvADOConnection.h"
#include "OrvAccessLink.h"
#include "OrvScratchDatabase.h"
#include "OrvSqlFieldsLookupForm.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSqlQueryResultsForm.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace {

class QueryEditor : public testing::Test {
protected:
    void SetUp() override
    {
        Connection.Execute(u"CREATE TABLE Contact (ContactID LONG, FileAs TEXT(50))");
        Connection.Execute(u"INSERT INTO Contact VALUES (1, 'Ann')");
        // The two SELECT statements are listed as views and the DELETE as a procedure, so the
        // editor's list gets both headers.
        CreateDAOQueryDef(File(), u"", u"Query1", u"SELECT FileAs FROM Contact");
        CreateDAOQueryDef(File(), u"", u"Query2", u"SELECT ContactID FROM Contact");
        CreateDAOQueryDef(File(), u"", u"Clear", u"DELETE * FROM Contact");
        // As a query database opens: with its saved queries in place.
        const WideString QueryDatabase = File();
        // The file name was taken while the connection was still open. Closing and reopening makes
        // the connection start on a file that already holds the three queries.
        Connection.Close();
        Connection.SetMdbFileName(QueryDatabase);
        Connection.Open();
    }
    WideString File() const { return Scratch.Connection.MdbFileName(); }
    static std::vector<WideString> Items(TOrvSqlQueryEditorForm& Form)
    {
        std::vector<WideString> Out;
        for (int I = 0; I < Form.ListBox1->Items()->Count(); ++I)
            Out.push_back(Form.ListBox1->Items()->Strings(I));
        return Out;
    }
    // Calls the click handler itself after setting the index, so the form reacts as to a user's
    // click. A name missing from the list gives index -1, which means no selection.
    static void Select(TOrvSqlQueryEditorForm& Form, const WideString& Name)
    {
        Form.ListBox1->SetItemIndex(Form.ListBox1->Items()->IndexOf(Name));
        Form.ListBox1Click(nullptr);
    }
    // Updates the action first, because Enabled only holds the outcome of the last update.
    static bool Enabled(TOrvAction* Action)
    {
        Action->Update();
        return Action->Enabled();
    }

    // Declared before Connection, which is a reference into it; members are initialised in this
    // order.
    TOrvScratchDatabase Scratch;
    TOrvMdbConnection& Connection = Scratch.Connection;
    TScriptedPrompts Prompts;
};

TEST_F(QueryEditor, TheListShowsHeadersAndAHeaderEmptiesTheMemoAndDisablesTheQueryButtons)
{
    TOrvSqlQueryEditorForm Form(nullptr, &Connection);
    EXPECT_EQ(Items(Form),
              (std::vector<WideString>{u"---VIEWS---", u"Query1", u"Query2", u"---PROCEDURES---", u"Clear"}));
    // The first item is a header: the first query is shown instead.
    EXPECT_EQ(Form.SelectedName(), u"Query1");
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT FileAs FROM Contact");
    Form.Show();
    // Brings the buttons to their current states before the picture is taken.
    Form.UpdateActions();
    ShowAndSaveTestArtifact(Form, "QueryEditor");

    // A header has no SQL, so the memo is emptied and whatever needs a query is disabled. New
    // needs none and stays available.
    Select(Form, u"---PROCEDURES---");
    EXPECT_EQ(Form.Memo1->Text(), u"");
    for (TOrvAction* Action : {Form.RunAction, Form.SaveAction, Form.DeleteAction, Form.RenameAction})
        EXPECT_FALSE(Enabled(Action));
    EXPECT_TRUE(Enabled(Form.NewAction));

    // A procedure can be saved and deleted, not run or renamed.
    Select(Form, u"Clear");
    EXPECT_EQ(Form.Memo1->Text(), u"DELETE * FROM Contact");
    // Loading a query into the memo must not count as an edit, so Save stays off until the text is
    // changed below.
    EXPECT_FALSE(Form.Modified());
    EXPECT_FALSE(Enabled(Form.SaveAction));
    Form.Memo1->SetText(u"DELETE * FROM Contact WHERE ContactID = 2");
    EXPECT_TRUE(Form.Modified());
    EXPECT_TRUE(Enabled(Form.SaveAction));
    EXPECT_TRUE(Enabled(Form.DeleteAction));
    EXPECT_FALSE(Enabled(Form.RunAction));
    EXPECT_FALSE(Enabled(Form.RenameAction));
    Form.SaveActionExecute(nullptr);
    // Read back from the file and not from the memo, to prove that the save reached the database.
    EXPECT_EQ(GetProcedureSQL(File(), u"Clear"), u"DELETE * FROM Contact WHERE ContactID = 2");
    EXPECT_EQ(Form.SelectedName(), u"Clear");
    EXPECT_FALSE(Form.Modified());
}

TEST_F(QueryEditor, NewOffersTheFirstFreeNameAndRenameAndDeleteKeepTheSelectionInPlace)
{
    TOrvSqlQueryEditorForm Form(nullptr, &Connection);
    Select(Form, u"Query2");
    Form.Memo1->SetText(u"SELECT * FROM Contact");
    // OK without a typed text accepts the proposal. Query1 and Query2 are taken, so the first free
    // number gives Query3.
    Prompts.Answers.emplace_back(IDOK); // the name offered
    Form.NewActionExecute(nullptr);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0], u"New Query: Please enter the name of the new query:");
    EXPECT_EQ(GetQuerySQL(File(), u"Query3"), u"SELECT * FROM Contact");
    // New saves the edited memo under the new name only; Query2, selected during the edit, keeps
    // its old SQL.
    EXPECT_EQ(GetQuerySQL(File(), u"Query2"), u"SELECT ContactID FROM Contact");
    EXPECT_EQ(Form.SelectedName(), u"Query3");
    EXPECT_EQ(Form.ProposeNewQueryName(), u"Query4");

    // A name the user types is a name, whatever it holds.
    const WideString Odd = u"O'Brien's [list]; DROP TABLE Contact";
    // Quote, brackets and semicolon would break a statement that had the name pasted in unquoted.
    // The name has to survive renaming, reading back and running as plain data.
    Prompts.Type(Odd);
    Form.RenameActionExecute(nullptr);
    EXPECT_EQ(Prompts.Asked.back(), u"Rename Query: Please rename the query:");
    EXPECT_EQ(Form.SelectedName(), Odd);
    EXPECT_EQ(GetQuerySQL(File(), Odd), u"SELECT * FROM Contact");
    EXPECT_EQ(Form.ListBox1->Items()->IndexOf(u"Query3"), -1);

    // The handler returns nothing, but the results window is owned by Application. It is therefore
    // found as the component added last, at index Before.
    const int Before = Application()->ComponentCount();
    Form.RunActionExecute(nullptr);
    ASSERT_EQ(Application()->ComponentCount(), Before + 1);
    auto* Results = dynamic_cast<TOrvSqlQueryResultsForm*>(Application()->Components(Before));
    ASSERT_NE(Results, nullptr);
    EXPECT_EQ(Results->Caption(), Odd);
    // Contact holds the single row inserted in SetUp.
    EXPECT_EQ(Results->CountLabel->Caption(), u"1");
    // Nobody closes the window here, so it is deleted by hand; otherwise it would outlive the
    // test's connection.
    delete Results;

    Select(Form, u"Query1");
    // The first answer refuses and must leave list and selection as they are; only the second one
    // deletes.
    Prompts.Press(IDNO);
    Form.DeleteActionExecute(nullptr);
    EXPECT_EQ(Prompts.Asked.back(), u"Confirm: Are you sure you want to delete \"Query1\"?");
    EXPECT_EQ(Form.SelectedName(), u"Query1");
    Prompts.Press(IDYES);
    Form.DeleteActionExecute(nullptr);
    // Query1 stood at index 1, right behind the header. After the deletion Query2 has moved up to
    // index 1.
    EXPECT_EQ(Items(Form), (std::vector<WideString>{u"---VIEWS---", u"Query2", Odd, u"---PROCEDURES---", u"Clear"}));
    // The place of the deleted query keeps the selection.
    EXPECT_EQ(Form.SelectedName(), u"Query2");
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT ContactID FROM Contact");
}

TEST_F(QueryEditor, TheFieldLookupStandsLeftOfTheEditorAndAddsNamesAtTheCaret)
{
    TOrvSqlQueryEditorForm Form(nullptr, &Connection);
    Form.Show();
    Form.Memo1->SetText(u"SELECT  FROM Contact");
    // Puts the caret between the two blanks, behind the seven characters of "SELECT ".
    Form.Memo1->SetSelStart(7);
    Form.FieldsActionExecute(nullptr);
    TOrvSqlFieldsLookupForm* Lookup = Form.FieldsLookup();
    ASSERT_NE(Lookup, nullptr);
    EXPECT_TRUE(Lookup->Visible());
    EXPECT_EQ(Lookup->Owner(), &Form);
    EXPECT_GE(Lookup->Left(), 0);
    // The editor moves to the lookup's right edge unless it would then leave the screen. With that
    // edge at 300, an editor 800 wide and a screen of 1000, it goes to 200 and overlaps the
    // lookup.
    EXPECT_EQ(Form.Left(), std::min(Lookup->Left() + Lookup->Width(), Screen()->Width() - Form.Width()));

    std::vector<WideString> Tables;
    for (int I = 0; I < Lookup->TablesList->Items()->Count(); ++I)
        Tables.push_back(Lookup->TablesList->Items()->Strings(I));
    // Views stand beside the tables as sources of fields; the procedure Clear is left out.
    EXPECT_EQ(Tables, (std::vector<WideString>{u"Contact", u"Query1", u"Query2"}));
    // A query saved in the editor is there at the next showing, with its fields.
    Form.Memo1->SetText(u"SELECT ContactID AS Number FROM Contact");
    Prompts.Type(u"Numbers");
    Form.NewActionExecute(nullptr);
    Lookup->Close();
    Form.FieldsActionExecute(nullptr);
    Lookup->TablesList->SetItemIndex(Lookup->TablesList->Items()->IndexOf(u"Numbers"));
    Lookup->TablesListClick(nullptr);
    // The query's one column appears under its alias, not as ContactID.
    ASSERT_EQ(Lookup->FieldsList->Items()->Count(), 1);
    EXPECT_EQ(Lookup->FieldsList->Items()->Strings(0), u"Number");
    Lookup->TablesList->SetItemIndex(0);
    Lookup->TablesListClick(nullptr);
    Form.Memo1->SetText(u"SELECT  FROM Contact");
    Form.Memo1->SetSelStart(7);
    // Changing the SQL must leave the choice made in the lookup alone.
    EXPECT_EQ(Lookup->TablesList->ItemIndex(), 0);
    ASSERT_EQ(Lookup->FieldsList->Items()->Count(), 2);
    EXPECT_EQ(Lookup->FieldsList->Items()->Strings(1), u"FileAs");
    ShowAndSaveTestArtifact(*Lookup, "FieldLookup");

    Lookup->FieldsList->SetItemIndex(1);
    Lookup->AddButtonClick(nullptr);
    // The name brings a blank on each side. The caret stood between two blanks, so two now stand
    // before and after it.
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT  FileAs  FROM Contact");
    // Enter in the tables list takes the table's name.
    Word Key = VK_RETURN;
    Lookup->ListKeyDown(Lookup->TablesList, Key, TShiftState());
    // Zero marks the key as used up.
    EXPECT_EQ(Key, 0);
    // The caret was left behind the inserted field, so the table's name lands between FileAs and
    // FROM.
    EXPECT_NE(Form.Memo1->Text().find(u" Contact  FROM"), WideString::npos);

    // The lookup is made once.
    Form.FieldsActionExecute(nullptr);
    EXPECT_EQ(Form.FieldsLookup(), Lookup);
}

// The point of the memo's first line where the caret goes before character Index.
TPoint PointOfCharacter(TCustomMemo* Memo, int Index)
{
    // Tries the pixels from the left and takes the first one the memo maps to Index, so the test
    // does not depend on the widths of the font.
    for (int X = 0; X < Memo->ClientWidth(); ++X)
        if (Memo->Perform(EM_CHARFROMPOS, 0, PointToLParam(X, 8)) == Index)
            return {X, 8};
    // This records a failure without ending the test; the empty point only gives the caller
    // something to go on with.
    ADD_FAILURE() << "no point of character " << Index;
    return {};
}

TEST_F(QueryEditor, NamesDraggedFromTheLookupGoInWhereTheyAreDropped)
{
    TOrvSqlQueryEditorForm Form(nullptr, &Connection);
    Form.Show();
    Form.FieldsActionExecute(nullptr);
    TOrvSqlFieldsLookupForm* Lookup = Form.FieldsLookup();
    ASSERT_NE(Lookup, nullptr);
    Form.Memo1->SetText(u"SELECT  FROM ");
    // The caret is kept away from the drop point, so that an insertion at the caret would show up
    // in the text.
    Form.Memo1->SetSelStart(0);
    Lookup->FieldsList->SetItemIndex(1);

    // A field goes in at the character under the mouse, not at the caret.
    DragWithTheMouse(Lookup->FieldsList, {5, 5}, Form.Memo1, PointOfCharacter(Form.Memo1, 7));
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT  FileAs  FROM ");
    // A table goes in as itself although a field is chosen; past the line's end is its end.
    DragWithTheMouse(Lookup->TablesList, {5, 5}, Form.Memo1, {Form.Memo1->ClientWidth() - 12, 8});
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT  FileAs  FROM  Contact ");
    // Nothing else takes a name: dropped on a button, it is gone.
    DragWithTheMouse(Lookup->FieldsList, {5, 5}, Form.CloseButton, {5, 5});
    EXPECT_EQ(Form.Memo1->Text(), u"SELECT  FileAs  FROM  Contact ");
    // The drag has to end even though no control accepted the drop.
    EXPECT_FALSE(Lookup->FieldsList->Dragging());
}

TEST_F(QueryEditor, TheLinkOpensTheEditorOnItsQueryDatabaseOnly)
{
    TOrvAccessLink Link(nullptr);
    int Asked = 0;
    Link.BeforeQuery = [&](TObject*) { ++Asked; };
    try {
        Link.EditQueries();
        FAIL() << "the editor opened without a query database";
    } catch (const EOrvInternalError& E) {
        EXPECT_NE(E.Message().find(u"No database open to run query."), WideString::npos);
    }
    const WideString QueryDatabase = File();
    // Lets go of the file before the link opens it through a connection of its own.
    Connection.Close();
    Link.SetQueryMDB(QueryDatabase);
    WideString Shown;
    // The editor is modal, so EditQueries returns only after it is closed. The call that reads the
    // selection and clicks Close is queued beforehand and runs inside the modal loop; without it
    // the test would hang.
    QueueCall([&] {
        auto* Form = FindOpenForm<TOrvSqlQueryEditorForm>();
        ASSERT_NE(Form, nullptr);
        Shown = Form->SelectedName();
        Form->CloseButton->Click();
    });
    Link.EditQueries();
    EXPECT_EQ(Shown, u"Query1");
    // EditQueries was called twice, and the event count is 2 although the first call was refused.
    EXPECT_EQ(Asked, 2);
}

} // namespace
