/*
 * Runs the wizard over a contact engine by calling its button handlers directly, then checks
 * captions, list rows, contacts and card files. Each test sets up contacts and cards through the
 * fixture and opens a wizard, which analyses them at once. It then walks the pages and ends either
 * by deleting the wizard or by letting it close itself. A wizard pointer is dead after that, so
 * the last checks read only the fixture's data and the count of releases. Where both sides must
 * start in step, a separate engine pass runs before the wizard opens.
 */
#include "EasyOutlookSyncFrm.h"

#include "Clock.h"
#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvStdCtrls.h"
#include "OutlookSyncFixture.h"
#include "QueuedCalls.h"
#include "ReconcileGrid.h"
#include "SelectCategoriesFrm.h"
#include "WizardViewAccess.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {

class EasyOutlookSyncWizard : public OutlookSyncFixture {
protected:
    // A wizard over a prepared contact engine, analysed as its first activation does.
    TEasyOutlookSyncForm* OpenWizard(bool ImportOnly = false)
    {
        // PrepareSettings needs the engine before it is moved into the wizard; the local pointer
        // is empty afterwards. The empty ID list stands for every contact.
        auto Engine = std::make_unique<TEasyContactOutlookSync>(nullptr);
        Engine->PrepareSettings(FContacts.get(), FRoots, u"Personal Folders/Contacts", {});
        // It has no owner, so a test that does not let the wizard close itself must delete it.
        auto* Wizard = new TEasyOutlookSyncForm(nullptr);
        Wizard->SetEngine(std::move(Engine), [this] { ++FReleased; });
        Wizard->SetImportOnly(ImportOnly);
        // Called by hand in place of showing the window. The analysis finishes inside this call,
        // so the lists and counts can be read as soon as OpenWizard returns.
        Wizard->FormActivate(Wizard);
        return Wizard;
    }

    // Index 1 is the import page, 2 the export page, 3 the review of differences and 4 the
    // summary.
    int PageOf(TEasyOutlookSyncForm* Wizard) { return ActivePageOf(Wizard->Notebook); }

    // Presses "Sync!" (which closes and frees the wizard) and lets the close happen.
    void Sync(TEasyOutlookSyncForm* Wizard)
    {
        Wizard->SyncBtnClick(Wizard);
        // The wizard is freed while messages are handled, so the caller's pointer must not be used
        // after this.
        Application()->ProcessMessages();
    }

    // Raised by the callback given to SetEngine. It must be 1 once a wizard is gone: 0 would leave
    // the shared session held, 2 would give it back twice.
    int FReleased = 0;
};

} // namespace

TEST_F(EasyOutlookSyncWizard, NothingToDoShowsEmptyListsAndZeroCounts)
{
    AppendSmiths(u"1 Main St");
    // This pass gives the contact its card, so the wizard's own analysis finds both sides equal.
    Analyse()->DoActions();
    TEasyOutlookSyncForm* Wizard = OpenWizard();
    EXPECT_EQ(PageOf(Wizard), 1);
    EXPECT_EQ(ViewRowCount(Wizard->ImportView), 0);
    EXPECT_EQ(ViewRowCount(Wizard->ExportView), 0);
    EXPECT_EQ(Wizard->ReconcileGrid->ItemRowCount(), 0);
    EXPECT_EQ(Wizard->LocalReplace->Caption(), u"0 Updates");
    EXPECT_EQ(Wizard->RemoteReplace->Caption(), u"0 Updates");
    EXPECT_EQ(Wizard->SkipLbl->Caption(), u"0 Skips");
    delete Wizard;
    EXPECT_EQ(FReleased, 1);
}

TEST_F(EasyOutlookSyncWizard, OnlyCheckedItemsAreCreatedAndTheSummarySaysSo)
{
    AppendSmiths(u"1 Main St");
    WriteCard("jones.vcf", "N:Jones;Carol;;;\r\nCATEGORIES:Church,Friends\r\n");
    WriteCard("brown.vcf", "N:Brown;Dan;;;\r\n");
    TEasyOutlookSyncForm* Wizard = OpenWizard();
    // The two cards have no contact and become import rows; the Smiths have no card and become the
    // one export row.
    ASSERT_EQ(ViewRowCount(Wizard->ImportView), 2);
    EXPECT_EQ(ViewRowCaption(Wizard->ImportView, 0), u"Brown, Dan");
    EXPECT_EQ(ViewRowSubItem(Wizard->ImportView, 1), u"Church, Friends");
    ASSERT_EQ(ViewRowCount(Wizard->ExportView), 1);
    ShowAndSaveTestArtifact(*Wizard, "outlook-sync-import-page");
    // The only row checked on either page, which is why the summary counts 1 import and 0 exports.
    CheckViewRow(Wizard->ImportView, u"Jones, Carol");
    Wizard->ImportNextBtnClick(Wizard);
    EXPECT_EQ(PageOf(Wizard), 2);
    ShowAndSaveTestArtifact(*Wizard, "outlook-sync-export-page");
    Wizard->ExportNextBtnClick(Wizard);
    EXPECT_EQ(PageOf(Wizard), 3);
    ShowAndSaveTestArtifact(*Wizard, "outlook-sync-review-page");
    Wizard->ReconcileNextBtnClick(Wizard);
    EXPECT_EQ(PageOf(Wizard), 4);
    EXPECT_EQ(Wizard->ImportLbl->Caption(), u"1 item will be imported into OrvZel.");
    EXPECT_EQ(Wizard->ExportLbl->Caption(), u"0 items will be exported into Outlook.");
    EXPECT_EQ(Wizard->UpdateOrvZelLbl->Caption(), u"0 items will be updated in OrvZel.");
    EXPECT_EQ(Wizard->UpdateOutlookLbl->Caption(), u"0 items will be updated in Outlook.");
    ShowAndSaveTestArtifact(*Wizard, "outlook-sync-summary-page");
    Sync(Wizard);

    // These are the two cards written above. A third would mean that the unchecked Smiths had been
    // exported.
    EXPECT_EQ(Cards().size(), 2u);
    EXPECT_TRUE(GoToLastName(u"Jones"));
    EXPECT_FALSE(GoToLastName(u"Brown"));
    EXPECT_EQ(FReleased, 1);
}

TEST_F(EasyOutlookSyncWizard, CategoriesChecksTheImportEntriesWithAPickedCategory)
{
    WriteCard("jones.vcf", "N:Jones;Carol;;;\r\nCATEGORIES:Church,Friends\r\n");
    WriteCard("green.vcf", "N:Green;Eve;;;\r\nCATEGORIES:Work,Church\r\n");
    WriteCard("brown.vcf", "N:Brown;Dan;;;\r\n");
    TEasyOutlookSyncForm* Wizard = OpenWizard();
    EXPECT_TRUE(Wizard->CategoriesBtn->Visible());
    Wizard->ImportNoneBtnClick(Wizard);
    // Checked by hand, and without a category, to show that the picker adds checks and leaves
    // those already set alone.
    CheckViewRow(Wizard->ImportView, u"Brown, Dan");

    std::vector<WideString> offered;
    // Queued before the click, because the click returns only after the picker has closed. The
    // queued call works the open picker from inside that wait, so capturing the local list by
    // reference holds.
    QueueCall([&] {
        auto* form = FindOpenForm<TSelectCategoriesForm>();
        ASSERT_NE(form, nullptr);
        TOrvStrings* items = form->CheckListBox1->Items();
        for (int i = 0; i < items->Count(); ++i)
            offered.push_back(items->Strings(i));
        form->CheckListBox1->SetChecked(items->IndexOf(u"Friends"), true);
        form->OKBtn->Click();
    });
    Wizard->CategoriesBtn->Click();
    // Church is offered once although two cards carry it, and the names come in alphabetical
    // order.
    EXPECT_EQ(offered, (std::vector<WideString>{u"Church", u"Friends", u"Work"}));
    EXPECT_TRUE(ViewRowChecked(Wizard->ImportView, u"Jones, Carol"));
    EXPECT_FALSE(ViewRowChecked(Wizard->ImportView, u"Green, Eve"));
    EXPECT_TRUE(ViewRowChecked(Wizard->ImportView, u"Brown, Dan"));

    // Item 0 is Church, which Green carries. Accepting would check Green, so Green staying
    // unchecked shows that Cancel drops the choice.
    QueueCall([] {
        auto* form = FindOpenForm<TSelectCategoriesForm>();
        ASSERT_NE(form, nullptr);
        form->CheckListBox1->SetChecked(0, true);
        form->CancelBtn->Click();
    });
    Wizard->CategoriesBtn->Click();
    EXPECT_FALSE(ViewRowChecked(Wizard->ImportView, u"Green, Eve"));
    delete Wizard;
}

TEST_F(EasyOutlookSyncWizard, AnImportOnlyRunGoesStraightToTheSummaryAndDoesNothingUnchecked)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    Analyse()->DoActions();
    // Times count in days, so 1.0 / 24 is one hour. The edit below then falls clearly after the
    // pass that brought both sides in step.
    FClock.Set(Now() + 1.0 / 24);
    FContacts->ForceID(Smiths);
    FContacts->Edit();
    SetText(u"HomeCity", u"Capital City");
    FContacts->Post();
    WriteCard("jones.vcf", "N:Jones;Carol;;;\r\n");
    // Two cards exist by now and their order is not assumed: if the first is jones.vcf the second
    // is the Smiths', else the first is.
    const std::string SmithsCard = ReadItemFile(FFolder, Cards()[0].FileName() == u"jones.vcf" ? Cards()[1].FileName()
                                                                                                  : Cards()[0].FileName());
    TEasyOutlookSyncForm* Wizard = OpenWizard(true);
    EXPECT_EQ(Wizard->Caption(), u"Import from Outlook");
    EXPECT_EQ(Wizard->SyncBtn->Caption(), u"Import");
    EXPECT_FALSE(Wizard->ExportLbl->Visible());
    Wizard->ImportNextBtnClick(Wizard);
    // Import-only mode jumps from page 1 to 4, and the way back below goes from 4 to 1.
    EXPECT_EQ(PageOf(Wizard), 4);
    EXPECT_EQ(Wizard->ImportLbl->Caption(), u"0 items will be imported into OrvZel.");
    Wizard->SummaryPrevBtnClick(Wizard);
    EXPECT_EQ(PageOf(Wizard), 1);
    Wizard->ImportNextBtnClick(Wizard);
    Sync(Wizard);
    EXPECT_FALSE(GoToLastName(u"Jones"));
    for (const TContactItem& Card : Cards()) {
        if (Card.Get(u"LastName") == u"Smith") {
            // The contact's city changed after the last pass, which a full run would offer as an
            // update of the card. Here the file must keep its exact content.
            EXPECT_EQ(ReadItemFile(FFolder, Card.FileName()), SmithsCard);
        }
    }
}

TEST_F(EasyOutlookSyncWizard, BulkButtonsChangeOnlyTheRowsShown)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    FContacts->Append();
    SetText(u"LastName", u"Jones");
    SetText(u"FirstName", u"Carol");
    FContacts->Post();
    const Integer Jones = FContacts->GetQID();
    Analyse()->DoActions();
    FClock.Set(Now() + 1.0 / 24);
    // Both contacts change, but below only the Smith card changes too. Smith is thus a conflict
    // and starts as a skip, while Jones changed on one side and starts as an update of Outlook.
    for (const Integer ID : {Smiths, Jones}) {
        FContacts->ForceID(ID);
        FContacts->Edit();
        SetText(u"HomeCity", u"Capital City");
        FContacts->Post();
    }
    for (TContactItem Card : Cards())
        if (Card.Get(u"LastName") == u"Smith") {
            Card.Set(u"HomeAddressCity", u"Shelbyville");
            Card.Save();
            EditedLater(Card);
        }
    TEasyOutlookSyncForm* Wizard = OpenWizard();
    EXPECT_EQ(Wizard->SkipLbl->Caption(), u"1 Skips");
    EXPECT_EQ(Wizard->RemoteReplace->Caption(), u"1 Updates");
    Wizard->OnlyConflictsActionUpdate(Wizard);
    EXPECT_TRUE(Wizard->OnlyConflictsAction->Enabled());
    Wizard->OnlyConflictsActionExecute(Wizard);
    // Only the Smith conflict is shown now, so the skip becomes an update in OrvZel (skips 1 to 0,
    // local updates 0 to 1). The hidden Jones row keeps its update of Outlook.
    Wizard->UpdateOrvZelBtnClick(Wizard);
    EXPECT_EQ(Wizard->SkipLbl->Caption(), u"0 Skips");
    EXPECT_EQ(Wizard->LocalReplace->Caption(), u"1 Updates");
    EXPECT_EQ(Wizard->RemoteReplace->Caption(), u"1 Updates");
    delete Wizard;
}

TEST_F(EasyOutlookSyncWizard, TheCloseButtonDuringTheAnalysisStopsItAndClosesTheWindow)
{
    // Enough cards to keep the analysis busy while the close message is picked up.
    for (int I = 0; I < 250; ++I)
        WriteCard("card" + std::to_string(I) + ".vcf", "N:Person" + std::to_string(I) + ";Pat;;;\r\n");
    // Read last: an analysis that ran to its end would name it in a message.
    WriteCard("zz-broken.vcf", "N;X=\"open\r\n");
    auto Engine = std::make_unique<TEasyContactOutlookSync>(nullptr);
    Engine->PrepareSettings(FContacts.get(), FRoots, u"Personal Folders/Contacts", {});
    auto* Wizard = new TEasyOutlookSyncForm(nullptr);
    Wizard->SetEngine(std::move(Engine), [this] { ++FReleased; });
    // The title bar's close button, pressed while the analysis that showing starts runs.
    PostMessageW(Wizard->Handle(), WM_CLOSE, 0, 0);
    Wizard->Show();
    // The limit of ten rounds lets a wizard that never closes fail the test instead of hanging it.
    for (int I = 0; I < 10 && FReleased == 0; ++I)
        Application()->ProcessMessages();
    EXPECT_EQ(FReleased, 1);
    EXPECT_TRUE(FPrompts.empty());
}
