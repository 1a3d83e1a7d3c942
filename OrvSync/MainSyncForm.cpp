// OrvSync's main window.
#include "MainSyncForm.h"

#include "FileSynchronizer.h"
#include "OrvMsgDialogs.h"
#include "OrvButtons.h"
#include "OrvExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "SyncMgrPanel.h"
#include "Synchronizer.h"
#include "SynchronizerListView.h"
#include "UnicodeText.h"

#include <cstdio>

// Shows the list of synchronizers and trades it for a progress panel while a run is on. The
// constructor builds the form from its resource, adds the list view and the panel in code, hooks
// their events and loads the stored list. Commands come in as action handlers and go straight to
// the list view, which holds the selection and the list. The run events swap the two views, save
// and show the warnings. FSettingsLoaded governs all saving: it is set only after a load that
// succeeded.
TMainSyncForm::TMainSyncForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvActionClasses(), RegisterOrvMenuClasses(), RegisterOrvButtonClasses(),
                                    RegisterOrvExtControlClasses(), RegisterOrvStdControlClasses(), true);
    (void)Registered;
    // Must follow the registration above and precede the lines below: WorkPanel, PopupMenu1 and
    // the menus that InitAddMenu fills are null until the form is built.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    FSyncroListView = new TSynchronizerListView(this);
    FSyncroListView->SetParent(WorkPanel);
    FSyncroListView->SetAlign(alClient);
    FSyncMgrPanel1 = new TSyncMgrPanel(this);
    FSyncMgrPanel1->SetParent(WorkPanel);
    FSyncMgrPanel1->SetAlign(alBottom);
    FSyncMgrPanel1->SetVisible(false);
    FSyncroListView->SyncMgrPanel = FSyncMgrPanel1;
    FSyncroListView->SetPopupMenu(PopupMenu1);
    FSyncroListView->BeforeSync = [this](TObject* Sender) { BeforeSync(Sender); };
    FSyncroListView->AfterSync = [this](TObject* Sender) { AfterSync(Sender); };
    // A change reported during the load below saves nothing, as FSettingsLoaded is still false; a
    // half-read list therefore cannot replace the stored one.
    FSyncroListView->OnListChanged = [this](TObject*) { SaveList(); };
    try {
        FSyncroListView->LoadFromRegistry(HKEY_CURRENT_USER, WideString(SyncroListKey));
        FSettingsLoaded = true;
    } catch (const std::exception& E) {
        // A store that cannot be read is not overwritten by an empty list.
        ReportSettingsTrouble(u"OrvSync's settings cannot be read; they are left as they are and not saved.", E);
    }
    // Runs after a failed load too, so synchronizers can still be added and used, though not
    // saved.
    InitAddMenu();
}

// Sets the flag and writes to stderr in every case. The message box is left out when nobody could
// answer it or the form is being destroyed.
void TMainSyncForm::ReportSettingsTrouble(const WideString& What, const std::exception& Error)
{
    SettingsTrouble = true;
    // The program's own Exception carries wide text; what() of other exceptions is taken as UTF-8.
    const auto* Known = dynamic_cast<const Exception*>(&Error);
    const WideString Text = What + u"\r\n\r\n" + (Known ? Known->Message() : Utf8ToUtf16(Error.what()));
    std::fprintf(stderr, "%s\n", Utf16ToUtf8(Text).c_str());
    if (!Unattended && !(ComponentState() & csDestroying))
        WideShowMessage(Text);
}

TMainSyncForm::~TMainSyncForm() = default;

// The list is saved at every change, after every run (a first run names
// the synchronizer's state file) and once more at the end, while the list
// view, an owned component, is still there. A failed save is reported; it
// cannot stop the form going.
void TMainSyncForm::SaveList()
{
    if (!FSettingsLoaded)
        return;
    try {
        FSyncroListView->SaveToRegistry(HKEY_CURRENT_USER, WideString(SyncroListKey));
    } catch (const std::exception& E) {
        // FSettingsLoaded stays true, so the next change tries to save again. SettingsTrouble
        // stays set even if that later save succeeds.
        ReportSettingsTrouble(u"OrvSync's settings cannot be saved.", E);
    }
}

void TMainSyncForm::BeforeDestruction()
{
    SaveList();
    TOrvVynForm::BeforeDestruction();
}

// Ties names, as text, to the form's fields and handlers, on top of those of the base form. The
// list view and the progress panel are not in it because the constructor creates them itself.
const TClassInfo& TMainSyncForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TMainSyncForm>(u"TMainSyncForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"DelAction", &TMainSyncForm::DelAction)
            .Field(u"PropAction", &TMainSyncForm::PropAction)
            .Field(u"SyncSelAction", &TMainSyncForm::SyncSelAction)
            .Field(u"SyncAllAction", &TMainSyncForm::SyncAllAction)
            .Field(u"AutoSyncAction", &TMainSyncForm::AutoSyncAction)
            .Field(u"MoveUpAction", &TMainSyncForm::MoveUpAction)
            .Field(u"MoveDownAction", &TMainSyncForm::MoveDownAction)
            .Field(u"MainMenu1", &TMainSyncForm::MainMenu1)
            .Field(u"Add1", &TMainSyncForm::Add1)
            .Field(u"PopupMenu1", &TMainSyncForm::PopupMenu1)
            .Field(u"ToolBar1", &TMainSyncForm::ToolBar1)
            .Field(u"WorkPanel", &TMainSyncForm::WorkPanel)
            .Field(u"AddPopupMenu", &TMainSyncForm::AddPopupMenu)
            .Method(u"AddSyncBtnClick", &TMainSyncForm::AddSyncBtnClick)
            .Method(u"AddDropBtnClick", &TMainSyncForm::AddDropBtnClick)
            .Method(u"DelActionExecute", &TMainSyncForm::DelActionExecute)
            .Method(u"DelActionUpdate", &TMainSyncForm::DelActionUpdate)
            .Method(u"PropActionExecute", &TMainSyncForm::PropActionExecute)
            .Method(u"PropActionUpdate", &TMainSyncForm::PropActionUpdate)
            .Method(u"SyncSelActionExecute", &TMainSyncForm::SyncSelActionExecute)
            .Method(u"SyncSelActionUpdate", &TMainSyncForm::SyncSelActionUpdate)
            .Method(u"SyncAllActionExecute", &TMainSyncForm::SyncAllActionExecute)
            .Method(u"AutoSyncActionExecute", &TMainSyncForm::AutoSyncActionExecute)
            .Method(u"AutoSyncActionUpdate", &TMainSyncForm::AutoSyncActionUpdate)
            .Method(u"MoveUpActionExecute", &TMainSyncForm::MoveUpActionExecute)
            .Method(u"MoveUpActionUpdate", &TMainSyncForm::MoveUpActionUpdate)
            .Method(u"MoveDownActionExecute", &TMainSyncForm::MoveDownActionExecute)
            .Method(u"MoveDownActionUpdate", &TMainSyncForm::MoveDownActionUpdate)
            .Method(u"Exit1Click", &TMainSyncForm::Exit1Click)
            .Build();
    return Info;
}

void TMainSyncForm::InitAddMenu()
{
    const std::vector<WideString> Names = TSynchronizerList::GetSynchronizerNames();
    // Both menus get items of their own, made afresh for each parent.
    for (TMenuItem* Parent : {static_cast<TMenuItem*>(AddPopupMenu->Items()), static_cast<TMenuItem*>(Add1)})
        for (std::size_t I = 0; I < Names.size(); ++I) {
            // Index is captured by value, so each item keeps its own number: the third name's item
            // calls AddBySynchronizerNameIndex(2).
            TOrvMenuItem* Item = WideNewItem(Names[I], scNone, false, true,
                                             [this, Index = static_cast<int>(I)](TObject*) {
                                                 FSyncroListView->AddBySynchronizerNameIndex(Index);
                                             },
                                             u"");
            Item->SetTag(static_cast<Integer>(I));
            // The default item is the type that a click on the button itself adds.
            Item->SetDefault(I == 0);
            Parent->Add(Item);
        }
}

// The button itself adds the first type; its arrow offers them all.
void TMainSyncForm::AddSyncBtnClick(TObject*) { FSyncroListView->AddBySynchronizerNameIndex(0); }

void TMainSyncForm::AddDropBtnClick(TObject* Sender)
{
    // The cast is unchecked, so this handler may be tied only to controls.
    auto* Button = static_cast<TControl*>(Sender);
    // The button's lower left corner in screen coordinates: a button 25 high whose top left is at
    // (100, 40) on screen opens the menu at (100, 65).
    const TPoint Below = Button->ClientToScreen({0, Button->Height()});
    AddPopupMenu->Popup(Below.X, Below.Y);
}

// Leaves only the progress panel in view. The list is hidden before the panel takes alClient, as
// both would otherwise claim the same area. The menu is only detached; MainMenu1 lives on for
// AfterSync to put back.
void TMainSyncForm::BeforeSync(TObject*)
{
    SetMenu(nullptr);
    ToolBar1->SetVisible(false);
    FSyncroListView->SetVisible(false);
    FSyncMgrPanel1->SetAlign(alClient);
    FSyncMgrPanel1->SetVisible(true);
}

void TMainSyncForm::AfterSync(TObject*)
{
    // Undoes BeforeSync with the panel first, so that the list finds the client area free when it
    // reappears.
    FSyncMgrPanel1->SetVisible(false);
    FSyncMgrPanel1->SetAlign(alBottom);
    SetMenu(MainMenu1);
    ToolBar1->SetVisible(true);
    FSyncroListView->SetVisible(true);
    // Comes before the early return and the message box, so the result of a run is stored whether
    // or not warnings are shown.
    SaveList();
    if (!ShowWarningsAfterRun)
        return;
    WideString Text;
    // A blank line goes between warnings but not before the first: A and B give A, an empty line,
    // then B. With no warnings Text stays empty and no box appears.
    for (const WideString& Warning : RunWarnings())
        Text += (Text.empty() ? u"" : u"\r\n\r\n") + Warning;
    if (!Text.empty())
        WideShowMessage(Text);
}

// Asks every synchronizer in the list, in list order, even when only selected ones were run. Each
// gives its own warnings first, then its open conflicts.
std::vector<WideString> TMainSyncForm::RunWarnings() const
{
    std::vector<WideString> Warnings;
    TSynchronizerList& List = FSyncroListView->Synchronizers();
    for (int I = 0; I < List.Count(); ++I) {
        TSynchronizer* Synchronizer = List.GetSynchronizer(I);
        Warnings.insert(Warnings.end(), Synchronizer->Warnings.begin(), Synchronizer->Warnings.end());
        // Items changed on both sides are left as they are until the user decides.
        TOrvIntegerList* Conflicts = Synchronizer->GetConflictReconIDs();
        // A conflict counts only while its action is saSkip: of the ids 4, 7 and 9, with another
        // action chosen for 7, only 4 and 9 are described. Each id must name an item of the list,
        // since the result is used directly.
        for (int C = 0; C < Conflicts->Count(); ++C)
            if (Synchronizer->SyncItemList()->GetSyncItem((*Conflicts)[C])->Action == saSkip)
                Warnings.push_back(Synchronizer->DescribeConflict((*Conflicts)[C]));
    }
    return Warnings;
}

void TMainSyncForm::DelActionExecute(TObject*)
{
    // Tested here again, so the question is never put when there is nothing that can be deleted.
    if (!FSyncroListView->DeleteSelectedValid())
        return;
    // Only Yes deletes; No and Cancel both leave the list as it is.
    if (WideMessageDlg(u"Are you sure you want to delete the selected synchronizer(s)?", mtConfirmation,
                       mbYesNoCancel, 0) == mrYes)
        FSyncroListView->DeleteSelectedItems();
}

// Uses the same test as DelActionExecute, so the enabled state and the command agree.
void TMainSyncForm::DelActionUpdate(TObject*) { DelAction->SetEnabled(FSyncroListView->DeleteSelectedValid()); }
void TMainSyncForm::PropActionExecute(TObject*) { FSyncroListView->ShowPropertiesSelected(); }

void TMainSyncForm::PropActionUpdate(TObject*)
{
    PropAction->SetEnabled(FSyncroListView->ShowPropertiesSelectedValid());
}

void TMainSyncForm::SyncSelActionExecute(TObject*) { FSyncroListView->SyncSelected(); }
void TMainSyncForm::SyncSelActionUpdate(TObject*) { SyncSelAction->SetEnabled(FSyncroListView->SyncSelectedValid()); }
// Has no update handler beside it, so nothing in this form disables the command.
void TMainSyncForm::SyncAllActionExecute(TObject*) { FSyncroListView->SyncAll(); }
// The list view's AutoSync is the only copy of this state. The check mark is not touched here but
// follows from it in AutoSyncActionUpdate.
void TMainSyncForm::AutoSyncActionExecute(TObject*) { FSyncroListView->AutoSync = !FSyncroListView->AutoSync; }
void TMainSyncForm::AutoSyncActionUpdate(TObject*) { AutoSyncAction->SetChecked(FSyncroListView->AutoSync); }
// Moves go to the list view, which also decides, through MoveSelUpValid and MoveSelDownValid, when
// they are offered.
void TMainSyncForm::MoveUpActionExecute(TObject*) { FSyncroListView->MoveSelUp(); }
void TMainSyncForm::MoveUpActionUpdate(TObject*) { MoveUpAction->SetEnabled(FSyncroListView->MoveSelUpValid()); }
void TMainSyncForm::MoveDownActionExecute(TObject*) { FSyncroListView->MoveSelDown(); }

void TMainSyncForm::MoveDownActionUpdate(TObject*)
{
    MoveDownAction->SetEnabled(FSyncroListView->MoveSelDownValid());
}

// Saves nothing itself; the last save belongs to BeforeDestruction, so it happens however the form
// comes to be destroyed.
void TMainSyncForm::Exit1Click(TObject*) { Close(); }
