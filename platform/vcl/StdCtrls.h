// The class library's standard controls over the widget set's native
// controls: the push button, edit, memo, combo box, list box, check box,
// radio button, group box and static text, and the label, which has no
// window and draws itself on its parent.
//
// The native control holds what the user changes: the text, an edit's
// selection and undo, a combo box's and list box's items with their data and
// selection, a check box's state. The control reads and writes it with the
// platform's messages (EM_*, CB_*, LB_*, BM_*), which the backend's adapter
// answers, and learns of the user's changes through CN_COMMAND notifications
// (EN_CHANGE, CBN_*, LBN_SELCHANGE, BN_CLICKED).
//
// Invariants:
//  - Settings (styles, read-only, maximum length, password character, check
//    state, combo and list box style) are fields of the control that every
//    new window is made with, so they survive RecreateWnd; the text survives
//    as for every windowed control. Items do not: whoever fills a combo or
//    list box keeps its items across re-creation (the Unicode layer does).
//  - Selections and positions count UTF-16 units of the window's text, in
//    which a memo's line break is CR LF.
#pragma once

#include "ActnList.h"
#include "Controls.h"
#include "DBCommon.h"

// ---- native classes and messages ---------------------------------------------------

inline constexpr WideStringView NativeComboBox = u"COMBOBOX";
inline constexpr WideStringView NativeListBox = u"LISTBOX";
inline constexpr WideStringView NativeStatic = u"STATIC";

// Edit styles.
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
// The selection stays visible while the window has not the focus.
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
// Combo box styles (the low two bits: simple, drop-down, drop-down list).
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_SORT = 0x0100;
// List box styles.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_NODATA = 0x2000;
// Button styles.
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
// Static styles.
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_NOPREFIX = 0x0080;

// Clipboard and undo messages of edits.
inline constexpr Cardinal WM_CUT = 0x0300;
inline constexpr Cardinal WM_COPY = 0x0301;
inline constexpr Cardinal WM_PASTE = 0x0302;
inline constexpr Cardinal WM_UNDO = 0x0304;

// Edit messages. EM_GETSEL: WParam and LParam, when not 0, point to DWORDs
// that receive the start and the end. EM_SETSEL(Start, End): Start -1 removes
// the selection, End -1 is the end of the text. EM_REPLACESEL(CanUndo,
// const WideChar*). EM_GETLINE(Line, Buffer): the buffer's first unit holds
// its size; the line is copied without a terminator and its length answered.
inline constexpr Cardinal EM_GETSEL = 0x00B0;
inline constexpr Cardinal EM_SETSEL = 0x00B1;
inline constexpr Cardinal EM_GETMODIFY = 0x00B8;
inline constexpr Cardinal EM_SETMODIFY = 0x00B9;
inline constexpr Cardinal EM_GETLINECOUNT = 0x00BA;
inline constexpr Cardinal EM_LINEINDEX = 0x00BB; // -1 when the line does not exist
inline constexpr Cardinal EM_LINELENGTH = 0x00C1; // WParam: a character index of the line
inline constexpr Cardinal EM_REPLACESEL = 0x00C2;
inline constexpr Cardinal EM_GETLINE = 0x00C4;
inline constexpr Cardinal EM_LIMITTEXT = 0x00C5; // 0: no limit
inline constexpr Cardinal EM_CANUNDO = 0x00C6;
inline constexpr Cardinal EM_UNDO = 0x00C7;
inline constexpr Cardinal EM_SETPASSWORDCHAR = 0x00CC; // 0: plain text
inline constexpr Cardinal EM_SETREADONLY = 0x00CF;
// Edit notifications (CN_COMMAND, high word of WParam).
inline constexpr Word EN_CHANGE = 0x0300;

// Combo box messages. CB_FINDSTRING and CB_FINDSTRINGEXACT(Start, Text) search
// without regard to case after Start (-1: from the top) round to Start; the
// first finds a prefix, the second the whole text. CB_GETEDITSEL as
// EM_GETSEL; CB_SETEDITSEL(0, MakeLong(Start, End)).
inline constexpr Cardinal CB_GETEDITSEL = 0x0140;
inline constexpr Cardinal CB_LIMITTEXT = 0x0141;
inline constexpr Cardinal CB_SETEDITSEL = 0x0142;
inline constexpr Cardinal CB_ADDSTRING = 0x0143;
inline constexpr Cardinal CB_DELETESTRING = 0x0144;
inline constexpr Cardinal CB_GETCOUNT = 0x0146;
inline constexpr Cardinal CB_GETCURSEL = 0x0147;
inline constexpr Cardinal CB_GETLBTEXT = 0x0148;
inline constexpr Cardinal CB_GETLBTEXTLEN = 0x0149;
inline constexpr Cardinal CB_INSERTSTRING = 0x014A;
inline constexpr Cardinal CB_RESETCONTENT = 0x014B;
inline constexpr Cardinal CB_FINDSTRING = 0x014C;
inline constexpr Cardinal CB_SETCURSEL = 0x014E;
inline constexpr Cardinal CB_SHOWDROPDOWN = 0x014F;
inline constexpr Cardinal CB_GETITEMDATA = 0x0150;
inline constexpr Cardinal CB_SETITEMDATA = 0x0151;
inline constexpr Cardinal CB_GETDROPPEDSTATE = 0x0157;
inline constexpr Cardinal CB_FINDSTRINGEXACT = 0x0158;
// The width of the drop-down list in pixels; it never gets narrower than the box.
inline constexpr Cardinal CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr Cardinal CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr LRESULT CB_ERR = -1;
// Combo box notifications.
inline constexpr Word CBN_SELCHANGE = 1;
inline constexpr Word CBN_EDITCHANGE = 5;
inline constexpr Word CBN_DROPDOWN = 7;
inline constexpr Word CBN_CLOSEUP = 8;

// List box messages; the searches work as the combo box's.
inline constexpr Cardinal LB_ADDSTRING = 0x0180;
inline constexpr Cardinal LB_INSERTSTRING = 0x0181;
inline constexpr Cardinal LB_DELETESTRING = 0x0182;
inline constexpr Cardinal LB_RESETCONTENT = 0x0184;
inline constexpr Cardinal LB_SETSEL = 0x0185; // (Select, Index); Index -1: every item
inline constexpr Cardinal LB_SETCURSEL = 0x0186;
inline constexpr Cardinal LB_GETSEL = 0x0187;
inline constexpr Cardinal LB_GETCURSEL = 0x0188;
inline constexpr Cardinal LB_GETTEXT = 0x0189;
inline constexpr Cardinal LB_GETTEXTLEN = 0x018A;
inline constexpr Cardinal LB_GETCOUNT = 0x018B;
inline constexpr Cardinal LB_GETTOPINDEX = 0x018E;
inline constexpr Cardinal LB_FINDSTRING = 0x018F;
inline constexpr Cardinal LB_GETSELCOUNT = 0x0190;
inline constexpr Cardinal LB_SETTOPINDEX = 0x0197;
inline constexpr Cardinal LB_GETITEMDATA = 0x0199;
inline constexpr Cardinal LB_SETITEMDATA = 0x019A;
inline constexpr Cardinal LB_SETCARETINDEX = 0x019E;
inline constexpr Cardinal LB_GETCARETINDEX = 0x019F;
inline constexpr Cardinal LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr Cardinal LB_SETCOUNT = 0x01A7; // the number of rows of a list without data
// The row at the client point (x in the low word, y in the high word) in the
// low word of the result; the high word is 1 when the point lies outside
// every row (the row is then the nearest one).
inline constexpr Cardinal LB_ITEMFROMPOINT = 0x01A9;
inline constexpr LRESULT LB_ERR = -1;
// List box notification.
inline constexpr Word LBN_SELCHANGE = 1;

// Button messages and check states.
inline constexpr Cardinal BM_GETCHECK = 0x00F0;
inline constexpr Cardinal BM_SETCHECK = 0x00F1;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;

// An owner-drawn item: the native list asks its control to draw it
// (CN_DRAWITEM, LParam a TDrawItemStruct) on a DC valid during the message.
inline constexpr Cardinal WM_DRAWITEM = 0x002B;
inline constexpr Cardinal CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr Cardinal ODS_SELECTED = 0x0001;
inline constexpr Cardinal ODS_DISABLED = 0x0004;
inline constexpr Cardinal ODS_FOCUS = 0x0010;
inline constexpr Cardinal ODS_COMBOBOXEDIT = 0x1000;
struct TDrawItemStruct {
    int ItemID = -1;
    Cardinal ItemState = 0;
    HDC DC = nullptr;
    TRect Rect;
};

// The class library's error for a window that refuses an item or a line.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// ---- buttons -----------------------------------------------------------------------

// The result a button gives its modal form when clicked (mrNone: none).
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
const TTypeInfo& TypeInfoModalResult();

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    const TActionLinkClass& GetActionLinkClass() const override;

protected:
    bool NativePaint() const override { return true; }
};

// The link of a button control: adds the checked state.
class TButtonActionLink : public TWinControlActionLink {
public:
    using TWinControlActionLink::TWinControlActionLink;
    static const TActionLinkClass& LinkClass();
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // Clicks the button and gives its form the button's modal result.
    void Click() override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Changing the state clicks the box, as the user's click does.
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    // The next state: from unchecked to grayed when allowed, else to
    // checked; from checked to unchecked; from grayed to checked.
    void Toggle();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Checking a radio button unchecks the others of its parent and clicks it.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    bool FChecked = false;
};

// A frame with a caption around other controls.
class TCustomGroupBox : public TWinControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    bool NativePaint() const override { return true; }
};

// ---- texts ---------------------------------------------------------------------------

// Text without a window of its own, drawn on the parent.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Sizes the label to its text (keeping the width when it wraps).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // The control that its mnemonic focuses.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    // "&" marks the mnemonic ("&&" an ampersand) unless this is off.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    // The text the label shows.
    virtual WideString GetLabelText();
    // Draws (with DT_CALCRECT: measures) the text in Rect: a disabled label
    // embossed; an empty text, and with ShowAccelChar a lone "&", measured
    // as one blank so that the label keeps a line's height.
    virtual void DoDrawText(TRect& Rect, Cardinal Flags);
    void Paint() override;
    void AdjustBounds();
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TWinControl* FFocusControl = nullptr;
    bool FShowAccelChar = true;
    bool FTransparent = false;
    bool FWordWrap = false;
};

// Text in a native window of its own, which can take a mnemonic.
class TCustomStaticText : public TWinControl {
public:
    explicit TCustomStaticText(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool NativePaint() const override { return true; }

private:
    TAlignment FAlignment = taLeftJustify;
    TWinControl* FFocusControl = nullptr;
    bool FShowAccelChar = true;
};

// ---- edits ---------------------------------------------------------------------------

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Shown for every character; 0 shows the text.
    WideChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(WideChar Value);

    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);
    WideString SelText();
    // Replaces the selection (not undoable).
    void SetSelText(const WideString& Value);
    void SelectAll();
    bool CanUndo();
    void Undo();
    // Changed by the user since the text was last set; setting the text
    // clears the mark.
    bool Modified();
    void SetModified(bool Value);
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    // The standard edit actions carry themselves out on the edit they target.
    bool ExecuteAction(TBasicAction* Action) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    bool NativePaint() const override { return true; }
    // The text changed, by the user or by the program.
    virtual void Change();

private:
    int FMaxLength = 0;
    bool FReadOnly = false;
    WideChar FPasswordChar = 0;
};

// A multi-line edit; its lines break at CR LF.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    bool WantsDialogKey(Word Key) const override { return Key == VK_RETURN; }

private:
    bool FWordWrap = true;
};

// ---- lists ---------------------------------------------------------------------------

// What a list item is drawn as (DrawItem).
using TOwnerDrawState = unsigned;
inline constexpr TOwnerDrawState odSelected = 0x01;
inline constexpr TOwnerDrawState odDisabled = 0x04;
inline constexpr TOwnerDrawState odFocused = 0x10;
inline constexpr TOwnerDrawState odComboBoxEdit = 0x1000;

class TCustomListControl;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;

// A control showing a list of items with objects: combo boxes and list boxes.
class TCustomListControl : public TWinControl {
public:
    explicit TCustomListControl(TComponent* AOwner);
    ~TCustomListControl() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    virtual void AddItem(const WideString& Item, TObject* AObject) = 0;
    // Adds the selected items with their objects to Destination.
    virtual void CopySelection(TCustomListControl* Destination) = 0;
    // -1: none.
    virtual int ItemIndex() = 0;
    virtual void SetItemIndex(int Value) = 0;
    // The item's text; empty for an index the window does not know.
    virtual WideString ItemText(int Index) = 0;

    TCanvas* Canvas() const { return FCanvas; }
    TDrawItemEvent OnDrawItem;

protected:
    void Dispatch(TMessage& Message) override;
    // Draws an item of an owner-drawn list on Canvas: OnDrawItem, else the
    // item's text on the selection's colours.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    bool NativePaint() const override { return true; }

private:
    void CNDrawItem(TMessage& Message);

    TCanvas* FCanvas;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
const TTypeInfo& TypeInfoComboBoxStyle();

class TCustomComboBox : public TCustomListControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    // The simple and drop-down styles have an edit part.
    bool HasEdit() const { return FStyle == csSimple || FStyle == csDropDown; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // Of the edit part; 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value; }
    // Whether typing completes or searches the items, drops the list down,
    // and closes it when an item is typed in full (read by the Unicode layer).
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    bool AutoCloseUp() const { return FAutoCloseUp; }
    void SetAutoCloseUp(bool Value) { FAutoCloseUp = Value; }

    bool DroppedDown();
    void SetDroppedDown(bool Value);
    int ItemCount();
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    WideString ItemText(int Index) override;
    // The row under the client point; with Existing, -1 when the point lies
    // below the last row or the list is empty, else the nearest row.
    int ItemAtPos(TPoint Pos, bool Existing);
    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;
    // The selection of the edit part.
    int SelStart();
    void SetSelStart(int Value);
    int SelLength();
    void SetSelLength(int Value);

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    // An item was chosen: OnSelect, else Change.
    virtual void Select();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    // A notification of the native combo box (CN_COMMAND).
    virtual void CNCommand(TMessage& Message);
    virtual void Change();
    virtual void DropDown();
    virtual void CloseUp();

private:
    TComboBoxStyle FStyle = csDropDown;
    bool FSorted = false;
    int FMaxLength = 0;
    int FDropDownCount = 8;
    bool FAutoComplete = true;
    bool FAutoDropDown = false;
    bool FAutoCloseUp = false;
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
const TTypeInfo& TypeInfoListBoxStyle();
// The text of row Index of a virtual list box.
using TLBGetDataEvent = std::function<void(TWinControl* Control, int Index, WideString& Data)>;

class TCustomListBox : public TCustomListControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool IsVirtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

    // The number of rows; set only for the virtual styles.
    int Count();
    void SetCount(int Value);
    int ItemIndex() override;
    void SetItemIndex(int Value) override;
    int TopIndex();
    void SetTopIndex(int Value);
    // Raise "List index out of bounds (%d)" for an index the window does not know.
    bool Selected(int Index);
    void SetSelected(int Index, bool Value);
    WideString ItemText(int Index) override;
    // The row under the client point; with Existing, -1 when the point lies
    // below the last row or the list is empty, else the nearest row.
    int ItemAtPos(TPoint Pos, bool Existing);
    void AddItem(const WideString& Item, TObject* AObject) override;
    void CopySelection(TCustomListControl* Destination) override;
    void DeleteString(int Index);
    void ResetContent();

    // The texts of a virtual list box.
    TLBGetDataEvent OnData;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    // LB_GETTEXT and LB_GETTEXTLEN of a virtual list box, from OnData:
    // LB_ERR outside the rows or without the event.
    void AnswerVirtualText(TMessage& Message);
    // OnDrawItem, else the item's text in one line, vertically centred.
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;

private:
    TListBoxStyle FStyle = lbStandard;
    bool FMultiSelect = false;
    bool FSorted = false;
    int FCount = 0;
};

void RegisterStdControlClasses();
