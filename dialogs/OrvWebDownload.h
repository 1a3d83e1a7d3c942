// The steps of a download from the organisation's web site, without a
// window: the chosen organisation's settings, the login and its profile, the
// balance, the request, the saved answer for a retry, and the processing and
// synchronisation of the gift and of the address download.
//
// The download windows keep the controls; every step that talks to the site
// takes the window that owns the progress display.
//
// Invariants:
//  - A login and its password are stored as a login profile only after the
//    site accepted them once (a balance or download answer that passed the
//    error check); a wrong password leaves no profile.
//  - The answer is saved before it is processed, so a failed processing can
//    be retried without the site; a new answer replaces the saved one.
//  - GiftLastSyncDate (AddressLastSyncDate) moves only when everything of the
//    answer was synchronised, and never backwards.
#pragma once

#include "Currency.h"
#include "OrvDataFileImport.h"
#include "OrvWebAddressMatch.h"
#include "OrvWebFormats.h"
#include "OrvWebGiftMatch.h"
#include "Streams.h"

#include <functional>
#include <memory>

class TCustomForm;
class TOrvZelDatabase;

// The first day the gift download offers: 14 days before the last
// synchronised day, reaching back to 1 December of the previous year early
// in a year (and of the year before that while the last synchronisation lies
// early in the year); the first of the month 25 years ago without one. Never
// before Earliest (0: no limit).
TOrvDate GiftDownloadFromDate(TOrvDate Today, TOrvDate LastSync, TOrvDate Earliest);
// 14 days before the last synchronised day; the first of the month 10 years
// ago without one.
TOrvDate AddressDownloadFromDate(TOrvDate Today, TOrvDate LastSync);

// SyncGiftData as one transaction: the batch is written whole or not at all
// (and without a commit per gift); after a failure the gift table reads again
// and Match holds every item again, none of them being written.
void SyncGiftsInOneTransaction(TOrvZelDatabase* Database, const TOrgGiftArray& Gifts, TGiftMatchResult& Match,
                               TWebMatchFeedback& Feedback);

class TWebDownloadSession {
public:
    TWebDownloadSession(TOrvZelDatabase* Database, WideString ActionType, WideString DownloadFileName);

    // The organisation chosen by its settings name and address; drops the
    // loaded settings.
    void SetOrganization(const WideString& QueryIniName, const WideString& QueryIniUrl);
    void SetLogin(const WideString& Login, const WideString& Password);
    const WideString& QueryIniName() const { return FQueryIniName; }
    const WideString& QueryIniUrl() const { return FQueryIniUrl; }
    const WideString& Login() const { return FLogin; }
    const WideString& Password() const { return FPassword; }

    // Loads the settings unless loaded, following their redirects and
    // opening a signed file through the signing program; the action's
    // section and the organisation's names must be there.
    const TOrvQuerySettings& LoadSettings(TCustomForm* Owner);
    const TOrvQuerySettings* Settings() const { return FSettings.get(); }
    // Settings fetched elsewhere (in the background): checked as loaded ones.
    void SetSettings(std::unique_ptr<TOrvQuerySettings> Settings);
    void DropSettings() { FSettings.reset(); }

    // The login has a profile of this organisation (the profile table stands
    // on it).
    bool FindLoginProfile();
    // Asks the site for the balance; an accepted answer stores the login
    // profile and links the designations it names. Returns the balance.
    WideString FetchBalance(TCustomForm* Owner);
    // The balance request of the loaded settings (no address without one).
    TOrvWebRequest BalanceRequest() const;
    // A balance answer fetched elsewhere, as FetchBalance takes it.
    WideString AcceptBalanceAnswer(TOrvStrings* Lines);
    // Stores the login profile of the loaded settings (after the site
    // accepted the login).
    void SaveLoginProfile();
    // Makes sure the login has a profile (asking the site when it has none)
    // and remembers it; EOrvInternalError "Internal Error: Login is not
    // verified." when the site refused it.
    void VerifyLogin(TCustomForm* Owner);
    Integer LoginProfileID() const { return FLoginProfileID; }
    Integer OrganizationID() const { return FOrganizationID; }
    // The logo shown: the stored one while the organisation keeps the
    // settings' logo address, else fetched from there (nothing while
    // internet use is off). Empty Logo without one.
    void UpdateLogo(TCustomForm* Owner);
    const WideString& LogoUrl() const { return FLogoUrl; }
    TMemoryStream* Logo() { return &FLogo; }
    // Forgets the stored logo of the login's organisation and the shown one,
    // and drops the settings, so that loading them fetches the logo again.
    void ForgetLogo();

    // The description of the login's organisation.
    WideString OrganizationDescription() const;

    // Sends the request of the action for the dates (0: none); false when
    // nothing but blanks came back. A previous saved answer goes as soon as
    // an answer arrives; a non-empty one is saved.
    bool Download(TDateTime DateFrom, TDateTime DateTo, TCustomForm* Owner);
    // The saved answer back into RawLines (the gift download's dates too);
    // false when there is none.
    bool LoadLastDownload();
    bool CanRetry() const;
    WideString LastDownloadFile() const;
    void DeleteLastDownloadFile();
    // The site's error words raise here; an accepted answer stores the profile.
    void CheckAnswer();
    TOrvStringList& RawLines() { return FRawLines; }
    TDateTime DateFrom() const { return FDateFrom; }
    TDateTime DateTo() const { return FDateTo; }
    TOrvZelDatabase* Database() const { return FDatabase; }

private:
    TOrvZelDatabase* FDatabase;
    WideString FActionType;
    WideString FDownloadFileName;
    WideString FQueryIniName;
    WideString FQueryIniUrl;
    WideString FLogin;
    WideString FPassword;
    std::unique_ptr<TOrvQuerySettings> FSettings;
    Integer FLoginProfileID = 0;
    Integer FOrganizationID = 0;
    TOrvStringList FRawLines;
    WideString FLogoUrl;
    TMemoryStream FLogo;
    TDateTime FDateFrom = 0;
    TDateTime FDateTo = 0;
};

// The gift download's processing: the donors it needs, then the gifts.
class TGiftWebDownload {
public:
    explicit TGiftWebDownload(TWebDownloadSession& Session) : FSession(Session) {}

    // The answer as gifts, the donors they need (fetched from the site) and
    // their linking; PeopleToAdd lists the donors left without a contact.
    void Process(bool MatchContacts, const TSelectContactPrompt& SelectContact, TWebMatchFeedback& Feedback,
                 TCustomForm* Owner);
    // Adds the checked donors (an error there goes to ReportError and the
    // matching goes on), then matches the gifts into Match.
    void AddContactsAndMatchGifts(TWebMatchFeedback& Feedback, const std::function<void()>& ReportError);
    // Writes the checked gifts; returns the result message.
    WideString Synchronise(const TGiftRecalculation& Recalculation, TWebMatchFeedback& Feedback);

    TOrgGiftArray Gifts;
    TOrgAddressArray Addresses;
    TWebReviewList PeopleToAdd;
    TGiftMatchResult Match;

private:
    TWebDownloadSession& FSession;
};

// The address download's processing.
class TAddressWebDownload {
public:
    explicit TAddressWebDownload(TWebDownloadSession& Session) : FSession(Session) {}

    void Process(bool MatchContacts, const TSelectContactPrompt& SelectContact, TWebMatchFeedback& Feedback);
    // Writes the donors and the checked new contacts; returns the result
    // message.
    WideString Synchronise(TWebMatchFeedback& Feedback);
    // The contacts with an account of the organisation whose address or
    // phone differs from the organisation's, as a condition on Contact.
    WideString OutOfSyncCondition() const;

    TOrgAddressArray Addresses;
    TWebReviewList PeopleToAdd;

private:
    TWebDownloadSession& FSession;
};

// The title of the contact group of those contacts.
inline constexpr char16_t OutOfSyncGroupTitle[] = u"Address or Phone Out of Sync";
