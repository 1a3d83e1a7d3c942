/*
 * Runs the lookup dialog from the choice of a page to the filter put on the displayed contact
 * group. The constructor builds the tree from the page captions, Prepare fills the boxes, and
 * SetPage loads the slower lists when their page is first shown. Tree and pages follow each other
 * by caption, through PageTreeChange and SyncTree. OK runs ApplyLookup, which turns the active
 * page into a description, a condition and an order, and closes the dialog if nothing was thrown.
 * Lists carry their IDs or codes as item objects, so a row's position need not match its meaning.
 */
#include "ContactLookupForm.h"

#include "CheckLst.h"
#include "ClassRegistry.h"
#include "Clock.h"
#include "ContactLookupConditions.h"
#include "FavLookupEditForm.h"
#include "IntegerText.h"
#include "OrvButtons.h"
#include "OrvCheckLst.h"
#include "OrvComboBoxQV.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvMenus.h"
#include "OrvMsgDialogs.h"
#include "OrvQVDBUtils.h"
#include "OrvQVListObjects.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTreeViews.h"
#include "TreeViews.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <cstdint>
#include <unordered_map>

namespace {

ORV_RESOURCESTRING(ContactLookupForm, SGeneral, "General");
ORV_RESOURCESTRING(ContactLookupForm, SZel, "Zel");
ORV_RESOURCESTRING(ContactLookupForm, SSelectedContacts, "Selected Contacts");
ORV_RESOURCESTRING(ContactLookupForm, SCallForAppts, "Call for Appts");
ORV_RESOURCESTRING(ContactLookupForm, SNoContactChecked, "You must select atleast one contact.");
ORV_RESOURCESTRING(ContactLookupForm, SDeleteFavorite, "Are you sure you want to delete ");

// Serves as a sort order and also as a field name, in Prepare and when the contact names are
// fetched.
const WideString FileAsOrder = u"FileAs";
// Negating a date and sorting it descending puts the earliest dates first, so those called longest
// ago lead the list.
const WideString CallForApptsOrder =
    u"-[LastPreCall] DESC , -[LastPhoneCall] DESC , ZelPhaseID DESC , LikelyToGive DESC";

// The minutes of each entry of the unit box.
constexpr int UnitMinutes[] = {1, 60, 1440};
// The tree's branches: the general lookups, then the partner-development ones.
constexpr TLookupPage GeneralPages[] = {lpByField, lpByList, lpCustom, lpFavorites};
// The tree's order is set by these two arrays and differs from the numbering of TLookupPage.
constexpr TLookupPage ZelPages[] = {lpCallForAppts, lpFinancial, lpOther};

TOrvFilteredContactTable* Group() { return ZelData->DisplayContact; }

} // namespace

TContactLookupForm::TContactLookupForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression registers the control classes once, on the first construction. It
    // stands before ConstructBaseClassForm so that the classes are known when the form's controls
    // are built.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvButtonClasses(),
         RegisterOrvCommonControlClasses(), RegisterOrvTreeViewClasses(), RegisterOrvCheckListClasses(),
         RegisterOrvComboBoxQVClasses(), RegisterOrvMenuClasses(), true);
    (void)Registered;
    // The control pointers are null until this call has run, so nothing above it may use them.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());

    // Each unit carries its length in minutes as its object, which CallForApptsCondition
    // multiplies by. The box may hold no more entries than UnitMinutes has.
    UnitBox->Items()->BeginUpdate();
    for (int I = 0; I < UnitBox->Items()->GetCount(); ++I)
        UnitBox->Items()->PutObject(I, IDAsObject(UnitMinutes[I]));
    UnitBox->Items()->EndUpdate();
    UnitBox->SetItemIndex(0);
    for (int I = 0; I < LookupPages->PageCount(); ++I)
        LookupPages->Pages(I)->SetTabVisible(false);
    // A node takes its text from its page's caption, and that text is the only tie between the
    // two. Page captions therefore have to differ from each other, and must not be changed after
    // this point.
    TTreeNodes* Nodes = PageTree->Items();
    TTreeNode* General = Nodes->Add(nullptr, WideLoadResString(&SGeneral));
    for (TLookupPage P : GeneralPages)
        Nodes->AddChild(General, Page(P)->Caption());
    TTreeNode* Zel = Nodes->Add(nullptr, WideLoadResString(&SZel));
    for (TLookupPage P : ZelPages)
        Nodes->AddChild(Zel, Page(P)->Caption());
    General->Expand(true);
    Zel->Expand(true);

    FavoriteList->SetPopupMenu(static_cast<TPopupMenu*>(FindComponent(u"FavoritePopupMenu")));
    // The form owns the link, so the link goes when the form does. Its handlers are set before the
    // table is attached, so that any notice sent on attaching already reaches FillFavoriteList.
    FFavoriteLink = new TOrvTableLink(this);
    FFavoriteLink->OnDataChange = [this](TObject* Sender) { FillFavoriteList(Sender); };
    FFavoriteLink->OnActiveChange = [this](TObject* Sender) { FillFavoriteList(Sender); };
    FFavoriteLink->SetOrvTable(ZelData->LookupFavorite);
}

// Ties the names of controls and event handlers to the members, so a renamed control or handler
// must be renamed here too. Controls without a field, such as the radio buttons, are found with
// FindComponent instead.
const TClassInfo& TContactLookupForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TContactLookupForm>(u"TContactLookupForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"PageTree", &TContactLookupForm::PageTree)
            .Field(u"LookupPages", &TContactLookupForm::LookupPages)
            .Field(u"FieldBox", &TContactLookupForm::FieldBox)
            .Field(u"CompareBox", &TContactLookupForm::CompareBox)
            .Field(u"ValueBox", &TContactLookupForm::ValueBox)
            .Field(u"CompareTexts", &TContactLookupForm::CompareTexts)
            .Field(u"ContactCheckList", &TContactLookupForm::ContactCheckList)
            .Field(u"ShowGroupRadio", &TContactLookupForm::ShowGroupRadio)
            .Field(u"ReverseSelectedBtn", &TContactLookupForm::ReverseSelectedBtn)
            .Field(u"CustomFieldList", &TContactLookupForm::CustomFieldList)
            .Field(u"ConditionMemo", &TContactLookupForm::ConditionMemo)
            .Field(u"FavoriteList", &TContactLookupForm::FavoriteList)
            .Field(u"EditFavoriteBtn", &TContactLookupForm::EditFavoriteBtn)
            .Field(u"DeleteFavoriteBtn", &TContactLookupForm::DeleteFavoriteBtn)
            .Field(u"RegionCheck", &TContactLookupForm::RegionCheck)
            .Field(u"RegionBox", &TContactLookupForm::RegionBox)
            .Field(u"MinTimeCheck", &TContactLookupForm::MinTimeCheck)
            .Field(u"MinTimeEdit", &TContactLookupForm::MinTimeEdit)
            .Field(u"UnitBox", &TContactLookupForm::UnitBox)
            .Field(u"RespectNextAskCheck", &TContactLookupForm::RespectNextAskCheck)
            .Field(u"UnknownPhoneCheck", &TContactLookupForm::UnknownPhoneCheck)
            .Field(u"IncludeOrgsCheck", &TContactLookupForm::IncludeOrgsCheck)
            .Method(u"PageTreeChange", &TContactLookupForm::PageTreeChange)
            .Method(u"FieldBoxChange", &TContactLookupForm::FieldBoxChange)
            .Method(u"FieldBoxKeyPress", &TContactLookupForm::FieldBoxKeyPress)
            .Method(u"ContactCheckListClick", &TContactLookupForm::ContactCheckListClick)
            .Method(u"ShowRadioClick", &TContactLookupForm::ShowRadioClick)
            .Method(u"ClearAllBtnClick", &TContactLookupForm::ClearAllBtnClick)
            .Method(u"ReverseAllBtnClick", &TContactLookupForm::ReverseAllBtnClick)
            .Method(u"ReverseSelectedBtnClick", &TContactLookupForm::ReverseSelectedBtnClick)
            .Method(u"CustomFieldListMouseDown", &TContactLookupForm::CustomFieldListMouseDown)
            .Method(u"ConditionMemoDragOver", &TContactLookupForm::ConditionMemoDragOver)
            .Method(u"ConditionMemoDragDrop", &TContactLookupForm::ConditionMemoDragDrop)
            .Method(u"FavoriteListClick", &TContactLookupForm::FavoriteListClick)
            .Method(u"FavoriteListKeyDown", &TContactLookupForm::FavoriteListKeyDown)
            .Method(u"FavoriteListMouseDown", &TContactLookupForm::FavoriteListMouseDown)
            .Method(u"EditFavoriteBtnClick", &TContactLookupForm::EditFavoriteBtnClick)
            .Method(u"DeleteFavoriteBtnClick", &TContactLookupForm::DeleteFavoriteBtnClick)
            .Method(u"CallForApptsCheckClick", &TContactLookupForm::CallForApptsCheckClick)
            .Method(u"OkBtnClick", &TContactLookupForm::OkBtnClick)
            .Build();
    return Info;
}

TOrvTabSheet* TContactLookupForm::Page(int Index) const
{
    // The names stand in the order of TLookupPage, so a page added to the enum needs its name at
    // the same position. Index is not checked and must lie between 0 and 6.
    static const char16_t* const Names[] = {u"ByFieldSheet",   u"ByListSheet",       u"CustomSheet", u"FinancialSheet",
                                            u"FavoritesSheet", u"CallForApptsSheet", u"OtherSheet"};
    return static_cast<TOrvTabSheet*>(FindComponent(Names[Index]));
}

void TContactLookupForm::Prepare(int PageIndex, const WideString& FieldDisplayName)
{
    // Meant to run once for each form: a second run would add the custom fields again and find the
    // radio captions already formatted.
    TOrvStringList Names;
    Names.Assign(Group()->DisplayNames());
    FieldBox->Items()->Assign(&Names);
    // IndexOf gives -1 for an empty or unknown name, and the line of FileAs is then taken.
    int Line = FieldBox->Items()->IndexOf(FieldDisplayName);
    if (Line < 0)
        Line = FieldBox->Items()->IndexOf(Group()->FieldByName(FileAsOrder)->DisplayName());
    FieldBox->SetItemIndex(Line);
    // Called directly, so that the comparisons and values fit the preselected field before the
    // dialog is shown.
    FieldBoxChange(FieldBox);

    // The three captions are format patterns, each completed in place with the organisation's
    // abbreviation.
    const WideString Abbreviation = ZelData->ZelConnection->GetStrProp(skOrgAbbrev);
    for (const char16_t* Name : {u"BothOutOfSyncRadio", u"AddressOutOfSyncRadio", u"PhoneOutOfSyncRadio"}) {
        auto* Radio = static_cast<TOrvRadioButton*>(FindComponent(Name));
        Radio->SetCaption(WideFormat(Radio->Caption(), {Abbreviation}));
    }

    CustomFieldList->Items()->BeginUpdate();
    for (int I = 0; I < Group()->FieldCount(); ++I)
        CustomFieldList->Items()->Add(Group()->Fields()[I]->FieldName());
    CustomFieldList->Items()->EndUpdate();
    ConditionMemo->SetText(ZelData->ZelConnection->LastCustomFilter());

    // Comes after the filling, and before the choice of the active control, which lies on the page
    // shown here.
    SetPage(Page(PageIndex));
    if (PageIndex == lpByField)
        SetActiveControl(ValueBox);
    else if (PageIndex == lpCustom)
        SetActiveControl(ConditionMemo);
}

// ---- the tree and the pages ----

void TContactLookupForm::SetPage(TOrvTabSheet* Sheet)
{
    // Has to come first, because SyncTree reads the active page to find its node.
    LookupPages->SetActivePage(Sheet);
    // The contacts are loaded only when this page is opened. An empty list is tried again on the
    // next visit, while a filled one keeps its check marks.
    if (Sheet == Page(lpByList) && ContactCheckList->Items()->GetCount() == 0)
        FillContactCheckList();
    // A flag is used here rather than a count, so a database without regions is not queried again
    // and a region typed by the user is not overwritten on a later visit. The last call brings the
    // boxes' enabled state into line with their check marks.
    if (Sheet == Page(lpCallForAppts) && !FRegionsFilled) {
        FRegionsFilled = true;
        InitValueList(ZelData->ZelConnection->CheckEngine(), u"Region", u"Contact", 0, RegionBox->Items());
        RegionBox->SetText(ZelData->ZelConnection->LastCallForApptRegion());
        CallForApptsCheckClick(nullptr);
    }
    SyncTree();
}

void TContactLookupForm::SyncTree()
{
    // Only nodes with a parent are compared, so a branch such as "General" can't be mistaken for a
    // page. Selecting a node may call PageTreeChange, which finds the page already active and
    // stops there, so the two don't call each other endlessly.
    const WideString Caption = LookupPages->ActivePage()->Caption();
    for (int I = 0; I < PageTree->Items()->Count(); ++I) {
        TTreeNode* Node = PageTree->Items()->Item(I);
        if (Node->Parent() != nullptr && Node->Text() == Caption) {
            if (PageTree->Selected() != Node)
                PageTree->SetSelected(Node);
            return;
        }
    }
}

void TContactLookupForm::PageTreeChange(TObject*, TTreeNode* Node)
{
    // There may be no node when the selection is cleared. A branch whose text matches no page
    // caption leaves the current page in place.
    if (Node == nullptr)
        return;
    for (int I = 0; I < LookupPages->PageCount(); ++I)
        if (LookupPages->Pages(I)->Caption() == Node->Text()) {
            // Opening the page goes through SetPage rather than straight to the page control,
            // since SetPage also loads the page's lists.
            if (LookupPages->ActivePage() != LookupPages->Pages(I))
                SetPage(static_cast<TOrvTabSheet*>(LookupPages->Pages(I)));
            return;
        }
}

// ---- By Field ----

void TContactLookupForm::FieldBoxChange(TObject*)
{
    // The box's text may not name a field, for instance while it is being typed. The comparisons
    // and values of the last known field then stay as they are.
    TField* Field = Group()->FindDisplayField(FieldBox->Text());
    if (Field == nullptr)
        return;
    Group()->InitValuesComboBox(Field, ValueBox, FValueBoxField);
    CompareBox->Items()->BeginUpdate();
    CompareBox->Items()->Clear();
    // CompareTexts holds all the comparison texts, with the line number as the code. Text fields
    // get every one, booleans only "is exactly" and "is not", and other types those from
    // fcIsExactly on. The code goes along as the object, because a line's position changes once
    // others are left out.
    const bool Text = TreatFieldAsText(Field);
    const bool Boolean = Field->DataType() == ftBoolean;
    for (int I = 0; I < CompareTexts->Items()->GetCount(); ++I)
        if (Text || (Boolean ? I == fcIsExactly || I == fcIsNot : I >= fcIsExactly))
            CompareBox->Items()->AddObject(CompareTexts->Items()->Get(I), IDAsObject(I));
    CompareBox->Items()->EndUpdate();
    // The default is found by its code, for the same reason: begins-with for text, an exact match
    // otherwise.
    CompareBox->SetItemIndex(
        CompareBox->Items()->IndexOfObject(IDAsObject(Text ? fcBeginsWith : fcIsExactly)));
}

void TContactLookupForm::FieldBoxKeyPress(TObject* Sender, WideChar&) { FieldBoxChange(Sender); }

// ---- By List ----

void TContactLookupForm::FillContactCheckList()
{
    // Lists either the current group or all contacts, depending on the radio button. Each line
    // carries its contact's ID, which ApplyLookup collects.
    TOrvStrings* Lines = ContactCheckList->Items();
    Lines->BeginUpdate();
    try {
        Lines->Clear();
        TOrvStringList Names;
        if (ShowGroupRadio->Checked()) {
            Group()->GetLookupStrings(FileAsOrder, &Names, false, true);
            // The group's own order wins when it has one. With names for the IDs 7, 3 and 9 and an
            // order of 9, 7, the list shows 9 and then 7, and leaves out 3.
            const std::vector<Integer>& Order = Group()->GroupIDs();
            if (Order.empty()) {
                Lines->Assign(&Names);
            } else {
                // Maps each ID to its line in Names, so the names needn't be searched again for
                // each ID in the order. IDs without a name are skipped below.
                std::unordered_map<Integer, int> Line;
                for (int I = 0; I < Names.GetCount(); ++I)
                    Line.emplace(ObjectAsID(Names.GetObject(I)), I);
                for (Integer ID : Order)
                    if (const auto Found = Line.find(ID); Found != Line.end())
                        Lines->AddObject(Names.Get(Found->second), IDAsObject(ID));
            }
        } else {
            ZelData->Contact->GetLookupStrings(FileAsOrder, &Names, true, true);
            Lines->Assign(&Names);
        }
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the error path as well, or the list would stay
        // frozen. The error is then passed on.
        Lines->EndUpdate();
        throw;
    }
    Lines->EndUpdate();
    // The old selection went with the old lines, so the button's state is worked out again.
    ContactCheckListClick(ContactCheckList);
}

void TContactLookupForm::ShowRadioClick(TObject*) { FillContactCheckList(); }

void TContactLookupForm::ContactCheckListClick(TObject*)
{
    // Selected means highlighted, which is separate from checked. One highlighted line is enough,
    // so the search ends at the first.
    bool AnySelected = false;
    for (int I = 0; !AnySelected && I < ContactCheckList->Items()->GetCount(); ++I)
        AnySelected = ContactCheckList->Selected(I);
    ReverseSelectedBtn->SetEnabled(AnySelected);
}

void TContactLookupForm::ClearAllBtnClick(TObject*)
{
    for (int I = 0; I < ContactCheckList->Items()->GetCount(); ++I)
        ContactCheckList->SetChecked(I, false);
}

void TContactLookupForm::ReverseAllBtnClick(TObject*)
{
    for (int I = 0; I < ContactCheckList->Items()->GetCount(); ++I)
        ContactCheckList->SetChecked(I, !ContactCheckList->Checked(I));
}

void TContactLookupForm::ReverseSelectedBtnClick(TObject*)
{
    // Works on the highlighted lines only; their highlighting stays, so a second click restores
    // the former check marks.
    for (int I = 0; I < ContactCheckList->Items()->GetCount(); ++I)
        if (ContactCheckList->Selected(I))
            ContactCheckList->SetChecked(I, !ContactCheckList->Checked(I));
}

// ---- Custom ----

void TContactLookupForm::InsertFieldIntoCondition(int Line)
{
    // Both callers pass -1 when there is no line: a double click below the last entry, or a drop
    // with nothing selected.
    if (Line < 0)
        return;
    // Replaces the memo's selected text or inserts at the caret. The spaces keep the field name
    // apart from the words around it, and the focus moves to the memo so that typing can go on.
    ConditionMemo->SetSelText(u" " + CustomFieldList->Items()->Get(Line) + u" ");
    ConditionMemo->SetFocus();
}

void TContactLookupForm::CustomFieldListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // With true as its second argument, ItemAtPos gives -1 outside the entries, which
    // InsertFieldIntoCondition ignores.
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        InsertFieldIntoCondition(CustomFieldList->ItemAtPos({X, Y}, true));
}

void TContactLookupForm::ConditionMemoDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    // Only drags that start in the field list are accepted.
    Accept = Source == CustomFieldList;
}

void TContactLookupForm::ConditionMemoDragDrop(TObject*, TObject* Source, int, int)
{
    if (Source == CustomFieldList)
        InsertFieldIntoCondition(CustomFieldList->ItemIndex());
}

// ---- Favorites ----

void TContactLookupForm::FillFavoriteList(TObject*)
{
    // Runs whenever the favourites table reports a change, so editing or deleting needs no refresh
    // of its own.
    TOrvLookupFavoriteTable* Favorites = ZelData->LookupFavorite;
    // Read before the list is cleared, since the ID comes from the selected line and is used to
    // find the same favourite afterwards.
    const Integer Selected = SelectedFavoriteID();
    FavoriteList->Items()->BeginUpdate();
    FavoriteList->Items()->Clear();
    if (Favorites->Active())
        Favorites->GetDescStrings(FavoriteList->Items(), true);
    FavoriteList->Items()->EndUpdate();
    // When the favourite is gone, as after a deletion, the first line is selected instead. An
    // empty list leaves Line at -1, which disables the buttons.
    int Line = FavoriteList->Items()->IndexOfObject(IDAsObject(Selected));
    if (Line < 0 && FavoriteList->Items()->GetCount() > 0)
        Line = 0;
    FavoriteList->SetItemIndex(Line);
    UpdateFavoriteButtons();
}

Integer TContactLookupForm::SelectedFavoriteID() const
{
    // Returns -1 for no selection; EditFavoriteBtnClick relies on real IDs not being negative.
    const int Line = FavoriteList->ItemIndex();
    return Line < 0 ? -1 : ObjectAsID(FavoriteList->Items()->GetObject(Line));
}

void TContactLookupForm::UpdateFavoriteButtons()
{
    const bool Chosen = FavoriteList->ItemIndex() >= 0;
    EditFavoriteBtn->SetEnabled(Chosen);
    DeleteFavoriteBtn->SetEnabled(Chosen);
    // The popup menu's items have no fields in the class and are looked up by name.
    for (const char16_t* Name : {u"FavoriteEditItem", u"FavoriteDeleteItem"})
        static_cast<TMenuItem*>(FindComponent(Name))->SetEnabled(Chosen);
}

void TContactLookupForm::FavoriteListClick(TObject*) { UpdateFavoriteButtons(); }

void TContactLookupForm::FavoriteListKeyDown(TObject*, Word& Key, TShiftState)
{
    // Takes the same path as the button, including its question. Setting Key to 0 marks the key as
    // handled.
    if (Key == VK_DELETE) {
        DeleteFavoriteBtnClick(FavoriteList);
        Key = 0;
    }
}

void TContactLookupForm::FavoriteListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The position is checked because a double click on the empty area would otherwise open the
    // favourite that happens to be selected.
    if (Button == mbLeft && (Shift & ssDouble) != 0 && FavoriteList->ItemAtPos({X, Y}, true) >= 0)
        EditFavoriteBtnClick(FavoriteList);
}

void TContactLookupForm::EditFavoriteBtnClick(TObject*)
{
    if (SelectedFavoriteID() >= 0)
        EditLookupFavorite(ZelData->LookupFavorite, SelectedFavoriteID());
}

void TContactLookupForm::DeleteFavoriteBtnClick(TObject*)
{
    // The Delete key gets here even when the button is disabled, hence the check for a selection.
    const int Line = FavoriteList->ItemIndex();
    if (Line < 0)
        return;
    const WideString Question =
        WideLoadResString(&SDeleteFavorite) + u"\"" + FavoriteList->Items()->Get(Line) + u"\" ?";
    // No, Cancel and closing the question all keep the favourite.
    if (WideMessageDlg(Question, mtConfirmation, mbYesNoCancel, 0) != mrYes)
        return;
    // Delete removes the table's current record, so the table must first be moved to the selected
    // favourite.
    ZelData->LookupFavorite->ForceID(SelectedFavoriteID());
    ZelData->LookupFavorite->Delete();
}

// ---- Call for Appts ----

void TContactLookupForm::CallForApptsCheckClick(TObject*)
{
    // A disabled box keeps its contents, so they return when the option is checked again.
    RegionBox->SetEnabled(RegionCheck->Checked());
    MinTimeEdit->SetEnabled(MinTimeCheck->Checked());
    UnitBox->SetEnabled(MinTimeCheck->Checked());
}

WideString TContactLookupForm::CallForApptsCondition() const
{
    TCallForApptsOptions Options;
    Options.ByRegion = RegionCheck->Checked();
    Options.Region = RegionBox->Text();
    Options.ByMinimumTime = MinTimeCheck->Checked();
    // The number is read only when the option is on, so leftover text in the disabled box can't
    // raise an error. Three hours give 3 * 60 = 180 minutes, and no chosen unit counts as the
    // first one. The product is 64 bits wide because 2,000,000 days are already 2,880,000,000
    // minutes, too many for 32 bits.
    if (Options.ByMinimumTime)
        Options.MinimumMinutes = static_cast<Int64>(StrToInt(MinTimeEdit->Text())) *
                                 ObjectAsID(UnitBox->Items()->GetObject(std::max(0, UnitBox->ItemIndex())));
    Options.RespectNextAsk = RespectNextAskCheck->Checked();
    Options.IncludeUnknownPhone = UnknownPhoneCheck->Checked();
    Options.IncludeOrganizations = IncludeOrgsCheck->Checked();
    // The region is remembered even when its option is off; SetPage offers it again the next time
    // the dialog is used.
    ZelData->ZelConnection->SetLastCallForApptRegion(Options.Region);
    // The leading :: is needed, as the member of the same name would otherwise hide the free
    // function. The current time is taken here, when the lookup runs, not when the dialog opened.
    return ::CallForApptsCondition(Options, Now(),
                                   [](TDateTime Moment) { return ZelData->DateTimeToSQL(Moment); });
}

// ---- OK ----

int TContactLookupForm::CheckedRadio(std::initializer_list<const char16_t*> Names) const
{
    // The result is a position in Names, so the order in which a caller lists the buttons gives
    // the number its meaning.
    int Index = 0;
    for (const char16_t* Name : Names) {
        if (static_cast<TOrvRadioButton*>(FindComponent(Name))->Checked())
            return Index;
        ++Index;
    }
    return -1;
}

int TContactLookupForm::CombineMode() const
{
    // ApplyLookup casts this position to TFilterOp, so the names must stay in the order of that
    // enum.
    const int Mode = CheckedRadio({u"ReplaceRadio", u"WithinRadio", u"AddToRadio", u"TakeAwayRadio"});
    if (Mode < 0)
        throw EOrvInternalError(u"Internal Error: Unexpected Lookup Action Type.");
    return Mode;
}

void TContactLookupForm::ApplyLookup()
{
    // Read first, so that a missing choice stops the lookup before any last-used value is stored.
    const auto Op = static_cast<TFilterOp>(CombineMode());
    TOrvTabSheet* Sheet = static_cast<TOrvTabSheet*>(LookupPages->ActivePage());
    if (Sheet == Page(lpByField)) {
        TField* Field = Group()->FieldByDisplayName(FieldBox->Text());
        // The comparison's code is taken from the object, since the line number depends on which
        // comparisons the field allows.
        const int Compare = ObjectAsID(CompareBox->Items()->GetObject(CompareBox->ItemIndex()));
        Group()->FilterContactsWith(FieldBox->Text() + u" " + CompareBox->Text() + u" " + ValueBox->Text(),
                                    Field->FieldName(), Op, Compare, Group()->GetValuesComboBoxSQL(Field, ValueBox));
    } else if (Sheet == Page(lpByList)) {
        std::vector<Integer> IDs;
        for (int I = 0; I < ContactCheckList->Items()->GetCount(); ++I)
            if (ContactCheckList->Checked(I))
                IDs.push_back(ObjectAsID(ContactCheckList->Items()->GetObject(I)));
        // An empty choice is refused here, before the group is touched.
        if (IDs.empty())
            throw EOrvUserError(WideLoadResString(&SNoContactChecked));
        Group()->FilterTheseContactIDs(WideLoadResString(&SSelectedContacts), IDs, Op);
    } else if (Sheet == Page(lpCustom)) {
        // The condition serves as its own description. It is stored before it is applied, so one
        // that the database rejects can still be offered again by Prepare.
        const WideString Condition = ConditionMemo->Text();
        ZelData->ZelConnection->SetLastCustomFilter(Condition);
        Group()->CustomFilterContacts(Condition, Condition, FileAsOrder, Op);
    } else if (Sheet == Page(lpFavorites)) {
        TOrvLookupFavoriteTable* Favorites = ZelData->LookupFavorite;
        // Moves the table to the chosen favourite, because the three values below come from its
        // current record. A favourite brings its own sort order.
        Favorites->ForceID(SelectedFavoriteID());
        Group()->CustomFilterContacts(Favorites->GetQDesc(), Favorites->GetQLookupFilter(),
                                      Favorites->GetQLookupOrder(), Op);
    } else if (Sheet == Page(lpFinancial)) {
        // Listed in the order of FinancialLookup's bands, so Late30Radio gives 1, for example.
        const int Band = CheckedRadio({u"OutstandingRadio", u"Late30Radio", u"Late30To60Radio", u"Late60Radio"});
        const TLookupCondition Lookup =
            FinancialLookup(Band, ZelData->ZelConnection->GetKnownUntilGiftDate(),
                            [](TDateTime Day) { return ZelData->DateToSQL(Day); });
        Group()->CustomFilterContacts(Lookup.Description, Lookup.Condition, FileAsOrder, Op);
    } else if (Sheet == Page(lpCallForAppts)) {
        Group()->CustomFilterContacts(WideLoadResString(&SCallForAppts), CallForApptsCondition(), CallForApptsOrder,
                                      Op);
    } else {
        // The remaining page is lpOther, and its buttons follow the numbering of OrgSyncLookup.
        const TLookupCondition Lookup =
            OrgSyncLookup(CheckedRadio({u"BothOutOfSyncRadio", u"AddressOutOfSyncRadio", u"PhoneOutOfSyncRadio"}));
        Group()->CustomFilterContacts(Lookup.Description, Lookup.Condition, FileAsOrder, Op);
    }
}

void TContactLookupForm::OkBtnClick(TObject*)
{
    // An exception here skips the line that sets the modal result, and that is what keeps the
    // dialog open.
    ApplyLookup();
    SetModalResult(mrOk);
}

void PromptForLookup(int Page, const WideString& FieldDisplayName)
{
    // A new form is made for each call and destroyed on return, so Prepare starts from unformatted
    // captions. The result of ShowModal isn't needed, as OK has already applied the lookup.
    TContactLookupForm Form(nullptr);
    Form.Prepare(Page, FieldDisplayName);
    Form.ShowModal();
}
