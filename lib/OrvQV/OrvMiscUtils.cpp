/*
 * Offers small helpers for string lists, menus, combo boxes, list views, bits, command-line
 * switches and phone calls. They keep no state between calls, so they can be called in any order.
 * IntObject and ObjectInt store integers in the object slots of a string list, which the combo box
 * and menu helpers build on. AutoSizeAllColumns lets the window measure ordinary lists and turns
 * to CalculateColumnWidth for virtual ones.
 */
#include "OrvMiscUtils.h"

#include "Buttons.h"
#include "Forms.h"
#include "OrvCheckLst.h"
#include "IntegerText.h"
#include "ListViews.h"
#include "OrvListViews.h"
#include "OrvCanvasText.h"
#include "OrvClasses.h"
#include "OrvMenus.h"
#include "OrvMsgDialogs.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvWindows.h"
#include "Pictures.h"
#include "Streams.h"
#include "Tapi.h"

#include <algorithm>
#include <cstdint>

namespace {
// The pointer only carries the number and must never be dereferenced or deleted, so it does not
// suit a list that frees its objects.
TObject* IntObject(Integer Value)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Value));
}

Integer ObjectInt(TObject* Object)
{
    // Going through intptr_t keeps the sign, so -2 comes back as -2.
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object));
}

// Shown for the value -2 when a combo box has no entry for it.
const WideString NotApplicable = u"-N/A-";
} // namespace

bool DeleteStringFromList(TOrvStrings* List, const WideString& Text)
{
    const int Index = List->IndexOf(Text);
    if (Index < 0)
        return false;
    // Only one entry goes; a duplicate stays in the list.
    List->Delete(Index);
    return true;
}

int OrvMessageDlg(const WideString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpContext)
{
    return WideMessageDlg(CleanCaption(Text), DlgType, Buttons, HelpContext);
}

std::unique_ptr<TJPEGImage> CreateJPEGImageFromStream(TStream* Stream)
{
    // An empty stream gives null, so callers have to test the result.
    if (Stream->Size() == 0)
        return nullptr;
    auto Image = std::make_unique<TJPEGImage>();
    // The image is read from the start, wherever the stream stood before.
    Stream->SetPosition(0);
    Image->LoadFromStream(*Stream);
    return Image;
}

int WideDrawText(HDC DC, const WideString& Text, TRect& Rect, Cardinal Flags)
{
    return Orv_DrawTextW(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

bool GetBit(Cardinal Value, int Bit)
{
    // Shifting by 32 or more is undefined, so the bit number wraps: 33 reads bit 1, and -1 reads
    // bit 31.
    return (Value >> (static_cast<unsigned>(Bit) % 32)) & 1u;
}

Cardinal SetBit(Cardinal Value, int Bit, bool On)
{
    const Cardinal Mask = Cardinal(1) << (static_cast<unsigned>(Bit) % 32);
    // Setting bit 1 of 5 gives 7; clearing bit 0 of 7 gives 6.
    return On ? Value | Mask : Value & ~Mask;
}

void PopupMenuForButton(TPopupMenu* PopupMenu, TSpeedButton* Button)
{
    // The button's lower left corner, so the menu opens right beneath it.
    const TPoint Below = Button->ClientToScreen(TPoint{0, Button->Height()});
    PopupMenu->Popup(Below.X, Below.Y);
}

void GetCheckedStrings(TOrvCheckListBox* CheckListBox, TOrvStrings* List)
{
    List->BeginUpdate();
    try {
        // Drops what List held, so List must not be the box's own Items.
        List->Clear();
        for (int I = 0; I < CheckListBox->Items()->Count(); ++I)
            if (CheckListBox->Checked(I))
                List->Add(CheckListBox->Items()->Get(I));
    } catch (...) {
        // An update bracket left open after a failure would keep List from showing later changes.
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

void AddStringsToMenu(TMenuItem* MenuItem, int Keep, TOrvStrings* Strings, bool Append, const TNotifyEvent& OnClick)
{
    // Keep items survive: the first ones with Append, the last ones without. With five items and
    // Keep 2, three are removed.
    while (MenuItem->Count() > Keep) {
        const int Index = Append ? MenuItem->Count() - 1 : 0;
        TMenuItem* Item = MenuItem->Items(Index);
        MenuItem->Delete(Index);
        // Delete only takes the item out of the menu, so the object is freed here.
        delete Item;
    }
    for (int I = 0; I < Strings->Count(); ++I) {
        const WideString Text = Strings->Get(I);
        if (Text.empty())
            continue;
        auto* Item = new TOrvMenuItem(MenuItem);
        Item->SetCaption(Text);
        Item->SetHint(Text);
        // The shared OnClick can tell the items apart by the number stored with each string.
        Item->SetTag(ObjectInt(Strings->GetObject(I)));
        Item->OnClick = OnClick;
        // Without Append the new items go before the kept ones. With Keep 2 they land at 0, 1, 2
        // and so on, which preserves their order.
        if (Append)
            MenuItem->Add(Item);
        else
            MenuItem->Insert(MenuItem->Count() - Keep, Item);
    }
}

void SetIntBox(TOrvCustomComboBox* Combo, Integer Value)
{
    TOrvStrings* Items = Combo->Items();
    // The entry for -2 is added on first need, and the search keeps it from being added twice.
    if (Value == -2 && Items->IndexOfObject(IntObject(-2)) == -1)
        Items->AddObject(NotApplicable, IntObject(-2));
    // A value that is not in the list gives -1, which leaves nothing selected.
    Combo->SetItemIndex(Items->IndexOfObject(IntObject(Value)));
}

Integer GetIntBox(TOrvCustomComboBox* Combo)
{
    TOrvStrings* Items = Combo->Items();
    int Index = Combo->ItemIndex();
    // Text typed into the edit field counts if it matches an entry.
    if (Index == -1 && Combo->HasEdit())
        Index = Items->IndexOf(Combo->Text());
    // No match gives -2, the same number the "-N/A-" entry carries, so callers cannot tell the two
    // apart.
    return Index == -1 ? -2 : ObjectInt(Items->GetObject(Index));
}

void AutoSizeAllColumns(TCustomListView* ListView)
{
    // The window measures its own content.
    ListView->HandleNeeded();
    ListView->Items()->BeginUpdate();
    try {
        for (int I = 0; I < ListView->Columns()->Count(); ++I) {
            auto* Column = static_cast<TListColumn*>(ListView->Columns()->Items(I));
            // For a virtual list only the first 100 rows are measured, so a longer text further
            // down may be cut off.
            if (ListView->OwnerData()) {
                Column->SetWidth(CalculateColumnWidth(ListView, I, 100));
                continue;
            }
            Column->SetWidth(static_cast<int>(LVSCW_AUTOSIZE_USEHEADER));
            // Stores the width the window worked out as a plain number in place of the autosize
            // request.
            Column->SetWidth(Column->Width());
        }
    } catch (...) {
        ListView->Items()->EndUpdate();
        throw;
    }
    ListView->Items()->EndUpdate();
}

int CalculateColumnWidth(TCustomListView* ListView, int Column, int MaxItems)
{
    TControlCanvas Canvas(ListView);
    Canvas.Font()->Assign(ListView->Font());
    const int Rows = std::min(MaxItems, ListView->Items()->Count());
    int Widest = 0;
    for (int Row = 0; Row < Rows; ++Row) {
        TListItem* Item = ListView->Items()->Item(Row);
        auto* WideItem = dynamic_cast<TOrvListItem*>(Item);
        WideString Text;
        // Column 0 is the caption and column N is sub-item N - 1. A row without that sub-item
        // counts as empty.
        if (Column == 0)
            Text = Item->Caption();
        else if (WideItem != nullptr && Column - 1 < WideItem->SubItems()->Count())
            Text = WideItem->SubItems()->Strings(Column - 1);
        Widest = std::max(Widest, WideCanvasTextWidth(&Canvas, Text));
    }
    auto* Header = static_cast<TListColumn*>(ListView->Columns()->Items(Column));
    // Cell text gets a margin, the header does not: in column 1, cells of 90 and a header of 110
    // give max(102, 110) = 110.
    int Width = std::max(Widest + (Column == 0 ? 8 : 12), WideCanvasTextWidth(&Canvas, Header->Caption()));
    const int Last = ListView->Columns()->Count() - 1;
    // The last column fills the remaining space. With a client width of 400, grid lines and
    // columns of 170 and 110, it gets at least 400 - 171 - 111 = 118. The other columns must have
    // their final widths first, which the left-to-right loop in AutoSizeAllColumns sees to.
    if (Column == Last) {
        int Others = 0;
        for (int I = 0; I < Last; ++I)
            Others += static_cast<TListColumn*>(ListView->Columns()->Items(I))->Width() + (ListView->GridLines() ? 1 : 0);
        Width = std::max(Width, ListView->ClientWidth() - Others);
    }
    return Width;
}

bool GetParamValue(const WideString& Switch, WideString& Value)
{
    Value.clear();
    // Parameter 0, the program itself, is looked at too.
    for (Integer I = 0; I <= WideParamCount(); ++I) {
        const WideString Param = WideParamStr(I);
        if (!Param.starts_with(Switch))
            continue;
        const WideString Rest = Param.substr(Switch.size());
        if (Rest.empty())
            return true;
        // For the switch "/user", "/user=anna" gives "anna" and a bare "/user" is found with an
        // empty value. "/username" is passed over and the search goes on.
        if (Rest[0] == u'=') {
            Value = Rest.substr(1);
            return true;
        }
    }
    return false;
}

bool GetParamValue(const WideString& Switch)
{
    WideString Value;
    return GetParamValue(Switch, Value);
}

void MakePhoneCall(const WideString& Number, const WideString& CalledParty, const WideString& Comment)
{
    try {
        // Drops everything from the first '~' on: "555~12" becomes "555". Without one, find
        // returns npos and the whole number stays.
        const WideString Dialled = Number.substr(0, Number.find(u'~'));
        if (!TelephonyAvailable()) {
            WideMessageDlg(u"Telphony API is not available.", mtError, MsgDlgButton(mbOK), 0);
            return;
        }
        const Integer Result =
            tapiRequestMakeCallW(Dialled.c_str(), Application()->Title().c_str(), CalledParty.c_str(), Comment.c_str());
        WideString Message;
        switch (Result) {
        // Zero means the request was accepted, so nothing is shown.
        case 0: return;
        case TAPIERR_INVALPOINTER: Message = u"Invalid Pointer in TAPI."; break;
        case TAPIERR_INVALDESTADDRESS: Message = u"Invalid Phone Number."; break;
        case TAPIERR_REQUESTQUEUEFULL: Message = u"Call Control Application has exceeded maximum que length."; break;
        case TAPIERR_NOREQUESTRECIPIENT: Message = u"No call control application."; break;
        default: Message = u"TAPI Error #" + IntToStr(Result);
        }
        WideMessageDlg(Message, mtError, MsgDlgButton(mbOK), 0);
    } catch (const std::exception& E) {
        // Failures are shown here and do not reach the caller.
        Application()->ShowException(E);
    }
}
