/*
 * Implements a tabbed page control that paints its own tabs and frame, and the sheets shown
 * beneath them. The list FPages and the back pointer FPageControl in a sheet must agree;
 * InsertPage and RemovePage change both, and a sheet reaches them through SetParent. SetActivePage
 * switches sheets without events, while mouse, keyboard and SetTabIndex go through
 * ChangeActivePage, which asks OnChanging first and raises OnChange afterwards. During loading the
 * active sheet is only remembered, and Loaded then shows it. A docked control gets a sheet of its
 * own that follows its caption and visibility.
 */
#include "PageControls.h"

#include "ClassRegistry.h"
#include "ImgList.h"

#include <algorithm>

// ---- tab sheet ------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    // Hidden until the page control activates it, so a new sheet does not cover the current one.
    SetVisible(false);
    SetColor(clBtnFace);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    if (FPageControl != nullptr)
        FPageControl->RemovePage(this);
}

const TClassInfo& TTabSheet::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TTabSheet>(u"TTabSheet", &TWinControl::StaticClassInfo())
        .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption)
        .Property(u"ImageIndex", TypeInfoInteger(), &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1)
        .Property(u"TabVisible", TypeInfoBoolean(), &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true)
        .Build();
    return Info;
}

void TTabSheet::SetParent(TWinControl* AParent)
{
    // Null for a parent of another kind; the sheet then just leaves its old page control.
    auto* NewPageControl = dynamic_cast<TPageControl*>(AParent);
    if (FPageControl != nullptr && FPageControl != NewPageControl)
        FPageControl->RemovePage(this);
    TWinControl::SetParent(AParent);
    // Runs after the base call so that the sheet already is a child when InsertPage realigns.
    // Setting the same parent again inserts nothing twice.
    if (NewPageControl != nullptr && FPageControl != NewPageControl)
        NewPageControl->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value)
{
    SetParent(Value);
}

int TTabSheet::PageIndex() const
{
    if (FPageControl == nullptr)
        return -1;
    const auto& Pages = FPageControl->FPages;
    return static_cast<int>(std::find(Pages.begin(), Pages.end(), this) - Pages.begin());
}

void TTabSheet::SetPageIndex(int Value)
{
    if (FPageControl != nullptr)
        FPageControl->MovePage(this, Value);
}

int TTabSheet::TabIndex() const
{
    if (FPageControl == nullptr || !FTabVisible)
        return -1;
    // Counts only visible tabs before this one: with A, hidden B and C, sheet C has TabIndex 1 but
    // PageIndex 2.
    int Index = 0;
    for (TTabSheet* Page : FPageControl->FPages) {
        if (Page == this)
            return Index;
        if (Page->FTabVisible)
            ++Index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value)
{
    if (FTabVisible == Value)
        return;
    FTabVisible = Value;
    if (FPageControl == nullptr)
        return;
    // FTabVisible is already false here, so the search cannot return this sheet; with no other
    // visible tab it gives null and no page is active.
    if (!Value && FPageControl->FActivePage == this)
        FPageControl->SetActivePage(FPageControl->FindNextPage(this, true, true));
    FPageControl->Invalidate();
}

void TTabSheet::SetHighlighted(bool Value)
{
    if (FHighlighted == Value)
        return;
    FHighlighted = Value;
    if (FPageControl != nullptr)
        FPageControl->Invalidate();
}

void TTabSheet::SetImageIndex(int Value)
{
    FImageIndex = Value;
    if (FPageControl != nullptr)
        FPageControl->Invalidate();
}

void TTabSheet::CMTextChanged(TMessage& Message)
{
    TWinControl::CMTextChanged(Message);
    // The caption is painted on the tab, which belongs to the page control and not to the sheet.
    if (FPageControl != nullptr)
        FPageControl->Invalidate();
}

void TTabSheet::PaintWindow(TCanvas* Canvas)
{
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(Rect(0, 0, Width(), Height()));
}

// ---- page control ---------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(Left(), Top(), 289, 193);
    SetTabStop(true);
    SetColor(clBtnFace);
}

TPageControl::~TPageControl()
{
    // Sheets may be destroyed after this point; with a null back pointer their destructor does not
    // call RemovePage on a control that is gone.
    for (TTabSheet* Page : FPages)
        Page->FPageControl = nullptr;
}

const TClassInfo& TPageControl::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TPageControl>(u"TPageControl", &TWinControl::StaticClassInfo())
        .Property(u"ActivePage", ClassTypeInfo<TTabSheet>(), &TPageControl::ActivePage, &TPageControl::SetActivePage)
        .Property(u"Images", ClassTypeInfo<TCustomImageList>(), &TPageControl::Images, &TPageControl::SetImages)
        .Event(u"OnChange", &TPageControl::OnChange)
        .Event(u"OnChanging", &TPageControl::OnChanging)
        .Build();
    return Info;
}

WideString TPageControl::DockCaption(TControl* Client)
{
    const WideString Text = Client->Caption();
    // Keeps the first line only: "Log\r\nmore" gives "Log". Without a line break find_first_of
    // returns npos and substr takes the whole text.
    return Text.substr(0, Text.find_first_of(u"\r\n"));
}

void TPageControl::DockDrop(TControl* Client)
{
    TTabSheet* Sheet = CreateDockSheet();
    try {
        Sheet->SetCaption(DockCaption(Client));
        // Set before the sheet joins the control, because InsertPage activates a first sheet only
        // if its tab is visible.
        Sheet->SetTabVisible(Client->Visible());
        Sheet->SetPageControl(this);
        Client->SetParent(Sheet);
        Client->SetAlign(alClient);
    } catch (...) {
        // The sheet's destructor also takes it out of FPages if it had been inserted.
        delete Sheet;
        throw;
    }
    if (Client->Visible())
        SetActivePage(Sheet);
}

void TPageControl::DoRemoveDockClient(TControl* Client)
{
    // Read before the client is detached, as its Parent is lost then. Detaching first also keeps
    // the client from being a child of the sheet when that is deleted.
    auto* Sheet = dynamic_cast<TTabSheet*>(Client->Parent());
    Client->SetParent(nullptr);
    if (Sheet != nullptr && Sheet->PageControl() == this && (ComponentState() & csDestroying) == 0)
        delete Sheet;
}

void TPageControl::DockClientChanged(TControl* Client, Cardinal Msg)
{
    auto* Sheet = dynamic_cast<TTabSheet*>(Client->Parent());
    // Only clients lying directly on a sheet of this control have a tab to update.
    if (Sheet == nullptr || Sheet->PageControl() != this)
        return;
    if (Msg == CM_TEXTCHANGED) {
        Sheet->SetCaption(DockCaption(Client));
    } else if (Msg == CM_VISIBLECHANGED) {
        Sheet->SetTabVisible(Client->Visible());
        if (Client->Visible())
            SetActivePage(Sheet);
    }
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    FPages.push_back(Page);
    Page->FPageControl = this;
    // The first sheet with a visible tab becomes active by itself, except while loading, when
    // Loaded makes the choice.
    if (FActivePage == nullptr && Page->TabVisible() && (ComponentState() & csLoading) == 0)
        SetActivePage(Page);
    else
        Page->SetVisible(Page == FActivePage);
    Realign();
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    const auto It = std::find(FPages.begin(), FPages.end(), Page);
    if (It == FPages.end())
        return;
    // Chosen before the erase, since the search starts from the page's own position. Removing
    // active B from A, B, C picks C; removing active C wraps round to A.
    TTabSheet* Next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
    FPages.erase(It);
    Page->FPageControl = nullptr;
    // The search ends at its starting point and so returns Page itself when that is the only
    // visible tab.
    if (Next == Page)
        Next = nullptr;
    FActivePage = nullptr;
    SetActivePage(Next);
    Invalidate();
}

void TPageControl::MovePage(TTabSheet* Page, int NewIndex)
{
    const auto It = std::find(FPages.begin(), FPages.end(), Page);
    if (It == FPages.end())
        return;
    FPages.erase(It);
    // The limit is the size after the erase, so NewIndex is the final position: moving A of A, B,
    // C to 5 is clamped to 2 and gives B, C, A.
    NewIndex = std::clamp(NewIndex, 0, static_cast<int>(FPages.size()));
    FPages.insert(FPages.begin() + NewIndex, Page);
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Reached because SetImages asked for the notification; without it FImages would point to a
    // destroyed list.
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    // With nullptr as the current page, the forward search begins at the first sheet.
    if (FActivePage == nullptr)
        FActivePage = FindNextPage(nullptr, true, true);
    // Has to follow the base call, because ShowActive does nothing while csLoading is set.
    ShowActive();
}

void TPageControl::SetImages(TCustomImageList* Value)
{
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages != nullptr)
        FImages->FreeNotification(this);
    Invalidate();
}

void TPageControl::SetActivePage(TTabSheet* Value)
{
    // A sheet of another page control is ignored. Null is accepted and leaves all sheets hidden.
    if (Value != nullptr && Value->FPageControl != this)
        return;
    FActivePage = Value;
    ShowActive();
}

void TPageControl::ShowActive()
{
    if ((ComponentState() & csLoading) != 0)
        return;
    // The new page shows before the old one hides, so that the area never flickers empty.
    if (FActivePage != nullptr) {
        FActivePage->SetVisible(true);
        // The sheets are created with alClient and share one area, so their stacking order decides
        // which is seen.
        FActivePage->BringToFront();
    }
    for (TTabSheet* Page : FPages)
        if (Page != FActivePage)
            Page->SetVisible(false);
    Realign();
    Invalidate();
}

int TPageControl::ActivePageIndex() const
{
    return FActivePage == nullptr ? -1 : FActivePage->PageIndex();
}

void TPageControl::SetActivePageIndex(int Value)
{
    // An index out of range is not clamped: it leaves no active page.
    SetActivePage(Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr);
}

int TPageControl::TabIndex() const
{
    return FActivePage == nullptr ? -1 : FActivePage->TabIndex();
}

TTabSheet* TPageControl::TabSheetAt(int TabIndex) const
{
    int Index = 0;
    // Index advances only for visible tabs, as && skips the increment for the others. A negative
    // or too large TabIndex ends in null, which is what stops the loops in PaintWindow and
    // MouseDown.
    for (TTabSheet* Page : FPages)
        if (Page->TabVisible() && Index++ == TabIndex)
            return Page;
    return nullptr;
}

void TPageControl::SetTabIndex(int Value)
{
    if (TTabSheet* Page = TabSheetAt(Value))
        ChangeActivePage(Page);
}

bool TPageControl::CanChange()
{
    bool Allow = true;
    if (OnChanging)
        OnChanging(this, Allow);
    return Allow;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

bool TPageControl::ChangeActivePage(TTabSheet* Page)
{
    // True means that Page is active on return, so it also holds when nothing had to change; no
    // event is raised then.
    if (Page == FActivePage)
        return true;
    if (!CanChange())
        return false;
    SetActivePage(Page);
    Change();
    return true;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* Current, bool GoForward, bool CheckTabVisible) const
{
    const int Count = PageCount();
    if (Count == 0)
        return nullptr;
    const auto It = std::find(FPages.begin(), FPages.end(), Current);
    // If Current is not in the list, the start is placed so that the first step lands on index 0
    // going forward and on the last sheet going back.
    int Start = It == FPages.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(It - FPages.begin());
    int I = Start;
    do {
        // Adding Count keeps the remainder from going negative: with three sheets, stepping back
        // from 0 gives 2. Start itself is examined last.
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TTabSheet* Page = FPages[static_cast<std::size_t>(I)];
        if (!CheckTabVisible || Page->TabVisible())
            return Page;
    } while (I != Start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward)
{
    if (TTabSheet* Page = FindNextPage(FActivePage, GoForward, true))
        ChangeActivePage(Page);
}

TRect TPageControl::TabRect(int TabIndex)
{
    TMeasureCanvas Measure;
    const int ImageWidth = FImages != nullptr ? FImages->Width() + 3 : 0;
    int X = 2;
    int Index = 0;
    for (TTabSheet* Page : FPages) {
        if (!Page->TabVisible())
            continue;
        WideString Text = TabCaption(Page);
        Text.erase(std::remove(Text.begin(), Text.end(), u'&'), Text.end());
        // A highlighted tab is bold and therefore wider, so it must be measured in the font
        // PaintWindow draws with.
        AssignTabFont(Measure.Font(), Page);
        // The 16 are the 8 pixels PaintWindow leaves on either side of the text. A text 40 wide
        // without an image makes a tab of 56, from 2 to 58, and the next starts at 58.
        const int W = Measure.TextWidth(Text) + 16 + (Page->ImageIndex() >= 0 ? ImageWidth : 0);
        if (Index++ == TabIndex)
            return Rect(X, 2, X + W, TabHeight);
        X += W;
    }
    return {};
}

void TPageControl::AssignTabFont(TFont* Target, TTabSheet* Page)
{
    // Assigned afresh for each tab, so the bold of one does not carry over to the next.
    Target->Assign(Font());
    if (Page->Highlighted())
        Target->SetStyle(Target->Style() | FontStyle(fsBold));
}

void TPageControl::AlignControls(TControl* AControl, TRect& Rect)
{
    // Keeps children clear of the tab strip and the frame: in an area of 289 by 193 from the
    // origin they get 4 to 285 across and TabHeight + 4 to 189 down.
    Rect = {Rect.Left + 4, Rect.Top + TabHeight + 4, Rect.Right - 4, Rect.Bottom - 4};
    TWinControl::AlignControls(AControl, Rect);
}

void TPageControl::PaintWindow(TCanvas* Canvas)
{
    const int W = Width();
    const int H = Height();
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(Rect(0, 0, W, H));
    // The frame around the pages, open under the active tab.
    TRect Frame = Rect(0, TabHeight, W, H);
    Canvas->FrameRect3D(Frame, clBtnHighlight, clWindowText);
    Canvas->FrameRect3D({Frame.Left + 1, Frame.Top + 1, Frame.Right - 1, Frame.Bottom - 1}, clBtnFace, clBtnShadow);
    Canvas->Font()->Assign(Font());
    const int Active = TabIndex();
    for (int I = 0; TTabSheet* Page = TabSheetAt(I); ++I) {
        TRect R = TabRect(I);
        // The active tab grows by two pixels at the sides and top; the extra row at the bottom
        // paints over the frame's upper line.
        if (I == Active)
            R = {R.Left - 2, R.Top - 2, R.Right + 2, R.Bottom + 1};
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(R);
        Canvas->Pen()->SetColor(clBtnHighlight);
        Canvas->MoveTo(R.Left, R.Bottom - 1);
        Canvas->LineTo(R.Left, R.Top + 2);
        Canvas->LineTo(R.Left + 2, R.Top);
        Canvas->LineTo(R.Right - 2, R.Top);
        // The pen changes in the middle of the outline, and LineTo goes on from the point reached,
        // so no MoveTo may come between.
        Canvas->Pen()->SetColor(clWindowText);
        Canvas->LineTo(R.Right - 1, R.Top + 1);
        Canvas->LineTo(R.Right - 1, R.Bottom - 1);
        Canvas->Pen()->SetColor(clBtnShadow);
        Canvas->MoveTo(R.Right - 2, R.Top + 1);
        Canvas->LineTo(R.Right - 2, R.Bottom - 1);
        TRect TextRect = {R.Left + 8, R.Top, R.Right - 8, R.Bottom};
        if (FImages != nullptr && Page->ImageIndex() >= 0) {
            FImages->Draw(Canvas, TextRect.Left, R.Top + (R.Height() - FImages->Height()) / 2, Page->ImageIndex(),
                          Page->Enabled());
            // The same image width plus 3 that TabRect reserves; the two must change together.
            TextRect.Left += FImages->Width() + 3;
        }
        Canvas->Brush()->SetStyle(TBrushKind::Clear);
        AssignTabFont(Canvas->Font(), Page);
        Canvas->DrawText(TabCaption(Page), TextRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        // Restored because the next tab's FillRect needs a solid brush.
        Canvas->Brush()->SetStyle(TBrushKind::Solid);
    }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    for (int I = 0; TTabSheet* Page = TabSheetAt(I); ++I)
        if (TabRect(I).Contains({X, Y})) {
            // A click on the tab already active also takes the focus, since ChangeActivePage
            // returns true; a change refused by OnChanging does not.
            if (ChangeActivePage(Page) && CanFocus())
                SetFocus();
            return;
        }
}

void TPageControl::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_TAB && (Shift & ssCtrl) != 0) {
        // Ctrl+Tab goes forward and Ctrl+Shift+Tab back, past either end. Key is then set to 0 to
        // mark it as used.
        SelectNextPage((Shift & ssShift) == 0);
        Key = 0;
    } else if (Key == VK_LEFT || Key == VK_RIGHT) {
        SelectNextPage(Key == VK_RIGHT);
        Key = 0;
    }
}

void RegisterPageControlClasses()
{
    RegisterClasses({&TTabSheet::StaticClassInfo(), &TPageControl::StaticClassInfo()});
}
