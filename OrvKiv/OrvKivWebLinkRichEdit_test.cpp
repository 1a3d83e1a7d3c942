/*
 * Checks the link control on a real shown form and the table control against a contacts table. The
 * first tests run patterns over sample texts, then send mouse messages and watch which link
 * becomes active and where a click ends up. Two more compare written properties and screen pixels.
 * The table tests use a small derived display that counts its editor openings, and follow the
 * text, the scroll bar and the shared button as rows, focus and forms change.
 */
#include "OrvKivWebLinkRichEdit.h"

#include "FormTestSupport.h"
#include "Grids.h"
#include "OrvQVUtils.h"
#include "OrvButtons.h"
#include "OrvStdCtrls.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivEmailWeb.h"
#include "OrvKivLinkTestSupport.h"
#include "OrvForms.h"
#include "RichEditPositions.h"
#include "StandInOpener.h"
#include "UnicodeText.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {
// A form with one link control filling most of it. The form owns the edit, so Edit is valid only
// as long as this object lives. The text is set after the form is shown, when the control has its
// window.
struct TShownEdit {
    TOrvForm Form{nullptr};
    TCustomWebLinkRichEdit* Edit = nullptr;

    explicit TShownEdit(const WideString& Text)
    {
        Form.SetBounds(0, 0, 460, 160);
        Edit = new TCustomWebLinkRichEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetBounds(0, 0, 440, 140);
        Form.Show();
        Application()->ProcessMessages();
        Edit->SetText(Text);
    }

    // The leading colons pick the shared helper; without them the call would find this member
    // itself.
    void ClickLink(int Index, WPARAM Keys = 0) { ::ClickLink(*Edit, Index, Keys); }
    LPARAM PointOf(int Position) { return PointOfTextPosition(*Edit, Position); }
};
} // namespace

// Each case gets a fresh control, because links left by one case would block the patterns of the
// next. The expected string lists text, link and hint together, so a wrong prefix or delimiter
// shows up at once.
TEST(OrvKivWebLinkRichEdit, PatternsLinkAddressesNumbersAndLinesAsTheyAreAdded)
{
    using TAdd = std::function<void(TCustomWebLinkRichEdit&)>;
    const TAdd Mail = [](TCustomWebLinkRichEdit& E) { E.AddEmailHotSpots(); };
    const TAdd Web = [](TCustomWebLinkRichEdit& E) { E.AddHttpHotSpots(); };
    const TAdd Both = [](TCustomWebLinkRichEdit& E) {
        E.AddEmailHotSpots();
        E.AddHttpHotSpots();
    };
    struct TCase {
        const char16_t* Text;
        TAdd Add;
        const char* Expected; // [covered text|link|hint] per link, in the order found
    };
    const TCase Cases[] = {
        {u"Mail ann@example.org now", Mail, "[ann@example.org|mailto:ann@example.org|mailto:ann@example.org]"},
        {u"Ann <ann@example.org>", Mail, "[ann@example.org|mailto:ann@example.org|mailto:ann@example.org]"},
        {u"write mailto:b@x.de please", Mail, "[mailto:b@x.de|mailto:b@x.de|mailto:b@x.de]"},
        {u"a@b.de\r\nc@d.de", Mail, "[a@b.de|mailto:a@b.de|mailto:a@b.de][c@d.de|mailto:c@d.de|mailto:c@d.de]"},
        {u"no address @ here", Mail, ""},
        // At the very end, and not linked again by " *.org ".
        {u"see www.example.org", Web, "[www.example.org|http://www.example.org|http://www.example.org]"},
        {u"HTTPS://Example.org/a?b=1", Web, "[HTTPS://Example.org/a?b=1|HTTPS://Example.org/a?b=1|HTTPS://Example.org/a?b=1]"},
        {u"shop.com or", Web, "[shop.com|http://shop.com|http://shop.com]"},
        // The run stops at the first dot, so a second dot defeats " *.com ".
        {u"my.shop.com", Web, ""},
        {u"get ftp://files.example.de or <file:///etc/passwd>", Web, ""},
        {u"ann@shop.com", Both, "[ann@shop.com|mailto:ann@shop.com|mailto:ann@shop.com]"},
        {u"Edit phones, edit phones, Edit phones", [](TCustomWebLinkRichEdit& E) {
             // Exact mode respects case, so the middle "edit phones" is passed over and two links
             // remain. Nothing is cut from the ends of an exact pattern, and "%S" is replaced just
             // as "%s" is.
             E.AddHotSpot(true, u"Edit phones", FontStyle(fsStrikeOut), clRed, u"Open %S", u"edit:phone", u"");
         }, "[~!Edit phones|edit:phone|Open Edit phones][~!Edit phones|edit:phone|Open Edit phones]"},
        {u"Work: 555 1234 (office)", [](TCustomWebLinkRichEdit& E) {
             // The covered text stays the shown number, while link and hint carry the dial number.
             E.AddPhoneHotSpot(u"555 1234", u"+1 212 555 1234", 0, clNavy);
         }, "[555 1234|phone:+1 212 555 1234|Dial +1 212 555 1234]"},
        {u"555 1234", [](TCustomWebLinkRichEdit& E) { E.AddPhoneHotSpot(u"555 1234", u"", 0, clNavy); },
         "[555 1234|phone:555 1234|Dial 555 1234]"},
    };
    for (const TCase& C : Cases) {
        TShownEdit Shown(C.Text);
        C.Add(*Shown.Edit);
        EXPECT_EQ(DescribeLinks(*Shown.Edit), C.Expected) << Utf16ToUtf8(C.Text);
    }

    TShownEdit Shown(u"x");
    // No pattern has been added, so even index 0 is out of range.
    EXPECT_THROW(Shown.Edit->SelectLink(0), EOrvInternalError);
}

// Follows one click of each kind to its end: the opener, the link handler or the phone handler.
// The link indexes used below are the order in which the patterns were added: mail 0, ftp 1, edit
// 2, phone 3.
TEST(OrvKivWebLinkRichEdit, ClicksDialCommandOrOpenOnlyTheSafeSchemes)
{
    TStandInOpener Opener;
    TShownEdit Shown(u"Ann Smith\r\nann@example.org\r\nftp://files.example.de\r\nEdit phones\r\nPhone 555 1234 x");
    TCustomWebLinkRichEdit& Edit = *Shown.Edit;
    Edit.AddEmailHotSpots();
    Edit.AddHttpHotSpots();
    // An owner's link of another scheme, left unhandled, is not opened either.
    Edit.AddHotSpot(true, u"ftp://files.example.de", 0, clNavy, u"", u"", u"");
    Edit.AddHotSpot(true, u"Edit phones", 0, clRed, u"", u"edit:phone", u"");
    Edit.AddPhoneHotSpot(u"555 1234", u"5551234", 0, clNavy);
    Edit.ApplyStyleToAllLinks();
    // The web patterns add nothing here, since the ftp address matches none of them; the link on
    // it comes from the owner's exact pattern.
    ASSERT_EQ(Edit.Links().size(), 4u);

    // Nobody handles the mail link: the desktop opens it.
    Shown.ClickLink(0);
    EXPECT_EQ(Edit.ActiveLink(), 0);
    EXPECT_EQ(Edit.Hint(), u"mailto:ann@example.org");
    EXPECT_EQ(Edit.Cursor(), crHandPoint);
    EXPECT_EQ(Opener.Next(), "mailto:ann@example.org");

    // Other schemes stay text for the opener.
    Shown.ClickLink(1);
    // Proving that nothing was opened takes a wait; an empty string after it means no request
    // came.
    EXPECT_EQ(Opener.Next(std::chrono::milliseconds(300)), "");

    std::vector<std::string> Clicks;
    Edit.OnLinkClick = [&](TObject*, const WideString& Link, const WideString& Prefix, const WideString& Object,
                           bool& Handled) {
        Clicks.push_back(Utf16ToUtf8(Link + u"|" + Prefix + u"|" + Object));
        Handled = true;
    };
    // Phone links have their own event, so the dialled number must not show up through OnLinkClick
    // as well.
    Edit.OnPhoneLinkClick = [&](TObject*, const WideString& Number) {
        Clicks.push_back("dial " + Utf16ToUtf8(Number));
    };
    Shown.ClickLink(2);
    Shown.ClickLink(3);
    EXPECT_EQ(Clicks, (std::vector<std::string>{"edit:phone|edit|phone", "dial 5551234"}));

    // Ctrl held: no active link, and the click is an ordinary one.
    Clicks.clear();
    // The move with Ctrl clears the active link, and MouseDown then returns before it reaches a
    // handler.
    Shown.ClickLink(2, MK_CONTROL);
    EXPECT_EQ(Edit.ActiveLink(), -1);
    EXPECT_EQ(Edit.Cursor(), crDefault);
    EXPECT_TRUE(Clicks.empty());

    // Leaving the control ends the active link; a pointer on plain text has none.
    SendMessageW(Edit.Handle(), WM_MOUSEMOVE, 0, Shown.PointOf(Edit.Links()[3].Start + 2));
    EXPECT_EQ(Edit.ActiveLink(), 3);
    Edit.Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Edit.ActiveLink(), -1);
    SendMessageW(Edit.Handle(), WM_MOUSEMOVE, 0, Shown.PointOf(2));
    EXPECT_EQ(Edit.ActiveLink(), -1);
    // Every change of active link replaced the document, so this checks that the text and its CR
    // LF pairs came through unchanged.
    EXPECT_EQ(Edit.Text(), u"Ann Smith\r\nann@example.org\r\nftp://files.example.de\r\nEdit phones\r\nPhone 555 1234 x");

    SendMessageW(Edit.Handle(), WM_MOUSEMOVE, 0, Shown.PointOf(Edit.Links()[0].Start + 4));
    ShowAndSaveTestArtifact(Shown.Form, "OrvKivWebLinkRichEdit");
}

namespace {
// The edit as the screen shows it, one colour per pixel.
std::vector<TColor> Look(TWinControl* Control)
{
    // Pixels are stored row by row, so two looks of the same control are equal only if the whole
    // picture is.
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Control->Handle()));
    std::vector<TColor> Pixels;
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X)
            Pixels.push_back(Image.Pixel(X, Y));
    return Pixels;
}
} // namespace

// ActiveLinkStyle defaults to underline, so clearing it must be written as an empty set;
// HyperLinkStyle defaults to none, so only setting a style makes it appear.
TEST(OrvKivWebLinkRichEdit, TheLinkStylesArePublishedWithTheirDefaults)
{
    TShownEdit Shown(u"");
    TCustomWebLinkRichEdit& Edit = *Shown.Edit;
    for (const char16_t* Name : {u"HyperLinkStyle", u"ActiveLinkStyle"})
        EXPECT_NE(Edit.ClassInfo().FindProperty(Name), nullptr) << Utf16ToUtf8(Name);
    EXPECT_EQ(ComponentToText(&Edit).find(u"LinkStyle"), WideString::npos) << "defaults are not written";
    Edit.SetHyperLinkStyle(FontStyle(fsBold));
    Edit.SetActiveLinkStyle(0);
    const WideString Text = ComponentToText(&Edit);
    EXPECT_NE(Text.find(u"HyperLinkStyle = [fsBold]"), WideString::npos) << Utf16ToUtf8(Text);
    EXPECT_NE(Text.find(u"ActiveLinkStyle = []"), WideString::npos) << Utf16ToUtf8(Text);
}

// Painting hides the selection for a moment and replaces the document, so both the selected range
// and the HideSelection setting have to be put back.
TEST(OrvKivWebLinkRichEdit, RestylingKeepsTheSelectionAndWhetherItShowsWithoutTheFocus)
{
    TShownEdit Shown(u"see http://example.org now");
    auto* Other = new TOrvEdit(&Shown.Form);
    Other->SetParent(&Shown.Form);
    Other->SetBounds(0, 142, 50, 16);
    // HideSelection makes a difference only while another control has the focus.
    Other->SetFocus();
    Application()->ProcessMessages();
    Shown.Edit->SetSelStart(0);
    Shown.Edit->SetSelLength(3);
    const std::vector<TColor> Hidden = Look(Shown.Edit);
    Shown.Edit->SetHideSelection(false);
    EXPECT_NE(Look(Shown.Edit), Hidden) << "the selection shows without the focus";

    Shown.Edit->AddHttpHotSpots();
    Shown.Edit->ApplyStyleToAllLinks();
    EXPECT_FALSE(Shown.Edit->HideSelection());
    EXPECT_EQ(Shown.Edit->SelStart(), 0);
    EXPECT_EQ(Shown.Edit->SelLength(), 3);
    const std::vector<TColor> Restyled = Look(Shown.Edit);
    // Had restyling lost the visible selection, hiding it now would change no pixel and the two
    // looks would be equal.
    Shown.Edit->SetHideSelection(true);
    EXPECT_NE(Look(Shown.Edit), Restyled) << "the selection still shows after restyling";
}

namespace {
// Shows the contact's name and e-mail, and counts the editor's openings.
class TNameMailDisplay : public TOrvTableRichEditControl {
public:
    using TOrvTableRichEditControl::TOrvTableRichEditControl;
    int EditorOpenings = 0;

protected:
    // The text must be in place before the hot spots are added, since the patterns run over the
    // text as it is.
    void InternalUpdateInfo() override
    {
        SetText(GetAsWideString(OrvTable()->FieldByName(u"FirstName")) + u" "
                + GetAsWideString(OrvTable()->FieldByName(u"LastName")) + u"\r\n"
                + GetAsWideString(OrvTable()->FieldByName(u"Email")));
        AddEmailHotSpots();
    }
    void DoEditBtnClick() override { ++EditorOpenings; }
};
} // namespace

class TableRichEdit : public ContactDialogTest {};

// Apart from attaching the table, the test never asks the display to update: moving to a row,
// posting a change and closing the table must each reach it through the table link.
TEST_F(TableRichEdit, FollowsTheCurrentContactAndSharesTheEditButton)
{
    FContacts->Append();
    SetText(u"FirstName", u"Zo\u00EB");
    SetText(u"LastName", u"Ng");
    FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u"zoe@example.org");
    FContacts->Post();
    Reread();
    const Integer Zoe = FContacts->GetQID();
    AddSmiths();
    const Integer Smith = FContacts->GetQID();

    TOrvForm Form(nullptr);
    Form.SetBounds(0, 0, 360, 110);
    auto* Other = new TOrvEdit(&Form);
    Other->SetParent(&Form);
    Other->SetBounds(10, 80, 100, 22);
    auto* Display = new TNameMailDisplay(&Form);
    Display->SetParent(&Form);
    Display->SetBounds(10, 10, 300, 60);
    Display->SetOrvTable(FContacts.get());
    Form.Show();
    Application()->ProcessMessages();

    const auto Shows = [&] { return Utf16ToUtf8(Display->Text()); };
    // Ann Smith has no e-mail, so the second line is empty and the text ends with the line break.
    EXPECT_EQ(Shows(), "Ann Smith\r\n");
    FContacts->ForceID(Zoe);
    ASSERT_EQ(Shows(), "Zo\u00EB Ng\r\nzoe@example.org");
    ASSERT_EQ(Display->Links().size(), 1u);
    EXPECT_EQ(Display->Links()[0].Link, u"mailto:zoe@example.org");

    // A change of the shown contact is shown at once.
    FContacts->Edit();
    FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u"zoe@example.net");
    FContacts->Post();
    EXPECT_EQ(Shows(), "Zo\u00EB Ng\r\nzoe@example.net");
    FContacts->ForceID(Smith);
    EXPECT_EQ(Shows(), "Ann Smith\r\n");
    FContacts->ForceID(Zoe);

    Display->SetFocus();
    Application()->ProcessMessages();
    TOrvSpeedButton* Button = TOrvTableRichEditControl::EditButton();
    ASSERT_NE(Button, nullptr);
    EXPECT_TRUE(Button->Visible());
    EXPECT_EQ(Button->Parent(), &Form);
    EXPECT_EQ(Button->Caption(), u"Edit...");
    // The display's left edge 10 plus its width 300.
    EXPECT_EQ(Button->Left(), 310);
    ShowAndSaveTestArtifact(Form, "OrvKivTableRichEdit");
    Button->Click();
    SendMessageW(Display->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, (30 << 16) | 100);
    // One opening came from the button and one from the double-click.
    EXPECT_EQ(Display->EditorOpenings, 2);

    Other->SetFocus();
    Application()->ProcessMessages();
    EXPECT_FALSE(Button->Visible());

    FContacts->Close();
    EXPECT_EQ(Shows(), "");
    EXPECT_TRUE(Display->Links().empty());
    // The display still holds the button after losing the focus, so closing the table disables it
    // even while hidden.
    EXPECT_FALSE(Button->Enabled());
    SendMessageW(Display->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, (30 << 16) | 100);
    EXPECT_EQ(Display->EditorOpenings, 2);

    // The control that holds the button takes it away with it.
    delete Display;
    // The button belongs to the application, not to the display, so it outlives it and can still
    // be asked for its parent.
    EXPECT_EQ(Button->Parent(), nullptr);
}

// Ann Smith's text has two lines, the second empty. That passes a minimum of 1 but not a minimum
// of 2, which tests both sides of the limit.
TEST_F(TableRichEdit, AVerticalBarShowsExactlyWhenTheLinesPassTheMinimum)
{
    AddSmiths();
    TOrvForm Form(nullptr);
    Form.SetBounds(0, 0, 360, 110);
    auto* Display = new TNameMailDisplay(&Form);
    Display->SetParent(&Form);
    Display->SetBounds(10, 10, 300, 60);
    Form.Show();
    const auto Bar = [&] { return Display->Perform(SBM_GETSCROLLBARSIZE, SB_VERT); };
    for (const auto& [Minimum, Shown] : {std::pair{1, true}, std::pair{2, false}}) {
        Display->SetMinScrollBarLines(Minimum);
        // Setting the minimum only stores it; detaching and attaching the table makes UpdateInfo
        // run and apply it.
        Display->SetOrvTable(nullptr);
        Display->SetOrvTable(FContacts.get());
        Application()->ProcessMessages();
        ASSERT_EQ(Display->Perform(EM_GETLINECOUNT), 2) << Utf16ToUtf8(Display->Text());
        EXPECT_EQ(Bar() > 0, Shown) << "minimum " << Minimum;
    }
}

// Two forms take the button in turn, and the one that had it last is destroyed first. Entering the
// display on the surviving form must then give a working button there.
TEST_F(TableRichEdit, TheEditButtonOutlivesTheFormItSatOn)
{
    AddSmiths();
    const auto ShowIn = [&](TOrvForm& Form) {
        Form.SetBounds(0, 0, 360, 90);
        auto* Display = new TNameMailDisplay(&Form);
        Display->SetParent(&Form);
        Display->SetBounds(10, 10, 300, 60);
        Display->SetOrvTable(FContacts.get());
        Form.Show();
        Display->SetFocus();
        Application()->ProcessMessages();
        return Display;
    };
    TOrvForm Kept(nullptr);
    TNameMailDisplay* KeptDisplay = ShowIn(Kept);
    {
        // Freeing the form frees its child controls, the button among them.
        TOrvForm Closed(nullptr);
        // Focusing this display takes the button away from the kept form.
        ShowIn(Closed);
        ASSERT_EQ(TOrvTableRichEditControl::EditButton()->Parent(), &Closed);
    }
    KeptDisplay->SetFocus();
    Application()->ProcessMessages();
    TOrvSpeedButton* Button = TOrvTableRichEditControl::EditButton();
    ASSERT_NE(Button, nullptr);
    EXPECT_EQ(Button->Parent(), &Kept);
    // The click must reach the surviving display, not a handler left behind by the freed one.
    Button->Click();
    EXPECT_EQ(KeptDisplay->EditorOpenings, 1);
}
