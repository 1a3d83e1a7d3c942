// Combo boxes whose entries are items of a collection: each item may show
// several columns (drawn at computed tab stops with a grey line between
// them), a separating line above or below itself, or a command with its
// shortcut, and keeps the object its caller attaches to it.
//
// Invariants:
//  - Entry i of the box's window carries, as its raw item data, the item at
//    index i of ItemsQV; string i of Items is that item's caption. Callers
//    reading or writing item data (Objects, CB_GETITEMDATA, CB_SETITEMDATA)
//    see the item's data value: the box's message handling translates,
//    except inside a get-or-set bracket, where the box itself reads and
//    writes the raw items.
//  - While the collection's echo guard is raised, changes of the collection
//    are not passed on to the window (the box is itself mirroring a change
//    of the window into the collection).
//  - Re-creating the window keeps every item with its caption and value.
#pragma once

#include "Collections.h"
#include "OrvClasses.h"
#include "OrvDbCtrls.h"
#include "OrvStdCtrls.h"

#include <memory>
#include <vector>

class TOrvComboQVItem;
class TOrvComboQVItems;

using TTabWidths = std::vector<int>;

// Through this a collection and its items reach their combo box.
class IOrvComboBoxQv {
public:
    static constexpr const char16_t* IID = u"{FA4A1883-D7D5-4FD7-9679-00700297D41A}";
    virtual ~IOrvComboBoxQv() = default;
    virtual void BeginGetOrSetQvObject() = 0;
    virtual void EndGetOrSetQvObject() = 0;
    virtual bool GettingOrSettingQvObject() = 0;
    virtual void InheritedWndProc(TMessage& Message) = 0;
    virtual void RefreshTabWidths() = 0;
    virtual TOrvStrings* Items() = 0;
    virtual TOrvComboQVItems* GetItemsQV() = 0;
    virtual TCustomComboBox* ComboControl() = 0;
    virtual bool BoxDestroying() = 0;
};

// The find-string interface through which the Unicode layer's search and
// auto-completion reach a combo box's own search.
class IOrvComboFindString {
public:
    static constexpr const char16_t* IID = u"{63BEBEF4-B1A2-495A-B558-7487B66F6827}";
    virtual ~IOrvComboFindString() = default;
    virtual int FindString(const WideString& Value, int StartIndex) = 0;
};

class TOrvComboQVItem : public TCollectionItem {
public:
    explicit TOrvComboQVItem(TCollection* Collection);
    ~TOrvComboQVItem() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    WideString Caption();
    void SetCaption(const WideString& Value);
    TOrvStringList* DisplayValues() const { return FDisplayValues.get(); }
    void SetDisplayValues(TOrvStrings* Value) { FDisplayValues->Assign(Value); }
    bool LineAbove() const { return FLineAbove; }
    void SetLineAbove(bool Value);
    bool LineBelow() const { return FLineBelow; }
    void SetLineBelow(bool Value);
    bool IsActionItem() const { return FIsActionItem; }
    void SetIsActionItem(bool Value);
    WideString ActionCaption() const { return FActionCaption; }
    void SetActionCaption(const WideString& Value);
    Word ActionShortCut() const { return FActionShortCut; }
    void SetActionShortCut(Word Value);
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    bool Destroying() const { return FDestroying; }

    // The texts of the item's columns: its display values, else its caption;
    // an action item shows its caption (and shortcut) instead.
    std::vector<WideString> ListValues();

private:
    IOrvComboBoxQv* Box() const;

    std::unique_ptr<TOrvStringList> FDisplayValues;
    bool FLineAbove = false;
    bool FLineBelow = false;
    bool FIsActionItem = false;
    WideString FActionCaption;
    Word FActionShortCut = 0;
    TObject* FData = nullptr;
    bool FDestroying = false;
};

class TOrvComboQVItems : public TCollection {
public:
    explicit TOrvComboQVItems(IOrvComboBoxQv* Owner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvComboQVItem* Add();
    TOrvComboQVItem* Add(const WideString& Caption);
    TOrvComboQVItem* Add(const WideString& Caption, const std::vector<WideString>& DisplayValues);
    TOrvComboQVItem* Items(int Index) const;
    IOrvComboBoxQv* Owner() const { return FOwner; }
    // The box goes: no more changes reach its window.
    void DetachOwner() { FOwner = nullptr; }

    // Raised while the box mirrors a window change into the collection.
    int EchoGuard() const { return FEchoGuard; }
    void RaiseEchoGuard() { ++FEchoGuard; }
    void LowerEchoGuard() { --FEchoGuard; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    IOrvComboBoxQv* FOwner;
    int FEchoGuard = 0;
};

// Grows TabWidths to the columns' widths measured with Control's font (of
// the screen without a control): each column at least 30 pixels, its text's
// width plus 6. Invalidates Control when an entry changed.
void UpdateTabWidthArray(TTabWidths& TabWidths, TWinControl* Control, const std::vector<WideString>& Columns);
// Widens Combo's drop-down list to show every column, within its form.
void UpdateDroppedWidth(TCustomComboBox* Combo, const TTabWidths& TabWidths);
// Draws the columns of an entry; False (nothing drawn) when the box has an
// OnDrawItem handler, Index is negative or there are no tab widths.
bool ComboDrawLookupItem(TCanvas* Canvas, const TTabWidths& TabWidths, int Index,
                         const std::vector<WideString>& Columns, TOwnerDrawState State, const TRect& Rect,
                         const TDrawItemEvent& OnDrawItem);
// Index of the next item after StartIndex (round to it) whose first column
// begins with Value, without regard to case; -1 when none, and for an empty Value.
int ComboQV_FindString(TOrvComboQVItems* Items, const WideString& Value, int StartIndex);
// Whether the user is correcting the text of a QV box (Delete or Backspace
// lately): auto-completion then keeps the typed letter case.
bool ComboQV_DataEntryCase();
void ComboQV_NoteKey(TObject* Box, Word Key);
void ComboQV_ClearDataEntryCase();

// The behaviour shared by the plain and the data-aware box.
template <class TBase>
class TOrvComboBoxQVImpl : public TBase, public IOrvComboBoxQv, public IOrvComboFindString {
public:
    explicit TOrvComboBoxQVImpl(TComponent* AOwner);
    ~TOrvComboBoxQVImpl() override;

    TOrvComboQVItems* ItemsQV() const { return FItemsQV.get(); }
    void SetItemsQV(TOrvComboQVItems* Value) { FItemsQV->Assign(Value); }
    const TTabWidths& TabWidths() const { return FTabWidths; }
    bool AutoCompleteUniqueOnly() const { return FAutoCompleteUniqueOnly; }
    void SetAutoCompleteUniqueOnly(bool Value) { FAutoCompleteUniqueOnly = Value; }

    void BeginGetOrSetQvObject() override;
    void EndGetOrSetQvObject() override { --FGetOrSetCount; }
    bool GettingOrSettingQvObject() override { return FGetOrSetCount > 0; }
    void InheritedWndProc(TMessage& Message) override { TBase::Dispatch(Message); }
    void RefreshTabWidths() override;
    TOrvStrings* Items() override { return TBase::Items(); }
    TOrvComboQVItems* GetItemsQV() override { return FItemsQV.get(); }
    TCustomComboBox* ComboControl() override { return this; }
    bool BoxDestroying() override { return (this->ComponentState() & csDestroying) != 0 || FGone; }
    int FindString(const WideString& Value, int StartIndex) override;

protected:
    bool GetAutoComplete_UniqueMatchOnly() override { return FAutoCompleteUniqueOnly; }
    bool GetAutoComplete_PreserveDataEntryCase() override { return ComboQV_DataEntryCase(); }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
    void DropDown() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Escape in a simple box also reaches its parent (a simple box has no
    // list to close); a separator that stands in the completed part accepts
    // the completion up to it.
    void DoEditCharMsg(TMessage& Message) override;
    void DoEnter() override;

private:
    std::unique_ptr<TOrvComboQVItems> FItemsQV;
    int FGetOrSetCount = 0;
    bool FAutoCompleteUniqueOnly = false;
    TTabWidths FTabWidths;
    bool FGone = false;
};

class TOrvComboBoxQV : public TOrvComboBoxQVImpl<TOrvComboBox> {
public:
    using TOrvComboBoxQVImpl::TOrvComboBoxQVImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvDBComboBoxQV : public TOrvComboBoxQVImpl<TOrvDBComboBox> {
public:
    using TOrvComboBoxQVImpl::TOrvComboBoxQVImpl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// The registered message that asks a box to measure its columns again.
Cardinal CalcTabWidthsMessage();

// For form resources holding the two boxes.
void RegisterOrvComboBoxQVClasses();
