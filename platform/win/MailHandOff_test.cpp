/*
 * Puts a shell script named xdg-email into a temporary folder and points PATH there, so the
 * hand-off starts the script and no real mail program. One test compares the arguments the script
 * recorded, the other the result for each exit code.
 */
#include "MailHandOff.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <utility>
#include <sys/stat.h>

namespace {

// A stand-in for the mail tool that writes its arguments, one a line, and
// ends with ExitCode.
void InstallFakeMailTool(const TTempFolder& Folder, int ExitCode)
{
    const std::string Tool = Folder.File("xdg-email");
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // before it is made executable and started.
    std::ofstream(Tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Folder.File("args")
                        << "'\nexit " << ExitCode << "\n";
    ::chmod(Tool.c_str(), 0700);
}

std::string ReadAll(const std::string& File)
{
    std::ifstream In(File);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TEST(MailHandOffTest, TheMailReachesTheToolAsArgumentsOnly)
{
    TTempFolder Folder;
    InstallFakeMailTool(Folder, 0);
    TScopedEnv Path("PATH", Folder.Path());
    std::ofstream(Folder.File("report.pdf.orvcrypt")) << "x";
    // The body holds text a shell would expand and the recipient begins like an option; both must
    // arrive as plain data.
    TMailHandOff Mail{u"Encrypted file from: ann@example.org", u"Line 1\r\n$(rm -rf ~) `x` 'q'",
                      u"-x bob+1@example.org", {Folder.WideFile("report.pdf.orvcrypt")}};
    EXPECT_EQ(HandMailToDesktop(Mail), TMailHandOffResult::HandedOver);
    // In the recipient the space becomes %20 and the plus sign %2B, while "-" and "@" stay. The
    // body keeps its line break and quotes unchanged.
    EXPECT_EQ(ReadAll(Folder.File("args")), "--utf8\n--subject\nEncrypted file from: ann@example.org\n--body\n"
                                            "Line 1\r\n$(rm -rf ~) `x` 'q'\n--attach\n" +
                                                Folder.File("report.pdf.orvcrypt") +
                                                "\nmailto:-x%20bob%2B1@example.org\n");
}

TEST(MailHandOffTest, NoToolOrNoMailProgramIsNotAvailable)
{
    TTempFolder Folder;
    {
        // The folder is still empty, so the tool cannot be found at all; below, a tool that is
        // found reports the same result through exit code 3.
        TScopedEnv Path("PATH", Folder.Path());
        EXPECT_EQ(HandMailToDesktop({u"s", u"b", u"a@b.c", {}}), TMailHandOffResult::NotAvailable);
    }
    InstallFakeMailTool(Folder, 3);
    TScopedEnv Path("PATH", Folder.Path());
    EXPECT_EQ(HandMailToDesktop({u"s", u"b", u"a@b.c", {}}), TMailHandOffResult::NotAvailable);
    // The tool's own exit codes for a missing and an unreadable file, and any other failure.
    for (const auto& [ExitCode, Result] : {std::pair{2, TMailHandOffResult::AttachmentNotFound},
                                           std::pair{5, TMailHandOffResult::AttachmentUnreadable},
                                           std::pair{4, TMailHandOffResult::Failed}}) {
        // Opening the stream truncates the earlier script, so the same PATH now leads to the new
        // exit code.
        InstallFakeMailTool(Folder, ExitCode);
        EXPECT_EQ(HandMailToDesktop({u"s", u"b", u"a@b.c", {}}), Result) << ExitCode;
    }
}

} // namespace
