/*
 * Checks what data links hear and report as a test data set opens, scrolls, edits, closes and is
 * freed. A recording link turns its virtual calls into a list of words, so the tests can compare
 * the order of events as well as the final state. The field link is tested through its event
 * handlers, with a string standing in for the control's text.
 */
#include "DBTestDataSet.h"

#include <gtest/gtest.h>

namespace {

// A link that writes down what it hears.
class TRecordingLink : public TDataLink {
public:
    std::vector<std::string> Heard;
    int LastScroll = 0;

protected:
    void ActiveChanged() override { Heard.push_back(Active() ? "active" : "inactive"); }
    void EditingChanged() override { Heard.push_back(Editing() ? "editing" : "browsing"); }
    void DataSetChanged() override { Heard.push_back("changed"); }
    // Kept apart from "changed", which the inherited version would have recorded.
    void DataSetScrolled(int Distance) override
    {
        LastScroll = Distance;
        Heard.push_back("scrolled");
    }
    void RecordChanged(TField*) override { Heard.push_back("record"); }
};

// Source is declared after Data and so is destroyed first, while the data set it must leave still
// exists.
struct LinksFixture : ::testing::Test {
    TTestDataSet Data;
    TDataSource Source{nullptr};

    LinksFixture()
    {
        Data.Columns = {{u"ID", ftInteger}, {u"Name", ftWideString, 20}};
        for (int i = 1; i <= 10; ++i)
            Data.Rows.push_back({Variant(i), Variant(u"name")});
        Source.SetDataSet(&Data);
    }
};

} // namespace

TEST_F(LinksFixture, LinksFollowTheDataSetsStateAndScrolling)
{
    TRecordingLink link;
    // Ten records and a window of 3 make the window scroll.
    link.SetBufferCount(3);
    link.SetDataSource(&Source);
    EXPECT_FALSE(link.Active());
    Data.Open();
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.Heard.front(), "active");

    link.Heard.clear();
    Data.Next();
    Data.Next();
    EXPECT_EQ(link.ActiveRecord(), 2);
    Data.Next(); // the window moves by one record
    EXPECT_EQ(link.ActiveRecord(), 2);
    EXPECT_EQ(link.LastScroll, 1);
    EXPECT_EQ(link.RecordCount(), 3);
    // From record 4 back to record 1: the window showed records 2 to 4 and moves back by one,
    // though the record moved by three.
    Data.MoveBy(-3);
    EXPECT_EQ(link.ActiveRecord(), 0);
    EXPECT_EQ(link.LastScroll, -1);

    link.Heard.clear();
    Data.Edit();
    EXPECT_TRUE(link.Editing());
    Data.Cancel();
    EXPECT_FALSE(link.Editing());
    // Both times the link hears the new state before the data event.
    EXPECT_EQ(link.Heard, (std::vector<std::string>{"editing", "record", "browsing", "changed"}));

    Data.Close();
    EXPECT_FALSE(link.Active());
}

TEST_F(LinksFixture, DisabledControlsHearOneChangeAtTheEnd)
{
    TRecordingLink link;
    link.SetDataSource(&Source);
    Data.Open();
    int dataChanges = 0;
    Source.OnDataChange = [&](TObject*, TField*) { ++dataChanges; };

    link.Heard.clear();
    Data.DisableControls();
    EXPECT_TRUE(Data.ControlsDisabled());
    Data.Next();
    Data.Edit();
    Data.FieldByName(u"Name")->SetAsString(u"x");
    Data.Post();
    Data.Last();
    EXPECT_TRUE(link.Heard.empty());
    EXPECT_EQ(dataChanges, 0);
    Data.EnableControls();
    // The edit and post are over by now, so the state is dsBrowse as before and no "editing" or
    // "browsing" is heard.
    EXPECT_EQ(link.Heard, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(dataChanges, 1);

    // Closing while disabled still reaches the links.
    Data.DisableControls();
    Data.Close();
    EXPECT_FALSE(link.Active());
    Data.EnableControls();
}

TEST_F(LinksFixture, FieldDataLinkFollowsItsFieldAndWritesBack)
{
    TFieldDataLink link;
    std::vector<std::string> heard;
    WideString controlText;
    // Also runs when the field goes away on closing, hence the test for null.
    link.OnDataChange = [&](TObject*) {
        heard.push_back("data");
        controlText = link.Field() ? link.Field()->AsString() : WideString();
    };
    link.OnEditingChange = [&](TObject*) { heard.push_back(link.Editing() ? "editing" : "browsing"); };
    link.OnUpdateData = [&](TObject*) { link.Field()->SetAsString(controlText); };
    // The name is only stored for now; the field is looked up when the data set opens.
    link.SetFieldName(u"Name");
    link.SetDataSource(&Source);
    Data.Open();
    ASSERT_EQ(link.Field(), Data.FieldByName(u"Name"));
    EXPECT_EQ(controlText, u"name");

    // A control edits: the data set enters edit mode and the text is written at the post.
    EXPECT_TRUE(link.Edit());
    controlText = u"typed";
    // Without this the post would skip OnUpdateData and the typed text would not be written.
    link.Modified();
    Data.Post();
    EXPECT_EQ(Data.Rows[0][1].AsWideString(), u"typed");
    EXPECT_FALSE(link.IsModified());

    // Another field changing does not disturb the control.
    heard.clear();
    Data.Edit();
    Data.FieldByName(u"ID")->SetAsInteger(5);
    Data.FieldByName(u"Name")->SetAsString(u"set in code");
    // The first "data" comes from entering edit mode and the second from setting Name; setting ID
    // adds none.
    EXPECT_EQ(heard, (std::vector<std::string>{"editing", "data", "data"}));
    Data.Cancel();

    // A read-only field cannot be edited through the link.
    Data.FieldByName(u"Name")->SetReadOnly(true);
    EXPECT_FALSE(link.Edit());
    Data.Close();
    EXPECT_EQ(link.Field(), nullptr);
}

TEST_F(LinksFixture, SourcesDetachWhenTheirDataSetGoes)
{
    // Allocated on the heap so that it can be freed while the source and the link still exist.
    auto* data = new TTestDataSet;
    data->Columns = {{u"ID", ftInteger}};
    TDataSource source{nullptr};
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(data);
    data->Open();
    EXPECT_TRUE(link.Active());
    // Nothing is detached by hand: the source must drop its pointer and pass the inactive state on
    // to the link.
    delete data;
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(source.State(), dsInactive);
}
