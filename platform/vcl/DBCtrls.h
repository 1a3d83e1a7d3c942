// The class library's data-aware edit and check box, and what every
// data-aware control shares: standard
// controls that show one field of the current record of their data source
// and write what the user changes back into it.
//
// Each control owns a field data link. The link's data change shows the
// field (DataChange), its update-data writes the control's value into the
// field when the record is posted or the control is left (UpdateData), and
// its editing change follows the data set into and out of edit mode. A
// user's change puts the data set into edit mode first (when the data
// source allows it) and marks the link modified; a change the field cannot
// take is refused before it reaches the control.
//
// Invariant: leaving a control whose value the record cannot take keeps
// the focus in it; the error passes on.
#pragma once

#include "DBLinks.h"
#include "StdCtrls.h"

// The message a data-aware control answers with its field data link
// (LParam: a TFieldDataLink** to fill).
inline constexpr Cardinal CM_GETDATALINK = CM_BASE + 0x53;

// What every data-aware control here shares: the link, the data source and
// field name it follows, and the read-only switch.
template <class TBase>
class TDBControl : public TBase {
public:
    explicit TDBControl(TComponent* AOwner) : TBase(AOwner)
    {
        FDataLink.OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
        FDataLink.OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
        FDataLink.OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
    }
    ~TDBControl() override
    {
        FDataLink.OnDataChange = nullptr;
        FDataLink.OnEditingChange = nullptr;
        FDataLink.OnUpdateData = nullptr;
    }

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* Value)
    {
        if (!FDataLink.DataSourceFixed())
            FDataLink.SetDataSource(Value);
    }
    WideString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const WideString& Value) { FDataLink.SetFieldName(Value); }
    TField* Field() const { return FDataLink.Field(); }
    bool DBReadOnly() const { return FDataLink.ReadOnly(); }
    void SetDBReadOnly(bool Value) { FDataLink.SetReadOnly(Value); }
    TFieldDataLink* FieldDataLink() { return &FDataLink; }

protected:
    virtual void DataChange(TObject* Sender) = 0;
    virtual void EditingChange(TObject*) {}
    virtual void UpdateData(TObject* Sender) = 0;

    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_GETDATALINK) {
            if (Message.LParam != 0)
                *reinterpret_cast<TFieldDataLink**>(Message.LParam) = &FDataLink;
            Message.Result = 1;
            return;
        }
        TBase::Dispatch(Message);
    }

    // Leaving writes the value; a value the record refuses keeps the focus.
    void DoExit() override
    {
        try {
            FDataLink.UpdateRecord();
        } catch (...) {
            this->SetFocus();
            throw;
        }
        TBase::DoExit();
    }

    TFieldDataLink FDataLink;
};

// Takes its field's alignment (numbers to the right).
class TDBEdit : public TDBControl<TCustomEdit> {
public:
    explicit TDBEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TAlignment Alignment() const { return FAlignment; }

protected:
    // Takes the field's alignment when it differs (the text is cleared, the
    // window made anew); answers whether it did.
    bool FollowFieldAlignment();
    void CreateParams(TCreateParams& Params) override;
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void DoEnter() override;
    // A cut, paste or undo (from an action or a menu) first puts the record
    // into edit mode; one that cannot change the record is dropped.
    void WndProc(TMessage& Message) override;

private:
    // A change the native edit made by itself (its own editing keys, a paste
    // by the mouse) puts the record into edit mode keeping the new text, as
    // a typed character does; one the record cannot take is undone.
    bool EditForOwnChange();

    TAlignment FAlignment = taLeftJustify;
    bool FSettingText = false; // the program, not the user, sets the text
    bool FKeepingText = false; // the record enters edit mode for the shown text
};

// A Boolean field as a check box.
class TDBCheckBox : public TDBControl<TCustomCheckBox> {
public:
    explicit TDBCheckBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void DataChange(TObject* Sender) override;
    void UpdateData(TObject* Sender) override;
    // The user's click: the data set edits and the link is modified.
    void Click() override;

private:
    bool FShowing = false; // the field's state is being shown, not changed
};
