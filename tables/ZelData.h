// The main program's data module (global ZelData): the one connection to
// the partner database for the whole run, one table component for each
// table, the contact table of the current group with the gifts and pictures
// of its current (shown) contact, and the work that follows every opening:
// seeding the fixed list rows and the repairs a newer program owes a
// database that an older version last opened.
//
// Invariants:
//  - ContactGift and ContactPicture hold the rows of DisplayContact's current
//    contact (none while DisplayContact is closed or empty).
//  - At most one of DisplayContact and its detail rows has a pending edit:
//    editing one posts the other's first.
//  - The repairs finish before CountryUpdateVersion takes the program's
//    version; a failed repair leaves the old version so the next opening
//    tries again.
#pragma once

#include "OrvVynForms.h"

#include <memory>

class TDataSet;
class TOrvAccessLink;
class TDataSource;
class TField;
class TOrvAppealTable;
class TOrvContactTable;
class TOrvCountryTable;
class TOrvDesignationTable;
class TOrvDonorAccountTable;
class TOrvFamilyLevelTable;
class TOrvFamilySideTable;
class TOrvFilteredContactTable;
class TOrvGiftTable;
class TOrvHistoryResultTable;
class TOrvHistoryTable;
class TOrvHistoryTypeTable;
class TOrvLikelyToGiveTable;
class TOrvLoginProfileDesignationTable;
class TOrvLoginProfileTable;
class TOrvLookupFavoriteTable;
class TOrvMergeFavoriteTable;
class TOrvOrgTable;
class TOrvPictureTable;
class TOrvRegionLocationTable;
class TOrvRegionTable;
class TOrvRegistryQV;
class TOrvStringContainer;
class TOrvTaskReasonTable;
class TOrvTaskTable;
class TOrvTaskTypeTable;
class TOrvTimeFrameTable;
class TOrvZelConnection;
class TOrvZelDatabase;
class TOrvZelPhaseTable;

// The program's registry key; the connection keeps its values in the
// subkey "OrvZelDB".
inline constexpr WideStringView ZelDataRegistryKey = u"\\Software\\Orv\\OrvZel";

class TZelData : public TOrvVynDataModule {
public:
    // Opens the database named by the first command-line argument when that
    // is an existing file, else the one open at the last end.
    explicit TZelData(TComponent* AOwner);
    ~TZelData() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- pending edits ----
    // Posts a pending edit of the shown contact's gift and picture rows.
    void PostDetails(TDataSet* DataSet);
    // Posts a pending edit of the shown contact.
    void PostContact(TDataSet* DataSet);
    // A query the user runs sees the pending edits of the shown contact and
    // its gift and picture rows.
    void SQLExporterBeforeQuery(TObject* Sender);

    // ---- the shown contact's gifts ----
    // "P" for a gift received personally, the appeal's description, and the
    // appeal amount in parentheses when the gift was larger.
    WideString GetAppealText();
    // The organisation's number of the gift's designation; empty for none.
    WideString GetOrgDesigText();

    // ---- recalculations ----
    // Every contact's gift figures, with Cancel offered; a cancel leaves the
    // remaining contacts as they were and says how to finish the work later.
    void UpdateAllContactGiftData();
    // The gift figures of the contacts whose average predates the
    // known-until gift date.
    void UpdateOutOfDateAverages();
    // Every contact's history figures.
    void UpdateContactHistoryData();

    // ---- settings and SQL ----
    WideString DateToSQL(TDateTime Day) const;
    WideString DateTimeToSQL(TDateTime DateTime) const;
    // Stores the comma text of Contact field names that exports start with.
    void SaveDefaultExportFields(const WideString& Text);

    // ---- handlers named in the module's description ----
    void ZelDataCreate(TObject* Sender);
    void ZelDataDestroy(TObject* Sender);
    void ZelConnectionAfterConnect(TObject* Sender);
    void ZelConnectionAfterDisconnect(TObject* Sender);
    void ContactGiftAfterOpen(TDataSet* DataSet);
    // A new gift or picture row belongs to the shown contact.
    void ContactDetailNewRecord(TDataSet* DataSet);
    void ContactMasterDataChange(TObject* Sender, TField* Field);

    TOrvZelDatabase* ZelConnection = nullptr;
    TOrvFilteredContactTable* DisplayContact = nullptr;
    TDataSource* Contact_DS = nullptr;
    TDataSource* Contact_Master_DS = nullptr;
    TOrvGiftTable* ContactGift = nullptr;
    TDataSource* Gift_DS = nullptr;
    TOrvPictureTable* ContactPicture = nullptr;
    TDataSource* Picture_DS = nullptr;
    TOrvContactTable* Contact = nullptr;
    TOrvGiftTable* Gift = nullptr;
    TOrvTaskTable* Task = nullptr;
    TOrvHistoryTable* History = nullptr;
    TOrvPictureTable* Picture = nullptr;
    TOrvTimeFrameTable* TimeFrame = nullptr;
    TOrvMergeFavoriteTable* MergeFavorite = nullptr;
    TOrvLookupFavoriteTable* LookupFavorite = nullptr;
    TOrvFamilyLevelTable* FamilyLevel = nullptr;
    TOrvFamilySideTable* FamilySide = nullptr;
    TOrvTaskTypeTable* TaskType = nullptr;
    TOrvTaskReasonTable* TaskReason = nullptr;
    TOrvHistoryResultTable* HistoryResult = nullptr;
    TOrvHistoryTypeTable* HistoryType = nullptr;
    TOrvZelPhaseTable* ZelPhase = nullptr;
    TOrvLikelyToGiveTable* LikelyToGive = nullptr;
    TOrvCountryTable* Country = nullptr;
    TOrvAppealTable* Appeal = nullptr;
    TOrvLoginProfileTable* LoginProfile = nullptr;
    TOrvOrgTable* Organization = nullptr;
    TOrvDonorAccountTable* DonorAccount = nullptr;
    TOrvLoginProfileDesignationTable* LoginProfileDesignation = nullptr;
    TOrvDesignationTable* Designation = nullptr;
    TOrvRegionTable* Region = nullptr;
    TOrvRegionLocationTable* RegionLocation = nullptr;
    TOrvStringContainer* UserStatus = nullptr;
    TOrvStringContainer* Church = nullptr;
    // The user's query database, linked to ZelConnection.
    TOrvAccessLink* SqlExporter = nullptr;

private:
    // Points the detail tables at the shown contact when it changed.
    void FollowShownContact();
    void RunVersionRepairs();
    void ClearFaultyTaskStartDates();

    std::unique_ptr<TOrvRegistryQV> FRegistry;
    // The contact whose gifts and pictures the detail tables hold; 0: none.
    Integer FShownContactID = 0;
    bool FRepairing = false;
};

extern TZelData* ZelData;

// The start date the task editors of versions before 1.6.57 saved in place
// of an empty one: 18 April 2000.
TDateTime FaultyTaskStartDate();

// Makes every text column of the partner database a memo column that holds
// "" instead of Null, on a second connection to the file, between two
// compactions; the database is closed meanwhile and open again afterwards,
// also when a step fails (the error then passes on). A nested call does
// nothing.
void TryConvertingMemoFieldsAgain(TOrvZelConnection* Database);
