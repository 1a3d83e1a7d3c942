// Small component classes for the tests of form streaming: a control with a
// property of every kind, a form that owns and parents controls, and a frame
// that loads its own form resource. Used only by the *_test.cpp files.
#pragma once

#include "ClassRegistry.h"
#include "Collections.h"
#include "FormResources.h"
#include "NotifyEvent.h"
#include "Reader.h"

#include <algorithm>
#include <vector>

// The name list in TypeInfoTestAlign gives no values, so its order has to follow this one. The
// same holds for TTestAnchorKind below.
enum TTestAlign { alNone, alTop, alClient };
enum TTestAnchorKind { akLeft, akTop, akRight, akBottom };
using TTestAnchors = unsigned;
// One bit for each anchor kind, at the position of its ordinal: bits 0 and 1 give 3.
inline constexpr TTestAnchors DefaultAnchors = (1u << akLeft) | (1u << akTop);

inline const TTypeInfo& TypeInfoTestAlign()
{
    // Built on the first call and kept for the whole run, so references to it stay valid.
    static const TTypeInfo Info = EnumTypeInfo(u"TTestAlign", {u"alNone", u"alTop", u"alClient"});
    return Info;
}

inline const TTypeInfo& TypeInfoTestAnchorKind()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TTestAnchorKind", {u"akLeft", u"akTop", u"akRight", u"akBottom"});
    return Info;
}

inline const TTypeInfo& TypeInfoTestAnchors()
{
    // Asks for the element type first, which makes sure that it exists before the set type refers
    // to it.
    static const TTypeInfo Info = SetTypeInfo(u"TTestAnchors", TypeInfoTestAnchorKind());
    return Info;
}

inline const TTypeInfo& TypeInfoTestColor()
{
    // The number for clBtnFace is also the default of Color in TTestControl, in its property table
    // and its initializer. Change all three together.
    static const TTypeInfo Info = IntegerTypeInfo(u"TTestColor", {{u"clRed", 0xFF}, {u"clBtnFace", -16777201}});
    return Info;
}

// A nested object with properties of its own. The default of Size stands both in the table and in
// the initializer, and they must agree: a value equal to the declared default is left out of the
// stream, and a reader then keeps whatever the constructor set.
class TTestFont : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TTestFont>(u"TTestFont", &TPersistent::StaticClassInfo())
            .Property(u"Name", TypeInfoWideString(), &TTestFont::Name, &TTestFont::Name)
            .Property(u"Size", TypeInfoInteger(), &TTestFont::Size, &TTestFont::Size).Default(8)
            .Build();
        return Info;
    }
    void Assign(TPersistent* Source) override
    {
        // The cast gives null for a null Source as well as for another class, and the base class
        // deals with both.
        auto* Other = dynamic_cast<TTestFont*>(Source);
        if (Other == nullptr)
            return TPersistent::Assign(Source);
        Name = Other->Name;
        Size = Other->Size;
    }

    WideString Name;
    Integer Size = 8;
};

// An item of the Columns collection. As in TTestFont, the declared default of Width and its
// initializer must stay equal.
class TTestColumn : public TCollectionItem {
public:
    explicit TTestColumn(TCollection* Collection) : TCollectionItem(Collection) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TTestColumn>(u"TTestColumn", &TCollectionItem::StaticClassInfo())
                .Property(u"Title", TypeInfoWideString(), &TTestColumn::Title, &TTestColumn::Title)
                .Property(u"Width", TypeInfoInteger(), &TTestColumn::Width, &TTestColumn::Width).Default(64)
                .Build();
        return Info;
    }
    void Assign(TPersistent* Source) override
    {
        auto* Other = dynamic_cast<TTestColumn*>(Source);
        if (Other == nullptr)
            return TPersistent::Assign(Source);
        Title = Other->Title;
        Width = Other->Width;
    }

    WideString Title;
    Integer Width = 64;
};

// Keeps parent and owner apart: the owner frees a control, the parent only lists it. A control is
// in its parent's FControls exactly while its FParentControl points there, and SetParentComponent
// and the destructor keep both sides in step.
class TTestControl : public TComponent {
public:
    // The collection is told its item class so that it can make columns by itself.
    explicit TTestControl(TComponent* AOwner) : TComponent(AOwner), Columns(TTestColumn::StaticClassInfo()) {}
    ~TTestControl() override
    {
        // Clears the children's links directly, because SetParentComponent would erase from
        // FControls during this loop. It must happen here: the TComponent destructor frees owned
        // components after FControls is gone, and they would otherwise reach into it.
        for (TTestControl* Child : FControls)
            Child->FParentControl = nullptr;
        SetParentComponent(nullptr);
    }

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Describes the properties to the streaming code. Font and Columns have no setter, so a reader
    // fills the existing objects in place. Buddy goes through SetBuddy, which also asks for notice
    // of its end.
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TTestControl>(u"TTestControl", &TComponent::StaticClassInfo())
                .Property(u"Caption", TypeInfoWideString(), &TTestControl::Caption, &TTestControl::Caption)
                .Property(u"Hint", TypeInfoAnsiString(), &TTestControl::Hint, &TTestControl::Hint)
                .Property(u"Left", TypeInfoInteger(), &TTestControl::Left, &TTestControl::Left).Default(0)
                .Property(u"Color", TypeInfoTestColor(), &TTestControl::Color, &TTestControl::Color).Default(-16777201)
                .Property(u"Align", TypeInfoTestAlign(), &TTestControl::Align, &TTestControl::Align).Default(alNone)
                .Property(u"Anchors", TypeInfoTestAnchors(), &TTestControl::Anchors, &TTestControl::Anchors)
                .Default(DefaultAnchors)
                .Property(u"Visible", TypeInfoBoolean(), &TTestControl::Visible, &TTestControl::Visible).Default(true)
                .Property(u"Letter", TypeInfoWideChar(), &TTestControl::Letter, &TTestControl::Letter).Default(0)
                .Property(u"Ratio", TypeInfoDouble(), &TTestControl::Ratio, &TTestControl::Ratio)
                .Property(u"Big", TypeInfoInt64(), &TTestControl::Big, &TTestControl::Big)
                .Property(u"Initial", TypeInfoChar(), &TTestControl::Initial, &TTestControl::Initial).Default(0)
                .Property(u"Scale", TypeInfoSingle(), &TTestControl::Scale, &TTestControl::Scale)
                .Property(u"Stamp", TypeInfoDateTime(), &TTestControl::Stamp, &TTestControl::Stamp)
                .Property(u"Font", ClassTypeInfo<TTestFont>(), &TTestControl::FontObject, nullptr)
                .Property(u"Columns", ClassTypeInfo<TCollection>(), &TTestControl::ColumnsObject, nullptr)
                .Property(u"Buddy", ClassTypeInfo<TComponent>(), &TTestControl::Buddy, &TTestControl::SetBuddy)
                .Event(u"OnClick", &TTestControl::OnClick)
                .Build();
        return Info;
    }

    // Hands out the member itself, not a copy, so changes made through the pointer land in this
    // control. ColumnsObject works the same way.
    TTestFont* FontObject() const { return const_cast<TTestFont*>(&Font); }
    TCollection* ColumnsObject() const { return const_cast<TCollection*>(&Columns); }
    TComponent* Buddy() const { return FBuddy; }
    // FreeNotification makes the buddy report its destruction, and Notification then clears
    // FBuddy. A former buddy may still report, which does nothing because the pointer no longer
    // matches.
    void SetBuddy(TComponent* Value)
    {
        FBuddy = Value;
        if (Value != nullptr)
            Value->FreeNotification(this);
    }

    TTestControl* ParentControl() const { return FParentControl; }
    const std::vector<TTestControl*>& Controls() const { return FControls; }

    // True even while FParentControl is null: it tells what kind of component this is, not its
    // present state.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParentControl; }
    void SetParentComponent(TComponent* Value) override
    {
        // Setting the same parent again must not move the control to the end of the list.
        if (Value == FParentControl)
            return;
        if (FParentControl != nullptr)
            std::erase(FParentControl->FControls, this);
        // A Value that is not a TTestControl gives null here, so the control ends up without a
        // parent.
        FParentControl = dynamic_cast<TTestControl*>(Value);
        if (FParentControl != nullptr)
            FParentControl->FControls.push_back(this);
    }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override
    {
        // Children with another owner are left out. Those a frame has read belong to the frame, so
        // a form that is written does not write them as its own.
        for (TTestControl* Child : FControls)
            if (Child->Owner() == Root)
                Proc(Child);
    }
    void SetChildOrder(TComponent* Child, int Order) override
    {
        auto It = std::find(FControls.begin(), FControls.end(), Child);
        if (It == FControls.end())
            return;
        // Removing first makes Order count among the remaining controls. With A, B, C, moving A to
        // 9 leaves B, C, clamps 9 to 2 and gives B, C, A. A negative order puts the child first.
        FControls.erase(It);
        FControls.insert(FControls.begin() + std::clamp(Order, 0, static_cast<int>(FControls.size())),
                         static_cast<TTestControl*>(Child));
    }
    void ReadState(TReader* Reader) override
    {
        // The parent is set before the base class reads the properties. The test against this
        // keeps a control from becoming its own child.
        if (auto* Parent = dynamic_cast<TTestControl*>(Reader->Parent()); Parent != nullptr && Parent != this)
            SetParentComponent(Parent);
        TComponent::ReadState(Reader);
    }

    WideString Caption;
    AnsiString Hint;
    Integer Left = 0;
    Integer Color = -16777201;
    TTestAlign Align = alNone;
    TTestAnchors Anchors = DefaultAnchors;
    bool Visible = true;
    WideChar Letter = 0;
    double Ratio = 0;
    Int64 Big = 0;
    char Initial = 0;
    float Scale = 0;
    TDateTime Stamp = 0;
    TTestFont Font;
    TCollection Columns;
    TNotifyEvent OnClick;
    // Counts the calls of Loaded, so a test can tell a missing call from a repeated one.
    int LoadedCount = 0;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Other components' removals come through here too, so only the buddy's own clears the
        // pointer.
        if (Operation == opRemove && AComponent == FBuddy)
            FBuddy = nullptr;
    }
    void Loaded() override
    {
        TComponent::Loaded();
        ++LoadedCount;
    }

private:
    TComponent* FBuddy = nullptr;
    TTestControl* FParentControl = nullptr;
    // Not owned. The order is the one in which GetChildren hands the children on.
    std::vector<TTestControl*> FControls;
};

// A root: writes the controls it parents and the components it owns that have
// no parent; its published field Button1 and method ButtonClick serve the
// tests of name binding.
class TTestForm : public TTestControl {
public:
    explicit TTestForm(TComponent* AOwner) : TTestControl(AOwner) {}

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TTestForm>(u"TTestForm", &TTestControl::StaticClassInfo())
            .Field(u"Button1", &TTestForm::Button1)
            .Method(u"ButtonClick", &TTestForm::ButtonClick)
            .Method(u"FormKey", &TTestForm::FormKey)
            .Build();
        return Info;
    }

    // A form is the root of its stream, so unlike other controls it asks for no parent.
    bool HasParent() const override { return false; }
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override
    {
        // Parented controls come first, then owned components without a parent. A control on the
        // form has a parent and is skipped by the loop, so nothing is handed on twice.
        TTestControl::GetChildren(Proc, Root);
        for (int I = 0; I < ComponentCount(); ++I)
            if (Components(I)->GetParentComponent() == nullptr)
                Proc(Components(I));
    }

    // Keeps the senders in order of the calls, so a test can check who fired and how often.
    void ButtonClick(TObject* Sender) { Clicks.push_back(Sender); }
    // Does nothing. It offers a method whose parameters differ from those of ButtonClick.
    void FormKey(TObject*, WideChar) {}

    TTestControl* Button1 = nullptr;
    std::vector<TObject*> Clicks;
};

// A frame: loads its own resource "TTESTFRAME" when made, and owns what it reads.
class TTestFrame : public TTestControl {
public:
    explicit TTestFrame(TComponent* AOwner) : TTestControl(AOwner)
    {
        // Runs in the constructor body, when the TTestControl members are ready to be filled.
        // ClassInfo already answers TTestFrame here, and the second argument is the ancestor at
        // which the search for resources ends.
        InitInheritedComponent(this, TTestControl::StaticClassInfo());
    }

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TTestFrame>(u"TTestFrame", &TTestControl::StaticClassInfo()).Build();
        return Info;
    }

    // Makes the frame, not the form around it, the owner of the components read into it.
    TComponent* GetChildOwner() override { return this; }
};

inline void RegisterStreamTestClasses()
{
    // A reader finds component classes by name, so this has to run before a stream naming them is
    // read. Fonts and columns are made by their control and its collection and need no entry.
    RegisterClasses({&TComponent::StaticClassInfo(), &TTestControl::StaticClassInfo(), &TTestForm::StaticClassInfo(), &TTestFrame::StaticClassInfo()});
}
