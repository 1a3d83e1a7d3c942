// An organisation's web site for the download tests: a loopback HTTP server
// that serves the files of a fixture folder and the awkward answers a real
// site gives. In served text, "$SITE$" becomes the site's own address.
//
// Paths:
//   /<file>                  the fixture file; 404 with an HTML page when missing
//   /auth/<path>             only with the login's Basic credentials, else 401
//                            with a challenge
//   /post/<file>             the file when the form fields Account and Password
//                            of the body are the login's, else BAD_PASSWORD
//   /persons                 an address row for each ID of the form field
//                            PersonIDs (comma text)
//   /chain/<n>-<last>.ini    settings that redirect to n+1 until n is last
//   /status/<code>           the fixture's HTML error page with that status
//   /empty                   an empty answer
//   /slow/<file>             the file in small pieces with pauses
//   /loop                    an HTTP redirect to itself
//   /elsewhere/<path>        an HTTP redirect to the same path on "localhost",
//                            a host other than the one asked
#pragma once

#include "LoopbackHttpServer.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class TOrgWebSite {
public:
    TOrgWebSite(std::string Folder, std::string Login, std::string Password);

    // "http://127.0.0.1:<port>" + Path.
    std::string Url(const std::string& Path) const;
    std::u16string WideUrl(const std::string& Path) const;
    std::vector<TLoopbackRequest> Requests() const { return FServer.Requests(); }
    // The requests whose target begins with Prefix.
    std::vector<TLoopbackRequest> RequestsTo(const std::string& Prefix) const;

    // Accepts another login beside the first, on every path.
    void AddLogin(const std::string& Login, const std::string& Password);

    // The fields of a form body ("a=1&b=2"), decoded.
    static std::map<std::string, std::string> FormFields(const std::string& Body);

private:
    TLoopbackResponse Answer(const TLoopbackRequest& Request) const;
    TLoopbackResponse FileAnswer(const std::string& Name) const;
    TLoopbackResponse ErrorPage(int Status, const std::string& Reason) const;
    std::string Site() const;

    std::string FFolder;
    std::string FLogin;
    std::string FPassword;
    // The logins added beside the first; the server's thread reads them.
    mutable std::mutex FLoginsLock;
    std::map<std::string, std::string> FLogins;
    bool Accepts(const std::string& Login, const std::string& Password) const;
    TLoopbackHttpServer FServer;
};
