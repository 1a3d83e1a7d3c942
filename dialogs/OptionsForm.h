// The "Options" dialog: the settings of the open database (its Property
// table) on four pages, the region editor, and the per-user switch that
// allows internet use.
//
// OK reads every field first: a text that is not a whole number keeps the
// dialog open with every edit as it was and that field focused, and stores
// nothing. Then the settings are stored in one transaction, all or none,
// and listeners hear of them once; the recalculations they call for, the
// internet switch (a registry value) and its effect follow.
#pragma once

#include "OrvVynForms.h"

#include <functional>

class TEditRegionFrame;
class TOrvButton;
class TOrvCheckBox;
class TOrvComboBox;
class TOrvEdit;
class TOrvLabel;
class TOrvPageControl;
class TOrvPanel;
class TOrvTabSheet;
class TOrvUpDown;
class TOrvZelConnection;
class TZelData;

class TOptionsForm : public TOrvVynForm {
public:
    explicit TOptionsForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Loads every control from the database of Data and from the registry;
    // the General page is active.
    void Prepare(TZelData* Data);

    void OKButtonClick(TObject* Sender);
    void GiftAutomationCheckClick(TObject* Sender);
    void EditCountryInfoButtonClick(TObject* Sender);
    void UpdateCountryInfoButtonClick(TObject* Sender);

    TOrvPageControl* Pages = nullptr;
    TOrvTabSheet* GeneralSheet = nullptr;
    TOrvLabel* MonthlyGoalLabel = nullptr;
    TOrvEdit* MonthlyGoalEdit = nullptr;
    TOrvLabel* WeekStartLabel = nullptr;
    TOrvComboBox* WeekStartBox = nullptr;
    TOrvLabel* OrgNameLabel = nullptr;
    TOrvComboBox* OrgNameBox = nullptr;
    TOrvLabel* OrgAbbrevLabel = nullptr;
    TOrvComboBox* OrgAbbrevBox = nullptr;
    TOrvCheckBox* AllowInternetCheck = nullptr;
    TOrvCheckBox* OrvZelProCheck = nullptr;
    TOrvCheckBox* AppealsCountCheck = nullptr;
    TOrvTabSheet* GiftAutomationSheet = nullptr;
    TOrvCheckBox* GiftAutomationCheck = nullptr;
    TOrvPanel* AutomationPanel = nullptr;
    TOrvCheckBox* ThankRecontinueCheck = nullptr;
    TOrvEdit* ThankRecontinueMonthsEdit = nullptr;
    TOrvUpDown* ThankRecontinueMonthsUpDown = nullptr;
    TOrvLabel* ThankRecontinueMonthsLabel = nullptr;
    TOrvCheckBox* ThankExtraGiftCheck = nullptr;
    TOrvCheckBox* ThankLongTermPledgeCheck = nullptr;
    TOrvComboBox* ThankLongTermPledgeBox = nullptr;
    TOrvLabel* ThankLongTermPledgeLabel = nullptr;
    TOrvCheckBox* ThankSpecialGiftCheck = nullptr;
    TOrvCheckBox* ThankFirstGiftCheck = nullptr;
    TOrvCheckBox* FirstGiftCheckReceivedCheck = nullptr;
    TOrvTabSheet* RegionsSheet = nullptr;
    TEditRegionFrame* RegionFrame = nullptr;
    TOrvLabel* ZipPortionLabel = nullptr;
    TOrvEdit* ZipPortionEdit = nullptr;
    TOrvUpDown* ZipPortionUpDown = nullptr;
    TOrvTabSheet* InternationalSheet = nullptr;
    TOrvLabel* DefaultCountryLabel = nullptr;
    TOrvComboBox* DefaultCountryBox = nullptr;
    TOrvLabel* MailingFromCountryLabel = nullptr;
    TOrvComboBox* MailingFromCountryBox = nullptr;
    TOrvButton* EditCountryInfoButton = nullptr;
    TOrvButton* UpdateCountryInfoButton = nullptr;
    TOrvButton* OKButton = nullptr;
    TOrvButton* CancelButton = nullptr;

private:
    struct TValues;
    // Reads every field; false, with the field shown and focused and the
    // error shown, when a number field does not hold a whole number.
    bool ReadValues(TValues& Values);
    bool ReadWholeNumber(TOrvEdit* Edit, int Min, int Max, Integer& Value);
    void StoreValues(const TValues& Values);
    void FillCountryBoxes();
    // Runs Change on the country table, then lists the countries anew.
    void ChangeCountries(const std::function<void(TOrvZelConnection* Connection)>& Change);

    TZelData* FData = nullptr;
};

// The options of the open database of the data module, modally.
void ShowOptionsForm();
