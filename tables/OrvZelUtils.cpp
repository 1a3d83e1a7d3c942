/*
 * Fills the web site's post templates, judges the answers that come back and acts on the
 * organisation's settings, beside small formatting helpers and the hand-off of a file between
 * running programs. An answer arrives as a list of lines; a data download is judged by its first
 * line, a settings download by whether a given key has a value. Settings are parsed once into
 * TOrvIniText, from which the logo and the version limits are read. Server errors and refused
 * upgrades leave as exceptions, so callers go on only when nothing was thrown, whereas the usage
 * log keeps its failures to itself.
 */
#include "OrvZelUtils.h"

#include "Clock.h"
#include "DateUtils.h"
#include "InterProcess.h"
#include "IntegerText.h"
#include "OrvDateCurrency.h"
#include "Inet.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVNeededComps.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "StdCtrls.h"
#include "UpgradeHelperMainForm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvZelUtils, SServerReturnedError, "Server returned error: ");
ORV_RESOURCESTRING(OrvZelUtils, SNothingReturned, "Download error: nothing returned.");
// This text and the next end in a space because the version number and a full stop are appended to
// them.
ORV_RESOURCESTRING(OrvZelUtils, SUpgradeRequired, "To continue it is required that you upgrade to version ");
ORV_RESOURCESTRING(OrvZelUtils, SUpgradeRecommended, "It is recommened that you upgrade to version ");
ORV_RESOURCESTRING(OrvZelUtils, SInternetDisabledByOption, "OrvZel's connection to Internet is currently disabled.\r\n" "You may change this under Tools | Options...");
} // namespace

namespace {

bool StartsWithText(const WideString& S, WideStringView Prefix)
{
    // The length is tested first, so a text shorter than the prefix is refused before the two
    // upper-case forms are compared.
    return S.size() >= Prefix.size() && Orv_WideUpperCase(S.substr(0, Prefix.size())) == Orv_WideUpperCase(WideString(Prefix));
}

WideString VersionText(TFullVersion Version, int Style)
{
    return FullVerToStr(Version, Style);
}

} // namespace

// ---- settings text -------------------------------------------------------------------

TOrvIniText::TOrvIniText(TOrvStrings* Lines)
{
    // Stays empty until the first header, so keys above it are stored under an empty section name.
    WideString Section;
    for (int I = 0; I < Lines->Count(); ++I) {
        const WideString Line = Trim(Lines->Strings(I));
        if (Line.empty() || Line[0] == u';')
            continue;
        if (Line[0] == u'[') {
            const auto Close = Line.find(u']');
            // For "[Main] x" the bracket is at 5 and the 4 characters "Main" are taken; what
            // follows it is ignored. Without a closing bracket the rest of the line is the name.
            Section = Orv_WideUpperCase(Trim(Line.substr(1, Close == WideString::npos ? WideString::npos : Close - 1)));
            continue;
        }
        const auto Equals = Line.find(u'=');
        if (Equals == WideString::npos)
            continue;
        // The line is split at its first "=", so "Key=a=b" has the value "a=b". The separator
        // keeps section "AB" with key "C" apart from section "A" with key "BC". A repeated key is
        // appended, and the search from the front finds the earlier one.
        FValues.emplace_back(Section + u'\x1f' + Orv_WideUpperCase(Trim(Line.substr(0, Equals))),
                             Trim(Line.substr(Equals + 1)));
    }
}

WideString TOrvIniText::ReadString(const WideString& Section, const WideString& Key, const WideString& Default) const
{
    const WideString Name = Orv_WideUpperCase(Section) + u'\x1f' + Orv_WideUpperCase(Key);
    for (const auto& [Stored, Value] : FValues)
        if (Stored == Name)
            return Value;
    // Reached only when the key is missing. A line "Key=" is found above and gives empty text, not
    // the default.
    return Default;
}

// ---- web posts and answers -----------------------------------------------------------

WideString MakeWebPostStr(const WideString& Template, const WideString& Account, const WideString& Password,
                          TDateTime DateFrom, TDateTime DateTo)
{
    const auto DateText = [](TDateTime Date) { return Date == 0 ? WideString() : DateToUSDateStr(Date); };
    // The values are encoded and the template is not, so its own "&" and "=" go on separating the
    // fields. Each replacement works on the result of the one before.
    WideString Result = WideStringReplace(Template, u"$ACCOUNT$", UrlEncodeFormValue(Account), rfReplaceAll);
    Result = WideStringReplace(Result, u"$PASSWORD$", UrlEncodeFormValue(Password), rfReplaceAll);
    Result = WideStringReplace(Result, u"$DATEFROM$", UrlEncodeFormValue(DateText(DateFrom)), rfReplaceAll);
    return WideStringReplace(Result, u"$DATETO$", UrlEncodeFormValue(DateText(DateTo)), rfReplaceAll);
}

namespace {
// An "ERROR: " answer; one without text arrives as "ERROR:" once the answer
// was trimmed, and is still an error, not data.
bool IsErrorColonAnswer(const WideString& Line)
{
    // "ERROR:" followed directly by text, with no space, matches neither test and is not taken for
    // an error.
    return StartsWithText(Line, u"ERROR: ") || Orv_WideUpperCase(Line) == u"ERROR:";
}
} // namespace

bool IsOrvErrorString(const WideString& Line)
{
    // The bare codes must match in exact case and fill the whole line; the "ERROR:" forms ignore
    // case.
    return Line == u"ACCOUNT_MISCONFIGURED" || Line == u"DATABASE_DOWN" || Line == u"BAD_PASSWORD" ||
           Line == u"ERROR" || IsErrorColonAnswer(Line);
}

WideString ExtractErrorString(TOrvStrings* Lines)
{
    WideString Message;
    if (Lines->Count() > 0 && IsErrorColonAnswer(Lines->Strings(0))) {
        const WideString Text = Lines->Text();
        // Cuts the 7 characters of "ERROR: ", so "ERROR: no such account" gives "no such account".
        // Further lines of the answer stay in the message.
        Message = Text.size() > 7 ? Trim(Text.substr(7)) : WideString();
    } else {
        // The first line is a code here and is dropped from the caller's list when an explanation
        // follows it. A lone code stays and becomes the message itself.
        if (Lines->Count() > 1)
            Lines->Delete(0);
        Message = Trim(Lines->Text());
    }
    // An answer of just "ERROR:" leaves nothing after the cut, so the message becomes "Server
    // returned error: ERROR:".
    if (Message.empty())
        Message = WideLoadResString(&SServerReturnedError) + Trim(Lines->Text());
    return Message;
}

void CheckCSVDownloadForError(TOrvStrings* Lines)
{
    // Removes an HTML line that trails the data. A single line is kept even if it is HTML, so that
    // the check for "<" below can judge it.
    if (Lines->Count() > 1 && StartsWithText(Lines->Strings(Lines->Count() - 1), u"<HTML><HEAD>"))
        Lines->Delete(Lines->Count() - 1);
    if (Lines->Count() == 0)
        throw EOrvGeneralError(WideLoadResString(&SNothingReturned));
    const WideString First = Lines->Strings(0);
    if (IsOrvErrorString(First))
        throw EOrvGeneralError(ExtractErrorString(Lines));
    if (!First.empty() && First[0] == u'<')
        ShowErrorForDownload(Lines);
}

void CheckIniDownloadForError(TOrvStrings* Lines, const WideString& Section, const WideString& Key)
{
    // The caller names a key that a good answer must hold. An HTML page or an error text lacks it,
    // and a key with an empty value counts as lacking too.
    if (TOrvIniText(Lines).ReadString(Section, Key, u"").empty())
        ShowErrorForDownload(Lines);
}

WideString ReadOrgWebLogoJPEG(const TOrvIniText& Ini)
{
    const WideString Logo = Ini.ReadString(u"ORGANIZATION", u"WebLogo-JPEG-470x120", u"");
    // The 476x100 logo is used when the other is missing or empty; with neither, the result is
    // empty.
    return Logo.empty() ? Ini.ReadString(u"ORGANIZATION", u"WebLogo-JPEG-476x100", u"") : Logo;
}

void CheckVersionsFromOrvQueryIni(const TOrvIniText* Ini)
{
    ForceAssigned(Ini, u"OrvQueryIni");
    const WideString Minimum = Ini->ReadString(u"APPLICATION", u"MinimumVersion", u"0.0.0");
    const WideString Recommended = Ini->ReadString(u"APPLICATION", u"RecommendedVersion", u"0.0.0");
    const TFullVersion Running = GetReleaseVer(GetExeFileName());
    if (Running < StrToFullVer(Minimum)) {
        AskUpgrade(WideLoadResString(&SUpgradeRequired) + Minimum + u".");
        // AskUpgrade returns after Yes and after No, so this is what keeps a program below the
        // minimum from going on. It also means that the recommended version is never asked about
        // in the same call.
        Abort();
    }
    if (Running < StrToFullVer(Recommended))
        AskUpgrade(WideLoadResString(&SUpgradeRecommended) + Recommended + u".");
}

void AskUpgrade(const WideString& Text)
{
    const int Answer = WideMessageDlg(Text + u"\r\n\r\nWould you like to upgrade now?", mtConfirmation, mbYesNoCancel, 0);
    if (Answer == mrCancel)
        Abort();
    if (Answer == mrYes)
        DoAutoUpgrade(OrvSetupProgramUrl(), u"SetupOrvZel.exe", u"Software\\Orv\\OrvZel");
}

void InitOrvZelUtils()
{
    UpdateDownloadPath(OrvDownloadFolderUrl());
    SetInternetDisabledMessage(WideLoadResString(&SInternetDisabledByOption));
}

void LogOrvWebAction(TOrvFetchUrl* Fetch, const WideString& OrgCode, const WideString& UserAccount,
                     const WideString& ActionType)
{
    // The block covers the version look-ups as well as the post, so a failure in any of them skips
    // the log entry.
    try {
        Fetch->StopRequest();
        // Quiet and DownloadOption are not put back afterwards; a caller that uses Fetch again has
        // to set them itself.
        Fetch->Quiet = true;
        Fetch->DownloadOption = doNone;
        const auto Value = [](const WideString& Text) { return UrlEncodeFormValue(Text); };
        const WideString Body =
            u"VTI-GROUP=0&UserAccount=" + Value(UserAccount) + u"&ActionType=" + Value(ActionType) +
            u"&OrgCode=" + Value(OrgCode) + u"&OrvVersion=" + Value(VersionText(GetFullVer(GetExeFileName()), 1)) +
            u"&Platform=" + Value(GetSysPlatformStr()) + u"&IE=" +
            Value(VersionText(InternetLibraryFullVersion(), 0)) + u"&MDAC=" + Value(VersionText(MdacVersion(), 0)) +
            u"&JET=" + Value(VersionText(JetOleDBVersion(), 0)) + u"&MSWORD=" + Value(OfficeAppVersion(oaWord)) +
            u"&MSEXCEL=" + Value(OfficeAppVersion(oaExcel)) + u"&MSOUTLOOK=" + Value(OfficeAppVersion(oaOutlook)) +
            u"&MSACCESS=" + Value(OfficeAppVersion(oaAccess)) + u"&Button=Submit";
        WideString Server = OrvWebServerUrl();
        // Trailing slashes are cut because the path appended below begins with one.
        while (!Server.empty() && Server.back() == u'/')
            Server.pop_back();
        Fetch->FetchHttpUrl(Server + u"/_vti_bin/shtml.dll/OrvWebLog.htm", u"", u"", Body);
    } catch (...) {
        // The usage log never troubles the user.
    }
}

// ---- names, numbers and dates ----------------------------------------------------------

bool HasNonDigits(const WideString& Text)
{
    // A sign, a space or a decimal point counts as a non-digit, so "-5" and "1.2" give true. A
    // caller that needs a number must test for empty text separately.
    return std::any_of(Text.begin(), Text.end(), [](WideChar C) { return C < u'0' || C > u'9'; });
}

namespace {

WideString CurrencyText(Currency Amount, const std::function<void(CURRENCYFMTW& Format)>& Adjust)
{
    CURRENCYFMTW Format;
    // The locale's layout is loaded first, so Adjust overrides one setting and the others stay as
    // the user has them.
    GetDefaultCurrencyFmt(Format);
    Adjust(Format);
    return OrvCurrToStr(Amount, &Format);
}

} // namespace

WideString ZelCurrToStr(Currency Amount)
{
    return CurrencyText(Amount, [](CURRENCYFMTW& Format) { Format.NumDigits = 0; });
}

WideString OrvZelCurrToStr(Currency Amount)
{
    // Where the locale puts a space between amount and symbol, that space
    // would be left at the edge.
    return Trim(CurrencyText(Amount, [](CURRENCYFMTW& Format) { Format.lpCurrencySymbol = u""; }));
}

WideString MakePercentStr(double Part, double Whole)
{
    if (Whole == 0)
        return u"0/0%";
    // Under the default rounding mode 1 of 8 is 12.5 and gives "12%", while 3 of 8 is 37.5 and
    // gives "38%".
    return IntToStr(static_cast<Int64>(std::nearbyint(Part * 100 / Whole))) + u"%";
}

void GetWeekRange(TDateTime& Start, TDateTime& Stop, bool Previous, int FirstDayOfWeek)
{
    if (FirstDayOfWeek < 1 || FirstDayOfWeek > 7)
        throw EOrvInternalError(u"FirstDayOfWeek out of bounds: " + IntToStr(FirstDayOfWeek));
    const TDateTime Today = Date();
    // With Sunday as 1, a Wednesday is 4. For weeks from Monday (4 - 2 + 7) % 7 goes back 2 days;
    // for weeks from Thursday (4 - 5 + 7) % 7 goes back 6. Without the + 7 the second would be -1
    // and Start would fall on tomorrow.
    Start = Today - (DayOfWeek(Today) - FirstDayOfWeek + 7) % 7;
    if (Previous)
        Start -= 7;
    Stop = Start + 7;
}

// ---- hand-off of a data file ------------------------------------------------------------

bool TellOtherOrvZelAppToSyncFile(const WideString& FileName)
{
    // The running program works in a folder of its own: it gets the full
    // name. The name travels as UTF-16 with its terminating zero.
    const WideString FullName = WideExpandFileName(FileName);
    // The extra unit is the terminating zero, already there from the fill: a name of 8 characters
    // makes 18 bytes.
    std::string Data((FullName.size() + 1) * 2, '\0');
    std::memcpy(Data.data(), FullName.data(), FullName.size() * 2);
    return SendToFirstAnswering(WideString(SyncDataHandlerMessage), SyncDataHandlerAnswer, SyncDataHandlerAnswer,
                                Data);
}

TOrvZelSyncFileReceiver::TOrvZelSyncFileReceiver(std::function<void(const WideString& FileName)> OnFile)
    : FListener(std::make_unique<TMessageListener>(
          WideString(SyncDataHandlerMessage), SyncDataHandlerAnswer,
          [OnFile = std::move(OnFile)](std::uint64_t DataId, const std::string& Data) {
              // Data under another number is dropped, as is a length that cannot be whole UTF-16
              // units.
              if (DataId != static_cast<std::uint64_t>(SyncDataHandlerAnswer) || Data.size() < 2 || Data.size() % 2 != 0)
                  return;
              WideString Name(Data.size() / 2, u'\0');
              std::memcpy(Name.data(), Data.data(), Data.size());
              // Cuts at the first zero: 18 bytes become 9 units and then a name of 8. Data without
              // a zero is also handled, because c_str() ends in one.
              Name.resize(std::char_traits<char16_t>::length(Name.c_str()));
              if (!Name.empty() && OnFile)
                  OnFile(Name);
          }))
{
}

// Defined here because the header only declares TMessageListener, and unique_ptr needs the
// complete type to delete it.
TOrvZelSyncFileReceiver::~TOrvZelSyncFileReceiver() = default;

bool TOrvZelSyncFileReceiver::Listening() const
{
    return FListener->Listening();
}
