/*
 * Plays an organization's web site for tests on top of the loopback server. Answer picks the reply
 * by the requested path: files from FFolder, with $SITE$ replaced by the server's own address, or
 * made-up lists, redirects, errors and slow downloads. An /auth/ prefix is checked and cut off
 * first, so it can stand before the other paths. Answer runs on the server's connection threads,
 * possibly several at once, which is why the added logins sit behind FLoginsLock.
 */
#include "OrgWebSite.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

namespace {

bool StartsWith(const std::string& Text, const std::string& Prefix)
{
    return Text.compare(0, Prefix.size(), Prefix) == 0;
}

// The search goes on behind the inserted text, so To may contain From. From must not be empty.
std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To)
{
    for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
        Text.replace(at, From.size(), To);
    return Text;
}

std::string UrlDecode(const std::string& Text)
{
    std::string decoded;
    // "a%20b+c" becomes "a b c". A percent sign without two characters after it is kept as it is.
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '+') {
            decoded += ' ';
        } else if (Text[i] == '%' && i + 2 < Text.size()) {
            decoded += static_cast<char>(std::stoi(Text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += Text[i];
        }
    }
    return decoded;
}

std::string Base64(const std::string& Bytes)
{
    // EVP_EncodeBlock also writes a closing zero byte, hence the 1. Four bytes take 4 * 2 + 1 = 9,
    // and the returned length 8 cuts the zero off.
    std::string encoded(4 * ((Bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       reinterpret_cast<const unsigned char*>(Bytes.data()),
                                       static_cast<int>(Bytes.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

TLoopbackResponse Redirect(const std::string& Location)
{
    TLoopbackResponse response;
    response.Status = 302;
    response.Reason = "Found";
    response.Headers.emplace_back("Location", Location);
    return response;
}

TLoopbackResponse Text(std::string Body)
{
    TLoopbackResponse response;
    response.Headers.emplace_back("Content-Type", "text/plain");
    response.Body = std::move(Body);
    return response;
}

} // namespace

// The server accepts connections as soon as it is constructed, and Answer reads the other members,
// so those have to be declared before FServer.
TOrgWebSite::TOrgWebSite(std::string Folder, std::string Login, std::string Password)
    : FFolder(std::move(Folder)), FLogin(std::move(Login)), FPassword(std::move(Password)),
      FServer([this](const TLoopbackRequest& Request) { return Answer(Request); })
{
}

std::string TOrgWebSite::Url(const std::string& Path) const
{
    return FServer.Url(Path);
}

std::u16string TOrgWebSite::WideUrl(const std::string& Path) const
{
    const std::string url = Url(Path);
    return std::u16string(url.begin(), url.end());
}

std::string TOrgWebSite::Site() const
{
    return Url("");
}

// Compares the target as it was sent, so a request for /auth/x is not found under /x.
std::vector<TLoopbackRequest> TOrgWebSite::RequestsTo(const std::string& Prefix) const
{
    std::vector<TLoopbackRequest> found;
    for (const TLoopbackRequest& request : Requests())
        if (StartsWith(request.Target, Prefix))
            found.push_back(request);
    return found;
}

std::map<std::string, std::string> TOrgWebSite::FormFields(const std::string& Body)
{
    // Splits before decoding, so an encoded & or = stays part of its value: Password=a%26b gives
    // a&b. A pair without = is skipped, and of a repeated name the last value stays.
    std::map<std::string, std::string> fields;
    std::istringstream pairs(Body);
    for (std::string pair; std::getline(pairs, pair, '&');) {
        const auto equals = pair.find('=');
        if (equals != std::string::npos)
            fields[UrlDecode(pair.substr(0, equals))] = UrlDecode(pair.substr(equals + 1));
    }
    return fields;
}

TLoopbackResponse TOrgWebSite::ErrorPage(int Status, const std::string& Reason) const
{
    // FileAnswer turns to ErrorPage for a missing file, so the folder must hold error-page.html
    // itself.
    TLoopbackResponse response = FileAnswer("error-page.html");
    response.Status = Status;
    response.Reason = Reason;
    response.Headers = {{"Content-Type", "text/html"}};
    return response;
}

TLoopbackResponse TOrgWebSite::FileAnswer(const std::string& Name) const
{
    std::ifstream file(FFolder + "/" + Name, std::ios::binary);
    if (!file || Name.find("..") != std::string::npos)
        return ErrorPage(404, "Not Found");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return Text(ReplaceAll(bytes.str(), "$SITE$", Site()));
}

void TOrgWebSite::AddLogin(const std::string& Login, const std::string& Password)
{
    const std::lock_guard<std::mutex> lock(FLoginsLock);
    FLogins[Login] = Password;
}

bool TOrgWebSite::Accepts(const std::string& Login, const std::string& Password) const
{
    // AddLogin does not replace this pair: a second password added for the same login works beside
    // it.
    if (Login == FLogin && Password == FPassword)
        return true;
    const std::lock_guard<std::mutex> lock(FLoginsLock);
    const auto found = FLogins.find(Login);
    return found != FLogins.end() && found->second == Password;
}

TLoopbackResponse TOrgWebSite::Answer(const TLoopbackRequest& Request) const
{
    std::string path = Request.Target;
    if (StartsWith(path, "/auth/")) {
        bool authorised = Request.Header("Authorization") == "Basic " + Base64(FLogin + ":" + FPassword);
        {
            const std::lock_guard<std::mutex> lock(FLoginsLock);
            for (const auto& [login, password] : FLogins)
                authorised = authorised || Request.Header("Authorization") == "Basic " + Base64(login + ":" + password);
        }
        if (!authorised) {
            TLoopbackResponse challenge = ErrorPage(401, "Unauthorized");
            challenge.Headers.emplace_back("WWW-Authenticate", "Basic realm=\"Donor reports\"");
            return challenge;
        }
        // Cuts five characters and keeps the slash: /auth/post/a.txt goes on as /post/a.txt.
        path = path.substr(5);
    }
    if (StartsWith(path, "/post/")) {
        const auto fields = FormFields(Request.Body);
        const auto account = fields.find("Account");
        const auto password = fields.find("Password");
        // A wrong password is told in the text of a normal 200 answer, not by the status.
        if (account == fields.end() || password == fields.end() || !Accepts(account->second, password->second))
            return Text("BAD_PASSWORD\r\nThe user name or password is not correct.\r\n");
        return FileAnswer(path.substr(6));
    }
    if (path == "/persons") {
        std::string answer = "PEOPLE_ID,ACCT_NAME,PERSON_TYPE,LAST_NAME_ORG,TITLE,FIRST_NAME,MIDDLE_NAME,SUFFIX,"
                             "SP_TITLE,SP_FIRST_NAME,SP_MIDDLE_NAME,SP_LAST_NAME,SP_SUFFIX,ADDR1,ADDR2,ADDR3,ADDR4,"
                             "CITY,STATE,ZIP,COUNTRY,CNTRY_DESCR,PHONE,ADDR_CHANGED,PHONE_CHANGED\r\n";
        // Without a PersonIDs field the answer is the header line alone; "5,7" gives two rows. The
        // commas of a row must keep to the 25 columns above.
        std::istringstream ids(FormFields(Request.Body)["PersonIDs"]);
        for (std::string id; std::getline(ids, id, ',');)
            answer += id + ",Donor " + id + ",P,Donor" + id + ",,Pat,,,,,,,,1 Main St,,,,Springfield,IL,62701,USA,"
                      "United States,217 555 0100,1/2/2024,1/2/2024\r\n";
        return Text(answer);
    }
    if (StartsWith(path, "/chain/")) {
        // Takes off /chain/ and the four characters of .ini. /chain/1-3.ini points to 2-3 and that
        // to 3-3, which has no redirect because 3 < 3 is false.
        const std::string range = path.substr(7, path.size() - 7 - 4);
        const int n = std::stoi(range.substr(0, range.find('-')));
        const int last = std::stoi(range.substr(range.find('-') + 1));
        std::string ini = "[ORGANIZATION]\r\nName=Chain " + std::to_string(n) + "\r\nAbbreviation=CH\r\nCode=CHAIN\r\n";
        if (n < last)
            ini += "RedirectQueryIni=" + Url("/chain/" + std::to_string(n + 1) + "-" + std::to_string(last) + ".ini") +
                   "\r\n";
        return Text(ini + "[DONATIONS]\r\nUrl=" + Url("/gifts.csv") + "\r\n");
    }
    if (StartsWith(path, "/status/")) {
        const int status = std::stoi(path.substr(8));
        return ErrorPage(status, status == 404 ? "Not Found" : "Internal Server Error");
    }
    if (path == "/empty")
        return Text("");
    if (StartsWith(path, "/slow/")) {
        TLoopbackResponse slow = FileAnswer(path.substr(6));
        // A file of 160 bytes takes ten pieces and about 200 ms, which leaves time to cancel.
        slow.PieceSize = 16;
        slow.PieceDelayMs = 20;
        return slow;
    }
    if (path == "/loop")
        return Redirect(Url("/loop"));
    // Leads to the same server under another host name, so a client sees a move to a different
    // host.
    if (StartsWith(path, "/elsewhere/"))
        return Redirect(ReplaceAll(Url(path.substr(10)), "127.0.0.1", "localhost"));
    return FileAnswer(path.substr(1));
}
