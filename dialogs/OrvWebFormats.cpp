/*
 * Turns what the organisation's site serves into lists, settings and answers, and fills the
 * requests sent to it. Settings come first: DownloadQuerySettings follows the redirects,
 * CheckQuerySettings rejects unusable ones, MakeWebRequest fills a section's templates, and
 * FetchWebAnswer sends the result and trims what comes back. The answer is then parsed, or kept on
 * disk for a retry. The functions share no state beyond their arguments, and the CSV readers look
 * for an error answer before they parse.
 */
#include "OrvWebFormats.h"

#include "IntegerText.h"
#include "OrvCSV.h"
#include "OrvDB.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVUtils.h"
#include "OrvQueryIniSignature.h"
#include "OrvSysUtils.h"
#include "Streams.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
ORV_RESOURCESTRING(OrvWebFormats, SDownloadingOrgList, "Downloading Organization List");
ORV_RESOURCESTRING(OrvWebFormats, SDownloadingInstructions, "Downloading instructions...");
ORV_RESOURCESTRING(OrvWebFormats, STooManyRedirections,
                   "Too many redirections while loading the organization's settings.  You may try again later.");
ORV_RESOURCESTRING(OrvWebFormats, SNotEnoughInQueryIni, "Internal Error: Not enough information returned in query ini.");

WideString Lower(const WideString& Text)
{
    return Orv_WideLowerCase(Text);
}

// Every later read of the file sees it whole or not at all, and only its
// owner may read it: the answer holds the donors' names and addresses.
void CreatePrivateFile(const WideString& FileName)
{
    const std::string path = Utf16ToUtf8(FileName);
    // The mode given to open applies only to a file it creates; fchmod narrows one that was
    // already there. O_TRUNC drops an earlier download's contents.
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (handle < 0)
        RaiseLastOSError(errno);
    ::fchmod(handle, 0600);
    ::close(handle);
}

} // namespace

// ---- organisation list -------------------------------------------------------------------

std::vector<TOrvOrgListEntry> ReadOrganizationList(TOrvStrings* Lines)
{
    CheckCSVDownloadForError(Lines);
    TOrvCSVTable table(nullptr);
    table.LoadFromStrings(Lines);
    TField* name = table.FieldByName(u"Name");
    TField* queryIni = table.FieldByName(u"QueryIni");
    std::vector<TOrvOrgListEntry> entries;
    for (table.First(); !table.Eof(); table.Next())
        entries.push_back({GetAsWideString(name), GetAsWideString(queryIni)});
    return entries;
}

std::vector<TOrvOrgListEntry> DownloadOrganizationList(const WideString& SiteUrl, TCustomForm* OwnerForm)
{
    WideString site = SiteUrl;
    // Leaves exactly one slash before the file name: an address ending in "/data//" is cut to
    // "/data" and becomes "/data/OrvZel_Organizations.csv".
    while (!site.empty() && site.back() == u'/')
        site.pop_back();
    TOrvStringList lines;
    FetchUrl(&lines, site + u"/" + OrgListFileName, u"", u"", u"", WideLoadResString(&SDownloadingOrgList), OwnerForm,
             nullptr, 0);
    return ReadOrganizationList(&lines);
}

// ---- query settings ----------------------------------------------------------------------

WideString TOrvQuerySettings::Value(const WideString& Section, const WideString& Key, const WideString& Default) const
{
    return Ini->ReadString(Section, Key, Default);
}

bool TOrvQuerySettings::QueryAuthentication() const
{
    // Absent or non-numeric text counts as no; "1" is yes, and so is "-1".
    return StrToIntDef(Value(u"ORGANIZATION", u"QueryAuthentication", u"0"), 0) != 0;
}

int TOrvQuerySettings::MinPidLength() const
{
    return StrToIntDef(Value(u"ORGANIZATION", u"MinPidLength", u"0"), 0);
}

std::unique_ptr<TOrvQuerySettings> ReadQuerySettings(const WideString& Url, TStream* Stream,
                                                     const WideString& OrganizationName)
{
    auto settings = std::make_unique<TOrvQuerySettings>();
    settings->Url = Url;
    settings->Lines = std::make_unique<TOrvStringList>();
    TestQueryIniSignature(Url, OrganizationName, Stream, settings->Lines.get());
    // Must come after the signature test, which fills Lines. In the struct Ini is declared after
    // Lines and so is destroyed before it.
    settings->Ini = std::make_unique<TOrvIniText>(settings->Lines.get());
    return settings;
}

std::unique_ptr<TOrvQuerySettings> DownloadQuerySettings(const WideString& Url, TCustomForm* OwnerForm,
                                                         const WideString& OrganizationName)
{
    // Addresses in lower case, the current one included. Five hops mean six files: the sixth makes
    // the size 6, and if it names yet another file, 6 > MaxQueryIniRedirects ends the chain.
    std::vector<WideString> fetched;
    WideString next = Url;
    for (;;) {
        fetched.push_back(Lower(next));
        TMemoryStream stream;
        FetchUrl(nullptr, next, u"", u"", u"", WideLoadResString(&SDownloadingInstructions), OwnerForm, &stream, 0);
        auto settings = ReadQuerySettings(next, &stream, OrganizationName);
        const WideString redirect = settings->Value(u"ORGANIZATION", u"RedirectQueryIni");
        if (redirect.empty() || Lower(redirect) == Lower(next))
            return settings;
        // A chain that returns to a file already read would never end.
        if (fetched.size() > MaxQueryIniRedirects ||
            std::find(fetched.begin(), fetched.end(), Lower(redirect)) != fetched.end())
            throw EOrvGeneralError(WideLoadResString(&STooManyRedirections));
        // Taken as it stands and not resolved against the current address, so the settings must
        // give a full one.
        next = redirect;
    }
}

void CheckQuerySettings(const TOrvQuerySettings& Settings, const WideString& ActionType)
{
    // Goes first so that an error answer sent in place of settings is reported as such, and not as
    // missing names.
    CheckIniDownloadForError(Settings.Lines.get(), ActionType, u"Url");
    if (Settings.Value(u"ORGANIZATION", u"Name").empty() || Settings.Value(u"ORGANIZATION", u"Abbreviation").empty())
        throw EOrvInternalError(WideLoadResString(&SNotEnoughInQueryIni));
}

// ---- requests and answers ----------------------------------------------------------------

TOrvWebRequest MakeWebRequest(const TOrvQuerySettings& Settings, const WideString& Section, const WideString& Account,
                              const WideString& Password, TDateTime DateFrom, TDateTime DateTo)
{
    TOrvWebRequest request;
    // A missing section gives an empty address and no error here; CheckQuerySettings catches that,
    // but only for the section it is given.
    request.Url = Settings.Value(Section, u"Url");
    // The password is offered to the template in either case: QueryAuthentication governs only the
    // separate credentials below, not what the body holds.
    request.Body = MakeWebPostStr(Settings.Value(Section, u"Post"), Account, Password, DateFrom, DateTo);
    if (Settings.QueryAuthentication()) {
        request.UserName = Account;
        request.Password = Password;
    }
    return request;
}

void TrimAnswerLines(TOrvStrings* Lines)
{
    // Works on a copy, since the list is cleared before it is refilled. Blank text leaves Count at
    // 0; a line "1001,50" with blank lines around it becomes that single line.
    const WideString text = Trim(Lines->Text());
    Lines->Clear();
    if (!text.empty())
        Lines->SetText(text);
}

void FetchWebAnswer(const TOrvWebRequest& Request, TOrvStrings* Lines, const WideString& Caption,
                    TCustomForm* OwnerForm)
{
    FetchUrl(Lines, Request.Url, Request.UserName, Request.Password, Request.Body, Caption, OwnerForm, nullptr, 0);
    TrimAnswerLines(Lines);
}

TOrvBalanceAnswer ReadBalanceAnswer(TOrvStrings* Lines)
{
    CheckCSVDownloadForError(Lines);
    TOrvCSVTable table(nullptr);
    table.LoadFromStrings(Lines);
    table.First();
    TOrvBalanceAnswer answer;
    answer.DesignationIDs = std::make_unique<TOrvStringList>();
    answer.DesignationNames = std::make_unique<TOrvStringList>();
    answer.Balance = GetAsWideString(table.FieldByName(u"BALANCE"));
    // The two cells are split differently: comma text "0042,43" gives two numbers, while the names
    // are parted by line breaks within one cell.
    answer.DesignationIDs->SetCommaText(GetAsWideString(table.FieldByName(u"EMPLID")));
    answer.DesignationNames->SetText(GetAsWideString(table.FieldByName(u"ACCT_NAME")));
    return answer;
}

// ---- saved download ----------------------------------------------------------------------

WideString LastDownloadFile(const WideString& DatabaseFileName, Integer LoginProfileID, const WideString& FileName)
{
    // Widening before abs keeps the lowest 32-bit number from overflowing. Profile -7 gives "7-"
    // and the file name; the extracted path keeps its closing separator, so none is added.
    return WideExtractFilePath(DatabaseFileName) + IntToStr(std::abs(static_cast<long long>(LoginProfileID))) + u"-" +
           FileName;
}

void SaveDownloadFile(const WideString& FileName, TOrvStrings* Lines)
{
    // Comes first so that the file already has its narrow mode when the contents are written.
    CreatePrivateFile(FileName);
    Lines->SaveToFile(FileName);
}

void LoadDownloadFile(const WideString& FileName, TOrvStrings* Lines)
{
    Lines->LoadFromFile(FileName);
}

void SaveGiftDownloadFile(const WideString& FileName, TDateTime DateFrom, TDateTime DateTo, TOrvStrings* Lines)
{
    // A separate list, so the caller's answer stays as it is. A range of 15 January to 29 February
    // 2024 is written as "1/15/2024" and "2/29/2024" above the answer.
    TOrvStringList withDates;
    withDates.Add(DateToUSDateStr(DateFrom));
    withDates.Add(DateToUSDateStr(DateTo));
    for (int i = 0; i < Lines->Count(); ++i)
        withDates.Add(Lines->Strings(i));
    SaveDownloadFile(FileName, &withDates);
}

void LoadGiftDownloadFile(const WideString& FileName, TDateTime& DateFrom, TDateTime& DateTo, TOrvStrings* Lines)
{
    LoadDownloadFile(FileName, Lines);
    // Exactly two lines pass: that is a saved range with an empty answer. When this throws, Lines
    // already holds the file's text.
    if (Lines->Count() < 2)
        throw EOrvGeneralError(u"The saved download \"" + FileName + u"\" is incomplete.");
    DateFrom = USDateStrToDate(Lines->Strings(0));
    DateTo = USDateStrToDate(Lines->Strings(1));
    // Index 0 both times, because the second date moves up when the first goes. The dates must be
    // read before this.
    Lines->Delete(0);
    Lines->Delete(0);
}
