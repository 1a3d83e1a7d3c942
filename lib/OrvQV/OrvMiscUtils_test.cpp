/*
 * Checks the shared interface routines against form, menu, list and stream objects that the tests
 * build for themselves. Most tests follow one path: fill a control or list, call the routine, then
 * read the result back from that same object. Two pieces of state outlive a call: the program
 * arguments, which are replaced before the lookups that depend on them, and the prompt handler,
 * which is swapped to capture message texts and put back before the captured texts are compared.
 * Width checks compare with a measurement taken in the same font, so they hold no fixed pixel
 * numbers.
 */
#include "OrvMiscUtils.h"

#include "CommandLine.h"
#include "OrvCheckLst.h"
#include "OrvClasses.h"
#include "OrvForms.h"
#include "OrvListViews.h"
#include "OrvMenus.h"
#include "OrvStdCtrls.h"
#include "OrvWindows.h"
#include "Pictures.h"
#include "StandInOpener.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
// Widening through intptr_t keeps the sign, so -2 survives the trip into an object slot. The
// result is a number in disguise and must not be dereferenced.
TObject* IntObject(Integer Value)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Value));
}
} // namespace

TEST(OrvMiscUtils, GetParamValueMatchesTheWholeSwitch)
{
    // The longer switch stands before the exact one, so a lookup that accepted a mere prefix would
    // return "no" instead of the path.
    const char* Args[] = {"OrvZel", "/linkdb:createX=no", "/linkdb:create=/home/a.zel", "/quiet"};
    SetProgramArguments(4, Args);
    WideString Value = u"stale";
    EXPECT_TRUE(GetParamValue(u"/linkdb:create", Value));
    EXPECT_EQ(Value, u"/home/a.zel");
    EXPECT_TRUE(GetParamValue(u"/quiet", Value));
    EXPECT_EQ(Value, u"");
    // A stale text is put back so that the next check proves a failed lookup empties Value instead
    // of leaving it alone.
    Value = u"stale";
    EXPECT_FALSE(GetParamValue(u"/QUIET", Value));
    EXPECT_EQ(Value, u"");
    const char* Other[] = {"OrvZel", "/linkdb:createX"};
    SetProgramArguments(2, Other);
    EXPECT_FALSE(GetParamValue(u"/linkdb:create", Value));
}

TEST(OrvMiscUtils, IntBoxesSelectByObject)
{
    TOrvForm Form(nullptr);
    auto* Combo = new TOrvComboBox(&Form);
    Combo->SetParent(&Form);
    Combo->Items()->AddObject(u"one", IntObject(1));
    Combo->Items()->AddObject(u"seven", IntObject(7));
    // 7 is the object of the second item, so the index becomes 1; the number is not itself taken
    // as a position.
    SetIntBox(Combo, 7);
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(GetIntBox(Combo), 7);
    SetIntBox(Combo, -2);
    EXPECT_EQ(Combo->Items()->Get(2), u"-N/A-");
    EXPECT_EQ(GetIntBox(Combo), -2);
    // The "-N/A-" item exists by now, so asking for -2 again must leave the count at 3.
    SetIntBox(Combo, -2);
    EXPECT_EQ(Combo->Items()->Count(), 3);
    // Unlike -2, an unknown value such as 99 adds no item; it only clears the selection. That
    // leaves the box ready for the typed-text checks below.
    SetIntBox(Combo, 99);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Combo->SetText(u"ONE");
    EXPECT_EQ(GetIntBox(Combo), 1); // the typed text names an item
    Combo->SetText(u"nothing");
    EXPECT_EQ(GetIntBox(Combo), -2);
}

TEST(OrvMiscUtils, AddStringsToMenuKeepsTheFixedItems)
{
    TOrvMainMenu Menu(nullptr);
    auto* Parent = new TOrvMenuItem(&Menu);
    Menu.Items()->Add(Parent);
    for (const char16_t* Caption : {u"Edit list...", u"-"}) {
        auto* Fixed = new TOrvMenuItem(&Menu);
        Fixed->SetCaption(Caption);
        Parent->Add(Fixed);
    }
    // The empty string has tag 2 and must yield no menu item, so two new items and two fixed ones
    // make 4. Office keeps its own tag 3, which shows that tags come from the string's object and
    // not from its position.
    TOrvStringList Strings;
    Strings.AddObject(u"Home", IntObject(1));
    Strings.AddObject(u"", IntObject(2));
    Strings.AddObject(u"Office", IntObject(3));
    int Clicked = 0;
    AddStringsToMenu(Parent, 2, &Strings, false, [&](TObject* Sender) {
        Clicked = static_cast<TMenuItem*>(Sender)->Tag();
    });
    ASSERT_EQ(Parent->Count(), 4);
    EXPECT_EQ(Parent->Items(0)->Caption(), u"Home");
    EXPECT_EQ(Parent->Items(1)->Caption(), u"Office");
    EXPECT_EQ(Parent->Items(1)->Hint(), u"Office");
    EXPECT_EQ(Parent->Items(2)->Caption(), u"Edit list...");
    Parent->Items(1)->Click();
    EXPECT_EQ(Clicked, 3);
    // Filling again replaces the strings, not the fixed items.
    Strings.Delete(0);
    // The list now holds an empty string and Office, so one new item in front of the two fixed
    // ones gives 3.
    AddStringsToMenu(Parent, 2, &Strings, false, nullptr);
    ASSERT_EQ(Parent->Count(), 3);
    EXPECT_EQ(Parent->Items(0)->Caption(), u"Office");
    EXPECT_EQ(Parent->Items(1)->Caption(), u"Edit list...");
    // Appending keeps the first items instead.
    AddStringsToMenu(Parent, 1, &Strings, true, nullptr);
    // Before this call the menu held Office, "Edit list..." and "-". Keeping the first one drops
    // the other two, and appending adds a second Office behind it; duplicates are not filtered
    // out.
    ASSERT_EQ(Parent->Count(), 2);
    EXPECT_EQ(Parent->Items(0)->Caption(), u"Office");
    EXPECT_EQ(Parent->Items(1)->Caption(), u"Office");
}

TEST(OrvMiscUtils, PhoneCallDialsTheNumberBeforeTheTilde)
{
    TStandInOpener Desktop;
    Desktop.SetDefaultProgram("dialer.desktop");
    std::vector<WideString> Shown;
    // The handler answers at once, so no dialog waits for a user, and the texts are collected in
    // the order in which they were shown.
    const TPromptHandler Saved = SetPromptHandler([&](const TPromptRequest& Request) {
        Shown.push_back(Request.Text);
        return TPromptAnswer(IDOK);
    });

    MakePhoneCall(u"555-0100~ext 12", u"Ann", u"");
    EXPECT_EQ(Desktop.Next(), "tel:555-0100");
    EXPECT_TRUE(Shown.empty());

    // A dialler is still set here, so this message can only come from the number itself. The call
    // after it has a valid number but no program, which gives the second message.
    MakePhoneCall(u"call me", u"", u"");
    Desktop.SetDefaultProgram("");
    MakePhoneCall(u"555-0100", u"", u"");
    // The handler refers to the local vector, so it has to be replaced before that vector goes out
    // of scope.
    SetPromptHandler(Saved);
    EXPECT_EQ(Shown, (std::vector<WideString>{u"Invalid Phone Number.", u"Telphony API is not available."}));
}

TEST(OrvMiscUtils, ListViewColumnsFitTheirContent)
{
    TOrvForm Form(nullptr);
    Form.SetBounds(0, 0, 600, 200);
    auto* View = new TOrvListView(&Form);
    View->SetParent(&Form);
    View->SetBounds(0, 0, 580, 180);
    View->SetViewStyle(vsReport);
    for (const char16_t* Caption : {u"Name", u"City", u"Note"})
        View->Columns()->Add()->SetCaption(Caption);
    TOrvListItem* Item = View->Items()->Add();
    Item->SetCaption(u"A rather long name of a partner");
    Item->SubItems()->Add(u"Springfield");
    Item->SubItems()->Add(u"x");
    AutoSizeAllColumns(View);
    // The canvas needs the view's own font, otherwise its text widths could not be compared with
    // the column widths.
    TControlCanvas Canvas(View);
    Canvas.Font()->Assign(View->Font());
    EXPECT_GE(View->Columns()->Items(0)->Width(), Canvas.TextWidth(u"A rather long name of a partner"));
    EXPECT_GE(View->Columns()->Items(1)->Width(), Canvas.TextWidth(u"Springfield"));

    // Measured: the widest text plus 8 (first column) or 12; the last column fills the rest.
    EXPECT_EQ(CalculateColumnWidth(View, 1, 100), Canvas.TextWidth(u"Springfield") + 12);
    // With 0 rows measured only the caption counts, and it gets no extra 8.
    EXPECT_EQ(CalculateColumnWidth(View, 0, 0), Canvas.TextWidth(u"Name"));
    const int Others = View->Columns()->Items(0)->Width() + View->Columns()->Items(1)->Width();
    // The text "x" needs little room, so the expected width is the client width less the first two
    // columns.
    EXPECT_EQ(CalculateColumnWidth(View, 2, 100), View->ClientWidth() - Others);
}

namespace {

TEST(OrvMiscUtils, GetCheckedStringsReplacesTheListWithTheCheckedTexts)
{
    TOrvForm Form(nullptr);
    TOrvCheckListBox Box(&Form);
    Box.SetParent(&Form);
    for (const char16_t* Text : {u"Ann", u"Bob", u"Cy"})
        Box.Items()->Add(Text);
    Box.SetChecked(0, true);
    Box.SetChecked(2, true);
    TOrvStringList List;
    List.Add(u"was here before");
    GetCheckedStrings(&Box, &List);
    // Stops the test on a wrong count, because the reads below need both positions to exist.
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Strings(0), u"Ann");
    EXPECT_EQ(List.Strings(1), u"Cy");
}

} // namespace

namespace {

TEST(OrvMiscUtils, DeleteStringFromListTakesTheFirstEqualItemByTheListsComparison)
{
    TOrvStringList List;
    List.SetCommaText(u"Anna,Bob,anna");
    // "ANNA" matches both the first and the last entry, since this list's comparison ignores case.
    // Only the first goes, and the survivors keep their order.
    EXPECT_TRUE(DeleteStringFromList(&List, u"ANNA"));
    EXPECT_EQ(List.CommaText(), u"Bob,anna");
    EXPECT_FALSE(DeleteStringFromList(&List, u"Carl"));
    EXPECT_EQ(List.GetCount(), 2);
}

TEST(OrvMiscUtils, OrvMessageDlgShowsAmpersandsAsTheyStand)
{
    WideString Shown;
    const TPromptHandler Saved = SetPromptHandler([&](const TPromptRequest& Request) {
        Shown = Request.Text;
        return TPromptAnswer(IDYES);
    });
    const int Answer = OrvMessageDlg(u"Delete Smith & Jones?", mtConfirmation, mbYesNo, 0);
    SetPromptHandler(Saved);
    EXPECT_EQ(Answer, mrYes);
    // A single "&" in a dialog text would mark a shortcut letter, so the routine passes it on
    // doubled.
    EXPECT_EQ(Shown, u"Delete Smith && Jones?");
}

TEST(OrvMiscUtils, AJpegImageComesFromTheStreamsStartAndAnEmptyStreamGivesNone)
{
    TOrvMemoryStream Stream;
    EXPECT_EQ(CreateJPEGImageFromStream(&Stream), nullptr);
    Stream.LoadFromFile(u"../../testdata/pictures/orange-5x3.jpg");
    // The position is moved to the end on purpose: the image can only be read if the routine goes
    // back to the start itself.
    Stream.SetPosition(Stream.Size());
    const std::unique_ptr<TJPEGImage> Image = CreateJPEGImageFromStream(&Stream);
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->Width(), 5);
    EXPECT_EQ(Image->Height(), 3);
    TOrvMemoryStream NotAnImage;
    NotAnImage.Write("not a picture", 13);
    EXPECT_THROW(CreateJPEGImageFromStream(&NotAnImage), EInvalidGraphic);
}

TEST(OrvMiscUtils, WideDrawTextDrawsTheWholeTextPastAZeroCharacter)
{
    HDC DC = WidgetSet().CreateMeasureDC();
    // The explicit length of 7 counts the zero character; without it the string would end after
    // "ab".
    const WideString Text(u"ab\0cdef", 7);
    TRect Whole{0, 0, 1000, 100};
    TRect UpToZero{0, 0, 1000, 100};
    EXPECT_GT(WideDrawText(DC, Text, Whole, DT_CALCRECT | DT_SINGLELINE), 0);
    // A length of -1 makes the call stop at the zero, so this rectangle fits only "ab" and serves
    // as the shorter reference.
    Orv_DrawTextW(DC, Text.c_str(), -1, &UpToZero, DT_CALCRECT | DT_SINGLELINE);
    WidgetSet().DeleteDC(DC);
    EXPECT_GT(Whole.Right, UpToZero.Right);
}

TEST(OrvMiscUtils, BitsAreCountedModuloThirtyTwo)
{
    // Bit 32 wraps to 0 and bit 63 to 31, so these pairs must give the same answers as the plain
    // numbers.
    const struct {
        Cardinal Value;
        int Bit;
        bool Set;
    } Cases[] = {{0x1, 0, true}, {0x1, 32, true}, {0x80000000u, 31, true}, {0x80000000u, 63, true}, {0x2, 0, false}};
    for (const auto& Case : Cases) {
        EXPECT_EQ(GetBit(Case.Value, Case.Bit), Case.Set) << Case.Value << " bit " << Case.Bit;
        EXPECT_FALSE(GetBit(SetBit(Case.Value, Case.Bit, false), Case.Bit));
        EXPECT_TRUE(GetBit(SetBit(Case.Value, Case.Bit, true), Case.Bit));
    }
    // 33 mod 32 is 1, hence the value 2. Clearing bit 4 below takes 0x10 out of the last byte,
    // turning FF into EF.
    EXPECT_EQ(SetBit(0, 33, true), 2u);
    EXPECT_EQ(SetBit(0xFFFFFFFFu, 4, false), 0xFFFFFFEFu);
}

} // namespace
