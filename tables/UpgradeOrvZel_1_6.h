// The step to 1.6, which moved the organisation side of the data out of the
// contact row into tables of their own and re-keyed gifts to donor accounts;
// the repair of the relations the first 1.6 release made; and the
// recalculation of every contact's derived data.
#pragma once

#include "Components.h"
#include "SysTypes.h"

class TAdoxCatalog;
class TOrvContactTable;
class TOrvCoreGiftTable;
class TOrvDonorAccountTable;
class TOrvFlashForm;
class TOrvZelConnection;

void UpgradeDb_1_5_To_1_6(TOrvZelConnection* Connection, TAdoxCatalog& Catalog, Integer StartVersion,
                          TOrvFlashForm* Flash);

// Empty texts for Nulls, then the column becomes a standard memo (required,
// default "").
void ConvertStandardMemo(TOrvZelConnection* Connection, const WideString& Table, const WideString& Column);

// The web password as 1.5 stored it, every character moved by a fixed amount.
WideString DecryptText_1_5(const WideString& Text);
WideString EncryptText_1_5(const WideString& Text);

// Backs the file up beside itself, then drops and re-creates the nine
// relations of the 1.6 tables with their rules, each table's in one change
// of that table: a failure leaves no relation missing.
void FixForeignKeysBlunder_1_6_1(TOrvZelConnection* Connection);

// Recomputes what the contact row derives from elsewhere (names and address
// blocks, the giving summary, the history dates, the account numbers and
// out-of-sync flags) and leaves every contact's LastEdit as it was.
class TContactUpdater : public TComponent {
public:
    explicit TContactUpdater(TComponent* AOwner);
    ~TContactUpdater() override;
    void Prep(TOrvZelConnection* Connection);
    void UpdateContactMailingData();
    void UpdateContactGiftData();
    void UpdateContactHistoryData();
    void UpdateContactAccountData();

private:
    TOrvContactTable* FContacts = nullptr;
    TOrvCoreGiftTable* FGifts = nullptr;
    TOrvDonorAccountTable* FAccounts = nullptr;
    TDateTime FLastEdit = 0;
};
