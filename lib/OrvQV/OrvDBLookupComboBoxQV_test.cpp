#include "OrvDBLookupComboBoxQV.h"

#include "DBTestDataSet.h"
#include "OrvForms.h"
#include "WinUser.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The list rows; every bookmark of a row is valid.
struct TListData : TTestDataSet {
    bool BookmarkValid(const TBookmark& Bookmark) const override { return !Bookmark.empty(); }
};

struct OrvDBLookupComboBoxQV : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TListData Phases;
    TDataSource PhaseSource{nullptr};
    TTestDataSet Contacts;
    TDataSource ContactSource{nullptr};
    TOrvDBLookupComboBoxQV* Box = nullptr;

    void SetUp() override
    {
        Phases.Columns = {{u"ZelPhaseID", ftInteger}, {u"Description", ftWideString, 40}, {u"Note", ftWideString, 40}};
        Phases.Rows = {{Variant(1), Variant(u"Contact"), Variant(u"first")},
                       {Variant(2), Variant(u"Appointment"), Variant(u"second")},
                       {Variant(3), Variant(u"Ask"), Variant(u"third")},
                       {Variant(4), Variant(u"Partner"), Variant(u"last")}};
        Phases.Open();
        PhaseSource.SetDataSet(&Phases);
        Contacts.Columns = {{u"Name", ftWideString, 40}, {u"ZelPhaseID", ftInteger}};
        Contacts.Rows = {{Variant(u"Ann"), Variant(2)}};
        Contacts.Open();
        ContactSource.SetDataSet(&Contacts);

        Box = new TOrvDBLookupComboBoxQV(Form.get());
        Box->SetParent(Form.get());
        Box->SetListSource(&PhaseSource);
        Box->SetKeyField(u"ZelPhaseID");
        Box->SetListField(u"Description;Note");
        Box->SetDataSource(&ContactSource);
        Box->SetDataField(u"ZelPhaseID");
    }

    Variant Stored() { return Contacts.FieldByName(u"ZelPhaseID")->Value(); }
};
} // namespace

TEST_F(OrvDBLookupComboBoxQV, ListsTheRowsAndShowsTheKeysText)
{
    ASSERT_EQ(Box->Items()->Count(), 4);
    EXPECT_EQ(Box->Items()->Get(3), u"Partner");
    EXPECT_EQ(Box->Text(), u"Appointment");
    EXPECT_EQ(Box->ItemIndex(), 1);
    EXPECT_EQ(Box->LookupControl()->TabWidths().size(), 2u);

    // Picking an entry writes its key.
    Box->LookupControl()->SelectItem(u"partner");
    EXPECT_EQ(Stored().AsInteger(), 4);
    EXPECT_EQ(Box->Text(), u"Partner");

    // Editing one list row renames only its entry.
    Phases.First();
    Phases.Edit();
    Phases.FieldByName(u"Description")->SetValue(Variant(u"First contact"));
    Phases.Post();
    EXPECT_EQ(Box->Items()->Get(0), u"First contact");
    EXPECT_EQ(Box->Items()->Count(), 4);
}

TEST_F(OrvDBLookupComboBoxQV, LeavingWithATypedTextPicksTheNearestRow)
{
    struct Case {
        const char16_t* Typed;
        int ExpectedKey;
    };
    // "A" begins two rows: the first in list order wins; a text that begins
    // no row falls back to the row selected last (Appointment, then Ask).
    for (const Case& C : {Case{u"As", 3}, Case{u"A", 2}, Case{u"zzz", 2}}) {
        Box->SetText(C.Typed);
        EXPECT_TRUE(Box->ResetContents(true)) << Utf16ToUtf8(C.Typed);
        EXPECT_EQ(Stored().AsInteger(), C.ExpectedKey) << Utf16ToUtf8(C.Typed);
    }
    Box->SetText(u"");
    EXPECT_FALSE(Box->ResetContents(true)); // an empty text stays
    Box->SetText(u"Ask");
    EXPECT_FALSE(Box->ResetContents(true)); // names a row already
}

TEST_F(OrvDBLookupComboBoxQV, EscapeNullValueKeyAndReadOnly)
{
    // Escape with an edited text goes back to the row selected last.
    Box->SetText(u"Appx");
    SendMessageW(Box->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Box->Text(), u"Appointment");
    EXPECT_EQ(Stored().AsInteger(), 2);

    // The null-value key clears the field; other keys do not.
    Box->SetNullValueKey(VK_DELETE);
    SendMessageW(Box->Handle(), WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_EQ(Stored().AsInteger(), 2);
    SendMessageW(Box->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(Stored().IsNull());
    EXPECT_EQ(Box->Text(), u"");

    Contacts.Cancel();
    Box->SetReadOnly(true);
    Box->LookupControl()->SelectItem(u"Ask");
    EXPECT_EQ(Stored().AsInteger(), 2);
    EXPECT_EQ(Box->Text(), u"Appointment");
}
