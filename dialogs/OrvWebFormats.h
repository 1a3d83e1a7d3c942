// What the organisation's web site serves and accepts, without any window:
// the organisation list, the query-settings file (with its redirects), the
// requests filled from the settings' templates, the balance answer, and the
// file that keeps the last answer of a download for a retry.
//
// The download wizards call these; every fetch goes through FetchUrl, so the
// caller's form owns the progress window and a failed fetch is the silent
// abort.
//
// Invariants:
//  - A settings chain is followed for at most MaxQueryIniRedirects hops and
//    never through a file it already fetched; the settings in use are those
//    of the last file.
//  - Credentials go with a request only when the settings ask for them
//    ("QueryAuthentication"), and only to the request's own host.
//  - A saved download is private to its owner (mode 0600).
#pragma once

#include "OrvClasses.h"
#include "OrvZelUtils.h"

#include <memory>
#include <vector>

class TCustomForm;

// The file of the organisation list at the product's download site.
inline constexpr char16_t OrgListFileName[] = u"OrvZel_Organizations.csv";
// The action types: the settings' sections of the two downloads and of the
// other requests.
inline constexpr char16_t DonationsAction[] = u"DONATIONS";
inline constexpr char16_t AddressesAction[] = u"ADDRESSES";
inline constexpr char16_t AddressesByPersonIDsSection[] = u"ADDRESSES_BY_PERSONIDS";
inline constexpr char16_t AccountBalanceSection[] = u"ACCOUNT_BALANCE";
// The names of the saved downloads, after the login profile's number and "-".
inline constexpr char16_t GiftDownloadFileName[] = u"OrvZel_Gifts_Download.txt";
inline constexpr char16_t AddressDownloadFileName[] = u"OrvZel_Addr_Download.txt";

inline constexpr int MaxQueryIniRedirects = 5;

// One row of the organisation list.
struct TOrvOrgListEntry {
    WideString Name;
    WideString QueryIni;
};

// The rows of an organisation-list answer, after the error check.
std::vector<TOrvOrgListEntry> ReadOrganizationList(TOrvStrings* Lines);
// Fetches SiteUrl + "/" + OrgListFileName under "Downloading Organization List".
std::vector<TOrvOrgListEntry> DownloadOrganizationList(const WideString& SiteUrl, TCustomForm* OwnerForm);

// A loaded query-settings file.
struct TOrvQuerySettings {
    // The URL of the file whose settings are used (the last of a chain).
    WideString Url;
    std::unique_ptr<TOrvStringList> Lines;
    std::unique_ptr<TOrvIniText> Ini;

    WideString Value(const WideString& Section, const WideString& Key, const WideString& Default = {}) const;
    // "QueryAuthentication" of ORGANIZATION, non-zero.
    bool QueryAuthentication() const;
    // "MinPidLength" of ORGANIZATION, 0 when absent or no number.
    int MinPidLength() const;
};

// The settings read from the fetched bytes: a byte-order mark names the
// character set, else the text is in the system's code page. A signed
// container is opened by the signing program, which may ask the user about
// the organisation's signer.
std::unique_ptr<TOrvQuerySettings> ReadQuerySettings(const WideString& Url, TStream* Stream,
                                                     const WideString& OrganizationName = {});
// Fetches the file at Url under "Downloading instructions..." and follows
// its "RedirectQueryIni" while that names another file. A chain longer than
// MaxQueryIniRedirects, or one that comes back to a file it fetched, stops
// with EOrvGeneralError.
std::unique_ptr<TOrvQuerySettings> DownloadQuerySettings(const WideString& Url, TCustomForm* OwnerForm,
                                                         const WideString& OrganizationName = {});
// The section of the action has a "Url", else the settings are an error
// answer (ShowErrorForDownload); "Name" and "Abbreviation" are both given,
// else EOrvInternalError "Internal Error: Not enough information returned in
// query ini.".
void CheckQuerySettings(const TOrvQuerySettings& Settings, const WideString& ActionType);

// A request filled from the settings: its address, body and credentials.
struct TOrvWebRequest {
    WideString Url;
    WideString Body;
    WideString UserName;
    WideString Password;
};
// "Url" and "Post" of Section, the post filled (MakeWebPostStr); the login
// and password as credentials only when the settings ask for them.
TOrvWebRequest MakeWebRequest(const TOrvQuerySettings& Settings, const WideString& Section, const WideString& Account,
                              const WideString& Password, TDateTime DateFrom, TDateTime DateTo);
// The answer, its whole text trimmed (blank lines and blanks at either end
// go); an empty list when nothing but blanks came.
void FetchWebAnswer(const TOrvWebRequest& Request, TOrvStrings* Lines, const WideString& Caption,
                    TCustomForm* OwnerForm);
void TrimAnswerLines(TOrvStrings* Lines);

// The first row of a balance answer.
struct TOrvBalanceAnswer {
    WideString Balance;
    std::unique_ptr<TOrvStringList> DesignationIDs;   // "EMPLID", comma text
    std::unique_ptr<TOrvStringList> DesignationNames; // "ACCT_NAME", one a line
};
TOrvBalanceAnswer ReadBalanceAnswer(TOrvStrings* Lines);

// The saved download of a login profile: in the database's folder, the
// profile's number without sign, "-" and the file name.
WideString LastDownloadFile(const WideString& DatabaseFileName, Integer LoginProfileID, const WideString& FileName);
// Written as a wide text file, private to its owner.
void SaveDownloadFile(const WideString& FileName, TOrvStrings* Lines);
void LoadDownloadFile(const WideString& FileName, TOrvStrings* Lines);
// The gift download keeps the request's two dates (month/day/year) as its
// first two lines.
void SaveGiftDownloadFile(const WideString& FileName, TDateTime DateFrom, TDateTime DateTo, TOrvStrings* Lines);
void LoadGiftDownloadFile(const WideString& FileName, TDateTime& DateFrom, TDateTime& DateTo, TOrvStrings* Lines);
