/*
 * Gives the shape, bevel, paint box, splitter, image, control bar and panel their wide hints and
 * captions, and builds a radio group that keeps one button for each item. In the group, FItems
 * leads: a change runs ItemsChange, then UpdateButtons matches the buttons to the items, then
 * ArrangeButtons places them. FItemIndex holds the choice, and a user's click returns to it
 * through ButtonClick. Two flags hold this together: FUpdating marks checks set by the group
 * itself, and FReading puts off the work while a form is being read.
 */
#include "OrvExtCtrls.h"

#include "ClassRegistry.h"
#include "Reader.h"

#include <algorithm>

namespace {
// A control without a window of its own gets its wide hint prepared here:
// no trap sees its messages.
void PrepareWideHint(TMessage& Message)
{
    // Only CM_HINTSHOW is touched; other messages go on to the normal dispatch unchanged.
    if (Message.Msg == CM_HINTSHOW)
        ProcessCMHintShowMsg(Message);
}
} // namespace

// ---- controls that add the wide hint only ---------------------------------------------

#define ORV_HINT_CLASS_INFO(Class, Base)                                                                      \
    const TClassInfo& Class::StaticClassInfo()                                                                \
    {                                                                                                         \
        static const TClassInfo Info = TClassInfoBuilder<Class>(u## #Class, &Base::StaticClassInfo())          \
            .Property(u"Hint", TypeInfoWideString(), &Class::Hint, &Class::SetHint)                           \
            .Stored(&Class::IsHintStored)                                                                     \
            .Build();                                                                                         \
        return Info;                                                                                          \
    }

// Each use defines StaticClassInfo for one class. The class name itself becomes the UTF-16
// literal, so TOrvShape is published as u"TOrvShape" and the two cannot drift apart.
ORV_HINT_CLASS_INFO(TOrvShape, TShape)
ORV_HINT_CLASS_INFO(TOrvBevel, TBevel)
ORV_HINT_CLASS_INFO(TOrvPaintBox, TPaintBox)
ORV_HINT_CLASS_INFO(TOrvSplitter, TSplitter)
ORV_HINT_CLASS_INFO(TOrvImage, TImage)
ORV_HINT_CLASS_INFO(TOrvCustomControlBar, TCustomControlBar)
#undef ORV_HINT_CLASS_INFO

void TOrvShape::Dispatch(TMessage& Message)
{
    PrepareWideHint(Message);
    TOrvWideTextControl::Dispatch(Message);
}

void TOrvBevel::Dispatch(TMessage& Message)
{
    PrepareWideHint(Message);
    TOrvWideTextControl::Dispatch(Message);
}

void TOrvPaintBox::Dispatch(TMessage& Message)
{
    PrepareWideHint(Message);
    TOrvWideTextControl::Dispatch(Message);
}

void TOrvSplitter::Dispatch(TMessage& Message)
{
    PrepareWideHint(Message);
    TOrvWideTextControl::Dispatch(Message);
}

TOrvImage::TOrvImage(TComponent* AOwner) : TOrvWideTextControl(AOwner)
{
    // Puts a TOrvPicture in place of the picture the base class made; ownership passes to the
    // control.
    ReplacePicture(std::make_unique<TOrvPicture>());
}

void TOrvImage::Dispatch(TMessage& Message)
{
    PrepareWideHint(Message);
    TOrvWideTextControl::Dispatch(Message);
}

void TOrvCustomControlBar::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

const TClassInfo& TOrvControlBar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvControlBar>(u"TOrvControlBar", &TOrvCustomControlBar::StaticClassInfo()).Build();
    return Info;
}

// ---- panel ----------------------------------------------------------------------------

const TClassInfo& TOrvCustomPanel::StaticClassInfo()
{
    // Caption and Hint are published with wide accessors, and each is written to a form only when
    // its Stored function says so.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomPanel>(u"TOrvCustomPanel", &TCustomPanel::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TOrvCustomPanel::Caption, &TOrvCustomPanel::SetCaption)
            .Stored(&TOrvCustomPanel::IsCaptionStored)
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomPanel::Hint, &TOrvCustomPanel::SetHint)
            .Stored(&TOrvCustomPanel::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomPanel::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle(this, Params, u"");
}

const TClassInfo& TOrvPanel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPanel>(u"TOrvPanel", &TOrvCustomPanel::StaticClassInfo()).Build();
    return Info;
}

// ---- radio group ----------------------------------------------------------------------

TOrvGroupButton::TOrvGroupButton(TOrvCustomRadioGroup* Group) : TOrvRadioButton(Group)
{
    // Hidden until ArrangeButtons has given it a place.
    SetVisible(false);
    SetEnabled(Group->Enabled());
    SetParentShowHint(false);
    // The group is captured as a plain pointer. That holds because the group owns the button and
    // frees it before it goes itself.
    OnClick = [Group](TObject* Sender) { Group->ButtonClick(Sender); };
    // Done last, so the button joins the group with its handler and state already set.
    SetParent(Group);
}

const TClassInfo& TOrvGroupButton::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvGroupButton>(u"TOrvGroupButton", &TOrvRadioButton::StaticClassInfo()).Build();
    return Info;
}

TOrvCustomRadioGroup* TOrvGroupButton::Group() const
{
    // The cast is unchecked, so a group button may only ever be placed in a radio group. The
    // result is null while the button has no parent, which is why the callers test it.
    return static_cast<TOrvCustomRadioGroup*>(Parent());
}

void TOrvGroupButton::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && Group() != nullptr) {
        // A command that arrives while this button is still handling one is dropped, so a click
        // handler cannot start a second click inside the first.
        if (FInClick)
            return;
        if (!Group()->CanModify()) {
            // The native button has already moved its check: move it back.
            Group()->UpdateButtons();
            return;
        }
        FInClick = true;
        try {
            TOrvRadioButton::Dispatch(Message);
        } catch (...) {
            // Cleared on this path too, and before the exception is reported; otherwise the button
            // would ignore every later click.
            FInClick = false;
            if (ApplicationHandleException)
                ApplicationHandleException(this);
            return;
        }
        FInClick = false;
        return;
    }
    TOrvRadioButton::Dispatch(Message);
}

void TOrvGroupButton::KeyPress(WideChar& Key)
{
    TOrvRadioButton::KeyPress(Key);
    if (Group() == nullptr)
        return;
    // The group sees the key after the button and may change it, so the test below looks at what
    // the group left.
    Group()->KeyPress(Key);
    // Space and backspace are swallowed while the group may not be modified; a key of 0 counts as
    // handled.
    if ((Key == u'\b' || Key == u' ') && !Group()->CanModify())
        Key = 0;
}

void TOrvGroupButton::KeyDown(Word& Key, TShiftState Shift)
{
    TOrvRadioButton::KeyDown(Key, Shift);
    if (Group() != nullptr)
        Group()->KeyDown(Key, Shift);
}

TOrvCustomRadioGroup::TOrvCustomRadioGroup(TComponent* AOwner)
    : TOrvCustomGroupBox(AOwner), FItems(std::make_unique<TOrvStringList>())
{
    // Sets the default size and keeps the position. There are no buttons yet, so the resize has
    // nothing to arrange.
    SetBounds(Left(), Top(), 185, 105);
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
}

TOrvCustomRadioGroup::~TOrvCustomRadioGroup()
{
    // Detached first, so nothing that happens to the list from here on can rebuild buttons in a
    // group being destroyed.
    FItems->OnChange = nullptr;
    // The buttons are owned components: freed here while the group is whole,
    // each leaving FButtons through Notification.
    DestroyComponents();
}

void TOrvCustomRadioGroup::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvCustomGroupBox::Notification(AComponent, Operation);
    // Runs for any component that goes away and matches by address, so a button deleted from
    // elsewhere leaves no dangling pointer. Other components are simply not found.
    if (Operation == opRemove)
        std::erase(FButtons, AComponent);
}

const TClassInfo& TOrvCustomRadioGroup::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomRadioGroup>(u"TOrvCustomRadioGroup", &TOrvCustomGroupBox::StaticClassInfo())
            .Property(u"Columns", TypeInfoInteger(), &TOrvCustomRadioGroup::Columns, &TOrvCustomRadioGroup::SetColumns)
            .Default(1)
            .Property(u"ItemIndex", TypeInfoInteger(), &TOrvCustomRadioGroup::ItemIndex,
                      &TOrvCustomRadioGroup::SetItemIndex)
            .Default(-1)
            .Property(u"Items", ClassTypeInfo<TPersistent>(),
                      [](const TOrvCustomRadioGroup& G) -> TPersistent* { return G.Items(); },
                      [](TOrvCustomRadioGroup& G, TPersistent* V) { G.SetItems(dynamic_cast<TOrvStrings*>(V)); })
            .Build();
    return Info;
}

void TOrvCustomRadioGroup::ReadState(TReader* Reader)
{
    // While reading, SetItemIndex stores its value unchecked and ItemsChange does nothing, so the
    // order of properties in the form does not matter. Otherwise an ItemIndex of 2 read before
    // Items would be clamped to -1 and lost. UpdateButtons then builds the buttons in one go.
    FReading = true;
    TOrvCustomGroupBox::ReadState(Reader);
    FReading = false;
    UpdateButtons();
}

void TOrvCustomRadioGroup::Loaded()
{
    TOrvCustomGroupBox::Loaded();
    ArrangeButtons();
}

void TOrvCustomRadioGroup::Resize()
{
    TOrvCustomGroupBox::Resize();
    ArrangeButtons();
}

void TOrvCustomRadioGroup::FontChanged()
{
    TOrvCustomGroupBox::FontChanged();
    ArrangeButtons();
}

void TOrvCustomRadioGroup::SetEnabled(bool Value)
{
    TOrvCustomGroupBox::SetEnabled(Value);
    // Buttons made later take the group's state in their constructor.
    for (TOrvGroupButton* Button : FButtons)
        Button->SetEnabled(Value);
}

void TOrvCustomRadioGroup::ItemsChange(TObject*)
{
    if (FReading)
        return;
    // After a removal the choice moves to the last item left: index 3 with three items becomes 2,
    // and an empty list gives -1, no choice.
    if (FItemIndex >= FItems->Count())
        FItemIndex = FItems->Count() - 1;
    UpdateButtons();
}

void TOrvCustomRadioGroup::SetColumns(int Value)
{
    // At least 1, because ArrangeButtons divides by the number of columns.
    Value = std::clamp(Value, 1, 16);
    if (FColumns != Value) {
        FColumns = Value;
        ArrangeButtons();
        Invalidate();
    }
}

void TOrvCustomRadioGroup::SetItemIndex(int Value)
{
    if (FReading) {
        FItemIndex = Value;
        return;
    }
    // With three items, 7 becomes 2 and -5 becomes -1. With no items both bounds are -1, so
    // nothing can be chosen.
    Value = std::clamp(Value, -1, FItems->Count() - 1);
    if (FItemIndex == Value)
        return;
    // SetChecked may report a click. With the flag set ButtonClick ignores it, so a change from
    // code does not call Click.
    FUpdating = true;
    // The range test covers both -1 and an index that has no button.
    if (FItemIndex >= 0 && FItemIndex < ButtonCount())
        Buttons(FItemIndex)->SetChecked(false);
    FItemIndex = Value;
    if (FItemIndex >= 0 && FItemIndex < ButtonCount())
        Buttons(FItemIndex)->SetChecked(true);
    FUpdating = false;
}

void TOrvCustomRadioGroup::UpdateButtons()
{
    while (ButtonCount() < FItems->Count())
        FButtons.push_back(new TOrvGroupButton(this));
    while (ButtonCount() > FItems->Count()) {
        // Taken out of the list before it is deleted, so FButtons holds no half-destroyed button,
        // and Notification then finds nothing to erase.
        TOrvGroupButton* Last = FButtons.back();
        FButtons.pop_back();
        delete Last;
    }
    // The checks are set from FItemIndex, so the clicks they may cause must not write it back.
    FUpdating = true;
    for (int I = 0; I < ButtonCount(); ++I) {
        Buttons(I)->SetCaption(FItems->Get(I));
        Buttons(I)->SetChecked(I == FItemIndex);
    }
    FUpdating = false;
    ArrangeButtons();
    Invalidate();
}

void TOrvCustomRadioGroup::ArrangeButtons()
{
    // Without buttons Rows would be 0 and the divisions below would fail. During reading,
    // ReadState does the layout at its end.
    if (FButtons.empty() || FReading)
        return;
    // The height of "0" in the group's font stands for the line the caption takes at the top.
    TMeasureCanvas Measure;
    Measure.Font()->Assign(Font());
    const int TextHeight = Measure.TextHeight(u"0");
    const int Count = ButtonCount();
    // Rounds up: five items in two columns need (5 + 2 - 1) / 2 = 3 rows.
    const int Rows = (Count + FColumns - 1) / FColumns;
    const int ButtonWidth = (Width() - 10) / FColumns;
    const int Room = Height() - TextHeight - 5;
    const int ButtonHeight = Room / Rows;
    // Half of the pixels the rows leave over go above the first one. With height 105 and a text
    // height of 13, Room is 87: four rows of 21 leave 3, so the offset is 1 + 13 + 1 = 15.
    const int TopOffset = (Room % Rows) / 2 + TextHeight + 1;
    // Items fill the columns from top to bottom.
    for (int I = 0; I < Count; ++I) {
        // I / Rows is the column and I % Rows the row. At size 185 by 105 with two columns, three
        // rows and a text height of 13, buttons are 87 by 29, and item 4 goes to column 1, row 1:
        // left 95, top 43.
        Buttons(I)->SetBounds((I / Rows) * ButtonWidth + 8, (I % Rows) * ButtonHeight + TopOffset, ButtonWidth, ButtonHeight);
        Buttons(I)->SetVisible(true);
    }
}

void TOrvCustomRadioGroup::ButtonClick(TObject* Sender)
{
    if (FUpdating)
        return;
    // A sender that is not one of the current buttons is ignored.
    const auto It = std::find(FButtons.begin(), FButtons.end(), Sender);
    if (It == FButtons.end())
        return;
    // The index is stored before Click, so a click handler already reads the new choice.
    FItemIndex = static_cast<int>(It - FButtons.begin());
    Click();
}

const TClassInfo& TOrvRadioGroup::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvRadioGroup>(u"TOrvRadioGroup", &TOrvCustomRadioGroup::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvExtControlClasses()
{
    // The group buttons are not registered: the radio group makes them from its items, so a form
    // names only the group.
    RegisterClasses({&TOrvShape::StaticClassInfo(), &TOrvBevel::StaticClassInfo(), &TOrvPaintBox::StaticClassInfo(),
                     &TOrvSplitter::StaticClassInfo(),
                     &TOrvImage::StaticClassInfo(), &TOrvControlBar::StaticClassInfo(), &TOrvPanel::StaticClassInfo(),
                     &TOrvRadioGroup::StaticClassInfo()});
}
