#include "OrvDbGridQV.h"

#include "DBTestDataSet.h"
#include "FormTestSupport.h"
#include "OrvForms.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct OrvDbGridQV : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TTestDataSet Data;
    TDataSource Source{nullptr};
    TOrvDbGridQV* Grid = nullptr;

    void SetUp() override
    {
        Data.Columns = {{u"Name", ftWideString, 40}, {u"Active", ftBoolean}};
        Data.Rows = {{Variant(u"Ann"), Variant(true)}, {Variant(u"Bob"), Variant(false)}};
        Source.SetDataSet(&Data);
        Form->SetBounds(0, 0, 400, 200);
        Grid = new TOrvDbGridQV(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 380, 180);
        Grid->SetDataSource(&Source);
        Data.Open();
        Form->Show();
        Form->SetActiveControl(Grid);
    }
    void TearDown() override { Form.reset(); }

    void Click(int Col, int Row)
    {
        const TRect Cell = Grid->CellRect(Col, Row);
        const int X = (Cell.Left + Cell.Right) / 2;
        const int Y = (Cell.Top + Cell.Bottom) / 2;
        SendMessageW(Grid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, (X & 0xFFFF) | ((Y & 0xFFFF) << 16));
        SendMessageW(Grid->Handle(), WM_LBUTTONUP, 0, (X & 0xFFFF) | ((Y & 0xFFFF) << 16));
    }
    bool Active() { return Data.FieldByName(u"Active")->GetAsBoolean(); }
};
} // namespace

TEST_F(OrvDbGridQV, OneClickSelectsABooleanCellAndTogglesIt)
{
    const int ActiveCol = Grid->IndicatorOffset() + 1;
    const int BobRow = Grid->TitleOffset() + 1;
    Click(ActiveCol, BobRow); // not the current cell: selected and toggled at once
    EXPECT_EQ(Data.FieldByName(u"Name")->Value().AsWideString(), u"Bob");
    EXPECT_TRUE(Active());
    Click(ActiveCol, BobRow); // the current cell: toggled again
    EXPECT_FALSE(Active());
    WideChar Space = u' ';
    SendMessageW(Grid->Handle(), WM_CHAR, Space, 0);
    EXPECT_TRUE(Active());
    Click(Grid->IndicatorOffset(), BobRow); // another column leaves the value
    EXPECT_TRUE(Active());

    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvDbGridQVCheckBoxes");
}

TEST_F(OrvDbGridQV, ColumnsDecideWhetherTabStops)
{
    TOrvColumnQV* Name = static_cast<TOrvColumnQV*>(Grid->Columns()->Add());
    Name->SetFieldName(u"Name");
    Name->SetTabStopMode(tsmNever);
    TOrvColumnQV* Flag = static_cast<TOrvColumnQV*>(Grid->Columns()->Add());
    Flag->SetFieldName(u"Active");
    Flag->SetReadOnly(true);
    Flag->SetTabStopMode(tsmAlways);
    EXPECT_FALSE(Grid->TabStops(Grid->IndicatorOffset()));
    EXPECT_TRUE(Grid->TabStops(Grid->IndicatorOffset() + 1));
    Flag->SetTabStopMode(tsmAuto);
    EXPECT_FALSE(Grid->TabStops(Grid->IndicatorOffset() + 1)); // read-only
}

TEST_F(OrvDbGridQV, SeveralFocusRequestsLeaveOne)
{
    PostMyFocusMessage(Grid->Handle());
    PostMyFocusMessage(Form->Handle());
    PostMyFocusMessage(Grid->Handle());
    int Waiting = 0;
    TMsg Msg{};
    HWND Target = nullptr;
    while (PeekMessageW(Msg, nullptr, MySetFocusMessage(), MySetFocusMessage(), PM_REMOVE)) {
        ++Waiting;
        Target = Msg.Window;
    }
    EXPECT_EQ(Waiting, 1);
    EXPECT_EQ(Target, Grid->Handle());
}
