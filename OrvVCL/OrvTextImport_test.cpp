/*
 * Checks the import against a scratch database, files in a temporary folder and the import window.
 * The fixture holds a Person table with one stored contact, ID 7, so Stored() counts it along with
 * the imported rows, and a BeforePost rule that refuses the family name "Dup" while Matching is
 * true. Its Import wrapper gives the importer callbacks that set Matching and delete rows by SQL,
 * so tests can watch both. TScriptedAnswers replies to message boxes, and the window tests send
 * mouse input to the controls and read back what they show.
 */
#include "OrvTextImport.h"

#include "FormTestSupport.h"
#include "Messages.h"
#include "OrvTextImportForm.h"

#include "IntegerText.h"
#include "OrvADOConnection.h"
#include "OrvScratchDatabase.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "OrvTable.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>

namespace {

class TPerson : public TOrvTable {
public:
    explicit TPerson(TComponent* AOwner) : TOrvTable(AOwner)
    {
        // Two fields get a display name that differs from the field name, so a source heading can
        // match by either; LastEdit is barred from import.
        AddDisplayFieldMap(u"GivenName", u"Given Name");
        AddDisplayFieldMap(u"FamilyName", u"Family Name");
        NoImportFieldNames()->Add(u"LastEdit");
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TPerson>(u"TPerson", &TOrvTable::StaticClassInfo()).Build();
        return Info;
    }
};

// Answers message boxes from a script, in order, and keeps their texts.
struct TScriptedAnswers {
    std::deque<int> Answers;
    std::vector<WideString> Asked;
    TPromptHandler Former;
    explicit TScriptedAnswers(std::deque<int> AAnswers) : Answers(std::move(AAnswers))
    {
        // The handler captures this, so the object must stay in place while installed; the
        // destructor puts the former handler back.
        Former = SetPromptHandler([this](const TPromptRequest& Request) {
            Asked.push_back(Request.Text);
            // A question beyond the script is answered with Cancel, which makes the import throw
            // EAbort instead of waiting for a user.
            if (Answers.empty())
                return TPromptAnswer(IDCANCEL);
            const int Answer = Answers.front();
            Answers.pop_front();
            return TPromptAnswer(Answer);
        });
    }
    ~TScriptedAnswers() { SetPromptHandler(Former); }
};

std::string ReadBytes(const std::string& File)
{
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

class TextImport : public testing::Test {
protected:
    void SetUp() override
    {
        Connection.Execute(u"CREATE TABLE Person (PersonID LONG NOT NULL CONSTRAINT PersonID PRIMARY KEY, "
                           u"GivenName TEXT(50), FamilyName TEXT(50), Age LONG, LastEdit DATETIME)");
        // With this contact in place, an import that was taken back in full leaves a count of 1,
        // not 0.
        Connection.Execute(u"INSERT INTO Person VALUES (7, 'Stored', 'Dup', 50, #1/1/2005#)");
        Table.SetConnection(&Connection);
        Table.SetCommandType(cmdTableDirect);
        // A bare table name holds no WHERE, so ImportRows does not requery on the way in these
        // tests.
        Table.SetCommandText(u"Person");
        Table.SetIndexName(u"PersonID");
        Table.SetDataChangeType(30);
        // The table's own duplicate rule: a second "Dup" is refused while matching is on.
        Table.BeforePost = [this](TDataSet* DataSet) {
            // A plain Exception, not EAbort, so ImportRows asks whether to go on instead of giving
            // up at once.
            if (Matching && DataSet->FieldByName(u"FamilyName")->AsString() == u"Dup")
                throw Exception(u"Duplicate of contact (7) rejected.");
        };
        Table.Open();
    }

    void WriteSource(const std::string& Name, const std::string& Text)
    {
        std::ofstream(Folder.File(Name), std::ios::binary) << Text;
    }
    // Header plus Rows rows "Given<n>,Family<n>,<age>"; Age of row BadRow is "abc".
    std::string Rows(int Count, int BadRow = 0, int DupRow = 0)
    {
        // The four headings cover the ways of matching: by display name, by field name, by a name
        // that serves as both, and none at all for Notes. Row numbers start at 1, so the default 0
        // spoils no row; Rows(3, 0, 2) gives "G2,Dup,2,n" as its second row.
        std::string Text = "Given Name,FamilyName,Age,Notes\r\n";
        for (int I = 1; I <= Count; ++I)
            Text += "G" + std::to_string(I) + "," + (I == DupRow ? std::string("Dup") : "F" + std::to_string(I)) +
                    "," + (I == BadRow ? std::string("abc") : std::to_string(I)) + ",n\r\n";
        return Text;
    }
    Variant Scalar(const WideString& Sql)
    {
        Variant Value;
        GetSqlResult(&Connection, Sql, Value);
        return Value;
    }
    int Stored() { return Scalar(u"SELECT COUNT(*) FROM Person").AsInteger(); }
    WideString Import(TOrvTextImport& Importer, bool MatchDuplicates = true, TImportProgress Progress = nullptr)
    {
        // InitialMatching is fixed at true, as Matching starts out, so the setter is called only
        // when a test passes false.
        return Importer.Import(MatchDuplicates, true, [this](bool Value) { Matching = Value; },
                               [this](const std::vector<Integer>& IDs) {
                                   Deleted = IDs;
                                   for (Integer ID : IDs)
                                       Connection.Execute(u"DELETE FROM Person WHERE PersonID = " + IntToStr(ID));
                               },
                               Progress);
    }

    // Scratch comes first because Folder and Connection refer into it. Members are destroyed in
    // reverse order, so Table goes before the connection it uses.
    TOrvScratchDatabase Scratch;
    TTempFolder& Folder = Scratch.Folder;
    TOrvMdbConnection& Connection = Scratch.Connection;
    TPerson Table{nullptr};
    bool Matching = true;
    std::vector<Integer> Deleted;
};

TEST(TextImportNames, MapAndProblemFilesLieBesideTheSource)
{
    // The third root starts with the mark, which is searched for from the second character on, so
    // nothing is cut.
    struct {
        const char16_t* Root;
        const char16_t* Core;
    } Cases[] = {{u"list", u"list"}, {u"list_Problem records_1", u"list"}, {u"_Problem records_", u"_Problem records_"}};
    for (const auto& Case : Cases)
        EXPECT_EQ(CoreName(Case.Root), Case.Core) << Utf16ToUtf8(Case.Root);
    EXPECT_EQ(FieldMapFileName(u"/data/list_Problem records_1.csv"), u"/data/list_field map.map");
    TTempFolder Folder;
    EXPECT_EQ(ProblemRecordsFileName(Folder.WideFile("a.csv")), Folder.WideFile("a_Problem records_1.csv"));
    std::ofstream(Folder.File("a_Problem records_1.csv")) << "x";
    EXPECT_EQ(ProblemRecordsFileName(Folder.WideFile("a.csv")), Folder.WideFile("a_Problem records_2.csv"));
}

TEST_F(TextImport, ColumnsNamedLikeFieldsMapAndAColumnTheUserUnmappedStaysUnmapped)
{
    WriteSource("people.csv", Rows(2));
    TOrvTextImport Importer;
    Importer.Setup(Folder.WideFile("people.csv"), &Table);
    EXPECT_EQ(Importer.RecordCount(), 2);
    EXPECT_EQ(Importer.Mapping(0), u"Given Name");
    EXPECT_EQ(Importer.Mapping(1), u"Family Name") << "a field name maps to its display name";
    EXPECT_EQ(Importer.Mapping(2), u"Age");
    EXPECT_EQ(Importer.Mapping(3), u"");
    EXPECT_EQ(Importer.Targets()->IndexOf(u"LastEdit"), -1) << "no-import fields are not offered";
    // Age is freed, then Family Name goes to column 2 and back, so column 2 ends up empty while
    // Age is still in the list: the state for which the "." line is written.
    Importer.UnmapColumn(2);
    Importer.MoveMapping(1, 2);
    EXPECT_EQ(Importer.Mapping(2), u"Family Name");
    Importer.MoveMapping(2, 1);
    Importer.SaveFieldMappings();

    TOrvTextImport Again;
    // The name reduces to the core "people", so this second source reads the map just saved for
    // people.csv.
    WriteSource("people_Problem records_1.csv", Rows(1));
    Again.Setup(Folder.WideFile("people_Problem records_1.csv"), &Table);
    EXPECT_EQ(Again.Mapping(2), u"") << "the '.' line keeps Age unmapped";
    EXPECT_EQ(Again.Mapping(0), u"Given Name");
    EXPECT_EQ(Again.Mapping(1), u"Family Name");
}

TEST_F(TextImport, CancelAtTheMappingErrorOfRow40TakesBackThe39Rows)
{
    WriteSource("people.csv", Rows(45, 40));
    TOrvTextImport Importer;
    Importer.Setup(Folder.WideFile("people.csv"), &Table);
    // One Cancel is enough: the import is given up at the first question, and the one about
    // removing the mapping is not reached.
    TScriptedAnswers Answers({IDCANCEL});
    EXPECT_THROW(Import(Importer), EAbort);
    ASSERT_EQ(Answers.Asked.size(), 1u);
    EXPECT_NE(Answers.Asked[0].find(u"Mapping error [Age] -> [Age]\r\n\r\nDo you want to continue?"), WideString::npos)
        << Utf16ToUtf8(Answers.Asked[0]);
    // Rows 1 to 39 were posted; row 40 was only appended, so it is cancelled and has no ID to
    // delete.
    EXPECT_EQ(Deleted.size(), 39u);
    EXPECT_EQ(Stored(), 1) << "only the contact stored before";
    EXPECT_TRUE(Matching);
}

TEST_F(TextImport, ARefusedRowGoesToTheProblemRecordsFileAndTheStoredContactIsUntouched)
{
    std::string Source = Rows(3, 0, 2);
    Source.replace(Source.find("G2"), 2, "\xE5\x8C\x97\xE4\xBA\xAC"); // a name the system code page cannot hold
    WriteSource("people.csv", "\xEF\xBB\xBF" + Source);
    // The second pass imports the same source again, so its problem file must take number 2 rather
    // than overwrite the first.
    for (int Attempt = 1; Attempt <= 2; ++Attempt) {
        TOrvTextImport Importer;
        Importer.Setup(Folder.WideFile("people.csv"), &Table);
        // A refused post asks one question only, so one Yes per pass is enough.
        TScriptedAnswers Answers({IDYES});
        const WideString Problems = Import(Importer);
        EXPECT_EQ(Problems, Folder.WideFile("people_Problem records_" + std::to_string(Attempt) + ".csv"));
        ASSERT_EQ(Answers.Asked.size(), 1u);
        EXPECT_EQ(Answers.Asked[0], u"Duplicate of contact (7) rejected.\r\n\r\nDo you want to continue?\r\n\r\n"
                                    u"If you choose to continue, this record will be saved for future attempts.");
    }
    // The headings are the source's own, not display names, and the unmapped Notes column is kept,
    // so the file can be imported like the source.
    EXPECT_EQ(ReadBytes(Folder.File("people_Problem records_1.csv")),
              "\xEF\xBB\xBF\"Given Name\",\"FamilyName\",\"Age\",\"Notes\"\r\n"
              "\"\xE5\x8C\x97\xE4\xBA\xAC\",\"Dup\",\"2\",\"n\"\r\n");
    // The stored contact plus rows 1 and 3 of both passes: 1 + 2 * 2 = 5.
    EXPECT_EQ(Stored(), 5);
    EXPECT_EQ(Scalar(u"SELECT GivenName FROM Person WHERE PersonID = 7").AsWideString(), u"Stored");
}

TEST_F(TextImport, WithoutMatchingDuplicatesAreImportedAndTheSwitchIsRestored)
{
    WriteSource("people.csv", Rows(3, 0, 2));
    TOrvTextImport Importer;
    Importer.Setup(Folder.WideFile("people.csv"), &Table);
    bool MatchingDuringImport = true;
    // Import has put the switch back by the time it returns, so the value in force has to be
    // caught while a row is posted.
    Table.AfterPost = [&](TDataSet*) { MatchingDuringImport = Matching; };
    // With no answers scripted, any question would be cancelled and the import would throw.
    TScriptedAnswers Answers({});
    EXPECT_EQ(Import(Importer, false), u"");
    EXPECT_FALSE(MatchingDuringImport);
    EXPECT_TRUE(Matching);
    EXPECT_EQ(Stored(), 4);
    EXPECT_TRUE(Answers.Asked.empty());
}

TEST_F(TextImport, AFailureAfterAddedRowsTakesThemBackAndSaysSo)
{
    WriteSource("people.csv", Rows(3, 2));
    TOrvTextImport Importer;
    Importer.Setup(Folder.WideFile("people.csv"), &Table);
    // Yes continues past row 2's bad age and No keeps the Age mapping, so row 2 is posted without
    // an age. The counter then fails at row 3 before that row is appended, leaving two added rows
    // to take back.
    TScriptedAnswers Answers({IDYES, IDNO});
    try {
        Import(Importer, true, [](const WideString& Counter) {
            if (Counter == u"3 of 3")
                throw Exception(u"disk full");
        });
        FAIL() << "nothing raised";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"disk full\r\n\r\nNo records were imported.");
    }
    EXPECT_EQ(Answers.Asked.size(), 2u) << "the mapping error of row 2 was continued without removing the mapping";
    EXPECT_EQ(Stored(), 1);
}

TEST_F(TextImport, TheWindowShowsTheMappingAndDoubleClicksChangeIt)
{
    WriteSource("people.csv", Rows(3));
    TOrvTextImportForm Form(nullptr);
    Form.SetupForm(Folder.WideFile("people.csv"), &Table);
    Form.SetDuplicateMatching(true, [this](bool Value) { Matching = Value; });
    EXPECT_EQ(Form.Caption(), Folder.WideFile("people.csv"));
    EXPECT_EQ(Form.DataLabel->Caption(), u"Data Being Imported (3 records)");
    EXPECT_EQ(Form.MapGrid->Cells(0, 1), u"FamilyName");
    EXPECT_EQ(Form.MapGrid->Cells(1, 1), u"Family Name");
    ShowAndSaveTestArtifact(Form, "TextImport");

    // The point lies two pixels inside the Age row's target cell; the double-click must unmap the
    // row it hits, not the one selected before.
    const TRect Age = Form.MapGrid->CellRect(1, 2);
    Form.MapGrid->Perform(WM_LBUTTONDBLCLK, 0, PointToLParam(Age.Left + 2, Age.Top + 2));
    EXPECT_EQ(Form.MapGrid->Cells(1, 2), u"");
    ASSERT_EQ(Form.TargetList->Items()->IndexOf(u"Age"), 0);
    // Row 3 is Notes, which has no target yet; Age is the only free field, hence list index 0.
    Form.MapGrid->SetRow(3);
    Form.TargetList->SetItemIndex(0);
    Form.TargetList->Perform(WM_LBUTTONDBLCLK, 0, PointToLParam(2, 2));
    EXPECT_EQ(Form.MapGrid->Cells(1, 3), u"Age") << "Notes now goes to Age";

    // Notes holds "n", which Age cannot take, so each of the three rows raises a mapping error
    // with two questions: Yes to continue, No to keep the mapping. That makes six answers.
    TScriptedAnswers Answers({IDYES, IDNO, IDYES, IDNO, IDYES, IDNO});
    Form.MatchCheck->SetChecked(false);
    Form.ConvertButtonClick(nullptr);
    EXPECT_EQ(Form.ModalResult(), mrOk);
    EXPECT_EQ(Form.StatusBar->SimpleText(), u"3 of 3");
    // The three rows are still posted, without an age, beside the stored contact.
    EXPECT_EQ(Stored(), 4);
    EXPECT_TRUE(Matching);
    Form.SaveFieldMappings();
    TOrvStringList Map;
    Map.LoadFromFile(Folder.WideFile("people_field map.map"));
    EXPECT_EQ(Map.Values(u"Notes"), u"Age");
}

// The fields of the grid's rows and the fields left in the list.
struct TShownMapping {
    std::vector<WideString> Rows;
    std::vector<WideString> List;
    friend bool operator==(const TShownMapping&, const TShownMapping&) = default;
    friend std::ostream& operator<<(std::ostream& Out, const TShownMapping& M)
    {
        for (const auto& R : M.Rows)
            Out << "[" << Utf16ToUtf8(R) << "]";
        Out << " list:";
        for (const auto& L : M.List)
            Out << " " << Utf16ToUtf8(L);
        return Out;
    }
};

// Reads the controls rather than the importer, so a change that was not shown again would be
// noticed.
TShownMapping Shown(TOrvTextImportForm& Form)
{
    TShownMapping M;
    for (int Row = 0; Row < Form.MapGrid->RowCount(); ++Row)
        M.Rows.push_back(Form.MapGrid->Cells(1, Row));
    for (int I = 0; I < Form.TargetList->Items()->Count(); ++I)
        M.List.push_back(Form.TargetList->Items()->Get(I));
    return M;
}

// Rows: Given Name, FamilyName, Age, Notes; mapped to Given Name, nothing,
// Age and nothing once FamilyName is unmapped, with Family Name in the list.
TEST_F(TextImport, DraggingMapsMovesAndUnmapsTheFields)
{
    WriteSource("people.csv", Rows(3));
    constexpr int List = -1;  // the field list
    constexpr int Below = 4;  // the grid below its last row
    struct Case {
        const char* Name;
        WideString ListField; // dragged from the list when not empty
        int From;             // else the grid row dragged
        int To;               // a grid row, Below or List
        TShownMapping After;
    };
    const TShownMapping Start{{u"Given Name", u"", u"Age", u""}, {u"Family Name"}};
    // In the move onto a mapped row, row 0 gives up Given Name, which stands after Family Name
    // because the list is sorted.
    const std::vector<Case> Cases = {
        {"a field from the list onto an unmapped row", u"Family Name", 0, 3,
         {{u"Given Name", u"", u"Age", u"Family Name"}, {}}},
        {"a field from the list onto a mapped row: its field returns to the list", u"Family Name", 0, 2,
         {{u"Given Name", u"", u"Family Name", u""}, {u"Age"}}},
        {"a mapped row onto an unmapped row", u"", 2, 3, {{u"Given Name", u"", u"", u"Age"}, {u"Family Name"}}},
        {"a mapped row onto a mapped row", u"", 2, 0, {{u"Age", u"", u"", u""}, {u"Family Name", u"Given Name"}}},
        {"a mapped row onto the list", u"", 2, List, {{u"Given Name", u"", u"", u""}, {u"Age", u"Family Name"}}},
        {"an unmapped row drags nothing", u"", 3, 0, Start},
        {"a row onto itself", u"", 2, 2, Start},
        {"a field onto the grid below its rows", u"Family Name", 0, Below, Start},
        {"a field onto the list", u"Family Name", 0, List, Start},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new window per case; no mapping is saved in between, so each one starts from matching
        // by name.
        TOrvTextImportForm Form(nullptr);
        Form.SetupForm(Folder.WideFile("people.csv"), &Table);
        // Row 1 is FamilyName; unmapping it gives the state in Start.
        Form.GridRowDoubleClicked(1);
        Form.Show();
        ASSERT_EQ(Shown(Form), Start);
        const auto Middle = [](const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; };
        TControl* Target = C.To == List ? static_cast<TControl*>(Form.TargetList) : Form.MapGrid;
        // Below lies 30 pixels under the last row, where ColumnAt finds no column and the drop is
        // refused.
        const TPoint To = C.To == List    ? TPoint{10, 10}
                          : C.To == Below ? TPoint{20, Form.MapGrid->CellRect(1, 3).Bottom + 30}
                                          : Middle(Form.MapGrid->CellRect(1, C.To));
        if (!C.ListField.empty()) {
            // The press chooses the field under it, as the list's own widget does.
            Form.TargetList->SetItemIndex(Form.TargetList->Items()->IndexOf(C.ListField));
            DragWithTheMouse(Form.TargetList, {10, 10}, Target, To);
        } else {
            // The press lands on the source-name cell; only its row matters to ColumnAt, so either
            // grid column would start the drag.
            DragWithTheMouse(Form.MapGrid, Middle(Form.MapGrid->CellRect(0, C.From)), Target, To);
        }
        EXPECT_EQ(Shown(Form), C.After);
        // A refused drop must end the drag as well.
        EXPECT_FALSE(Form.MapGrid->Dragging() || Form.TargetList->Dragging());
    }
}

TEST_F(TextImport, ControlAndARightClickOnTheListExportTheFieldsLeftThere)
{
    WriteSource("people.csv", Rows(1));
    TOrvTextImportForm Form(nullptr);
    Form.SetupForm(Folder.WideFile("people.csv"), &Table);
    Form.GridRowDoubleClicked(1);
    Form.GridRowDoubleClicked(2);
    Form.Show();
    int Popups = 0;
    Form.ExportMenu->OnPopup = [&](TObject*) { ++Popups; };
    Form.TargetList->Perform(WM_RBUTTONDOWN, MK_RBUTTON, PointToLParam(10, 10));
    Form.TargetList->Perform(WM_RBUTTONUP, 0, PointToLParam(10, 10));
    EXPECT_EQ(Popups, 0) << "a plain right click offers nothing";
    // MK_CONTROL in the message is what reaches the handler as ssCtrl.
    Form.TargetList->Perform(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, PointToLParam(10, 10));
    Form.TargetList->Perform(WM_RBUTTONUP, MK_CONTROL, PointToLParam(10, 10));
    ASSERT_EQ(Popups, 1);
    EXPECT_EQ(Form.ExportFieldNames1->Caption(), u"Export Field Names");

    const WideString Chosen = Folder.WideFile("fields.txt");
    // Answers the save dialog with OK and the chosen path, so the export runs without a user.
    TPromptHandler Former = SetPromptHandler([&](const TPromptRequest&) { return TPromptAnswer(IDOK, {Chosen}); });
    Form.ExportFieldNames1->Click();
    SetPromptHandler(Former);
    TOrvStringList Saved;
    Saved.LoadFromFile(Chosen);
    // Age comes first although it was unmapped last, as the list is sorted.
    EXPECT_EQ(Saved.Text(), u"Age\r\nFamily Name\r\n");
}

TEST(TextImportPrompt, NoTableIsAnInternalError)
{
    // The null check comes before the open dialog, so no prompt appears and the callbacks can be
    // null here.
    EXPECT_THROW(PromptToImportText(nullptr, true, nullptr, nullptr), EOrvInternalError);
}

} // namespace
