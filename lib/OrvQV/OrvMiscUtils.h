// Small user-interface routines the partner database and the windows share:
// menus filled from string lists, combo boxes holding integers as objects,
// command-line switches, and a phone call handed to the user's dialler.
#pragma once

#include "OrvMsgDialogs.h"
#include "SysTypes.h"
#include "Geometry.h"
#include "WidgetSet.h"

#include <functional>
#include <memory>

class TOrvCheckListBox;
class TOrvCustomComboBox;
class TPopupMenu;
class TSpeedButton;
class TCustomListView;
class TMenuItem;
class TObject;
class TOrvStrings;
class TJPEGImage;
class TStream;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Removes sub-items of MenuItem until Keep remain (with Append the first
// Keep stay, else the last Keep), then adds one item per non-empty string:
// caption and hint the string, tag its object, OnClick the handler;
// appended at the end, or else put before the Keep fixed items at the end.
void AddStringsToMenu(TMenuItem* MenuItem, int Keep, TOrvStrings* Strings, bool Append, const TNotifyEvent& OnClick);

// Deletes the first item equal to Text by List's own comparison; true when
// one was deleted.
bool DeleteStringFromList(TOrvStrings* List, const WideString& Text);

// Pops PopupMenu up just below Button's bottom-left corner.
void PopupMenuForButton(TPopupMenu* PopupMenu, TSpeedButton* Button);

// Replaces List's contents with the texts of CheckListBox's checked items.
void GetCheckedStrings(TOrvCheckListBox* CheckListBox, TOrvStrings* List);

// For Value -2 an item "-N/A-" with object -2 is added when missing; then
// the item whose object is Value is selected (none when no item has it).
void SetIntBox(TOrvCustomComboBox* Combo, Integer Value);
// The selected item's object; with nothing selected in an editable box, the
// object of the item equal to the typed text; -2 when there is none.
Integer GetIntBox(TOrvCustomComboBox* Combo);

// Gives every column of ListView its content width: an owner-data list
// view by CalculateColumnWidth over its first 100 rows, any other by its
// own sizing to content and header.
void AutoSizeAllColumns(TCustomListView* ListView);
// The widest text of Column among the first MaxItems rows, measured in the
// list view's font, plus 8 for the first column or 12 for another, at least
// its caption's width; the last column also fills the rest of the client width.
int CalculateColumnWidth(TCustomListView* ListView, int Column, int MaxItems);

// WideMessageDlg of Text with every "&" shown as it stands.
int OrvMessageDlg(const WideString& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpContext);

// Nothing for an empty stream; else the JPEG image read from the stream's
// start (a failure to read it passes on).
std::unique_ptr<TJPEGImage> CreateJPEGImageFromStream(TStream* Stream);
// Draws the whole of Text into Rect as the wide DrawText does.
int WideDrawText(HDC DC, const WideString& Text, TRect& Rect, Cardinal Flags);

// Bit (Bit mod 32) of a 32-bit value.
bool GetBit(Cardinal Value, int Bit);
Cardinal SetBit(Cardinal Value, int Bit, bool On);

// Looks for a program parameter that is Switch (exact case), alone or
// followed by "=" and the value.
bool GetParamValue(const WideString& Switch, WideString& Value);
// Whether the switch is there, its value aside.
bool GetParamValue(const WideString& Switch);

// Asks the user's dialler to call Number (cut at its first "~"); a failure
// is shown to the user, never raised.
void MakePhoneCall(const WideString& Number, const WideString& CalledParty, const WideString& Comment);
