// The main program's rules around its web downloads and its start: filling
// the post templates of the organisation's web site, judging the site's
// answers, checking the program's version against the organisation's
// settings, posting the usage log, formatting money, percentages and the
// current week, and handing a data file to an OrvZel that is already running.
//
// Values filled into post templates are URL-encoded, so a password holding
// "&" or "=" reaches the server whole.
#pragma once

#include "Currency.h"
#include "OrvClasses.h"
#include "OrvQVWebSite.h"
#include "SysTypes.h"

#include <memory>

class TOrvFetchUrl;
class TMessageListener;

// The organisation's settings text ("[SECTION]" and "Key=Value" lines;
// sections and keys compare without regard to case; the first key of a name
// counts; lines beginning with ";" are comments).
class TOrvIniText {
public:
    explicit TOrvIniText(TOrvStrings* Lines);
    WideString ReadString(const WideString& Section, const WideString& Key, const WideString& Default) const;

private:
    std::vector<std::pair<WideString, WideString>> FValues; // "SECTION\x1fKEY" in upper case, value
};

// The template with "$ACCOUNT$", "$PASSWORD$", "$DATEFROM$" and "$DATETO$"
// replaced by the URL-encoded values; dates in the US style, 0 as "".
WideString MakeWebPostStr(const WideString& Template, const WideString& Account, const WideString& Password,
                          TDateTime DateFrom, TDateTime DateTo);

bool IsOrvErrorString(const WideString& Line);
WideString ExtractErrorString(TOrvStrings* Lines);
// Raises EOrvGeneralError for an empty or an error answer; an HTML page
// instead of data goes to ShowErrorForDownload.
void CheckCSVDownloadForError(TOrvStrings* Lines);
void CheckIniDownloadForError(TOrvStrings* Lines, const WideString& Section, const WideString& Key);
WideString ReadOrgWebLogoJPEG(const TOrvIniText& Ini);

// Compares the program's release version with "MinimumVersion" and
// "RecommendedVersion" of section "APPLICATION": older than the minimum
// offers the upgrade and then ends the caller's action silently; older than
// the recommended version only offers it.
void CheckVersionsFromOrvQueryIni(const TOrvIniText* Ini);
// The text and "Would you like to upgrade now?" with Yes, No and Cancel:
// Yes upgrades, Cancel is the silent abort, No returns.
void AskUpgrade(const WideString& Text);

// The start of the main program's routines: the components' download folder,
// the main program's internet-disabled message.
void InitOrvZelUtils();

// Posts the usage log on Fetch (quiet, nothing read back); every failure is
// swallowed.
void LogOrvWebAction(TOrvFetchUrl* Fetch, const WideString& OrgCode, const WideString& UserAccount,
                     const WideString& ActionType);

// ---- names, numbers and dates ----------------------------------------------------------

// True when any character is not a digit 0-9 ("" has none).
bool HasNonDigits(const WideString& Text);

// The user locale's currency layout with no decimal digits ("$1,235").
WideString ZelCurrToStr(Currency Amount);
// The user locale's currency layout without the currency symbol ("1,234.50").
WideString OrvZelCurrToStr(Currency Amount);
// Part as a whole percentage of Whole, halves to even, with "%"; a Whole of
// 0 gives "0/0%".
WideString MakePercentStr(double Part, double Whole);

// The week that holds today (or, with Previous, the week before): Start is
// the latest day not after today that falls on FirstDayOfWeek (1 Sunday to
// 7 Saturday), Stop the day after the week, so Stop is not in it. Another
// FirstDayOfWeek raises EOrvInternalError "FirstDayOfWeek out of bounds: " and
// the number.
void GetWeekRange(TDateTime& Start, TDateTime& Stop, bool Previous, int FirstDayOfWeek);

// ---- hand-off of a data file ------------------------------------------------------------

inline constexpr std::int64_t SyncDataHandlerAnswer = 9900001;
inline constexpr WideStringView SyncDataHandlerMessage = u"OrvZel.FindSyncDataHandlerWnd";

// True when another running OrvZel of this user took the file.
bool TellOtherOrvZelAppToSyncFile(const WideString& FileName);

// The receiving side in a running OrvZel: answers the hand-off message and
// calls OnFile on the user-interface thread with each name it receives.
class TOrvZelSyncFileReceiver {
public:
    explicit TOrvZelSyncFileReceiver(std::function<void(const WideString& FileName)> OnFile);
    ~TOrvZelSyncFileReceiver();
    bool Listening() const;

private:
    std::unique_ptr<TMessageListener> FListener;
};
