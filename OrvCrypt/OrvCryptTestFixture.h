// What the signing tool's tests share: a user with fresh stores, registry and
// cache; test people (a CA, the user, a correspondent); a program version;
// scripted answers to message boxes and to the two warning windows; and a
// stand-in for the mail tool. Included by the *_test.cpp files only.
#pragma once

#include "CertStores.h"
#include "OpenForms.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptWarnings.h"
#include "Forms.h"
#include "Resources.h"
#include "TempRegistry.h"
#include "TestCertificates.h"
#include "UnicodeText.h"
#include "VersionResource.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

struct TCryptPeople {
    TTestIdentity Ca = MakeTestIdentity({"Orv Test CA", "", 1024, -10, 3650, true});
    TTestIdentity Ann = MakeTestIdentity({"Ann Sender", "ann@example.org", 1024, -1, 365}, &Ca);
    TTestIdentity Bob = MakeTestIdentity({"Bob Recipient", "bob@example.org", 1024, -1, 30}, &Ca);
    TTestIdentity Eve = MakeTestIdentity({"Eve Other", "eve@example.org", 1024, -1, 365}, &Ca);
};

inline const TCryptPeople& People()
{
    static const TCryptPeople people;
    return people;
}

// The program's own version, as the version check reads it.
inline void RegisterProgramVersion()
{
    static const bool Registered = [] {
        TVersionResource Resource;
        Resource.FileVersion[0] = 1;
        Resource.FileVersion[1] = 6;
        Resource.FileVersion[2] = 70;
        static const std::vector<Byte> Block = BuildVersionResource(Resource);
        RegisterResource(HInstance, RT_VERSION, Word(1), Block);
        return true;
    }();
    (void)Registered;
}

// What a warning window showed, and how the test answers it.
struct TWarningAnswer {
    bool Accept = true;      // Yes / OK
    bool Check = false;      // "Always trust" / "Ignore the issue"
    bool KeepCheck = false;  // leave the check box as shown
};
struct TWarningSeen {
    bool SignerQuestion = false; // else the certificate warning
    WideString Prompt, CertDesc, IssuerDesc, Note, AlwaysTrustCaption, IssuedTo, Issues;
    bool CheckedAsShown = false;
    bool OwnTaskBarButton = false;
};

// Answers the warnings as they open, in order, from the modal loop's idle
// time; unscripted ones are declined.
class TWarningScript {
public:
    TWarningScript() : FPrevious(Application()->OnIdle)
    {
        Application()->OnIdle = [this](TObject*, bool& Done) {
            Done = false; // a modal loop must come back here rather than wait
            AnswerOpenForm();
        };
    }
    ~TWarningScript() { Application()->OnIdle = FPrevious; }
    void Answer(TWarningAnswer Answer) { FAnswers.push_back(Answer); }
    std::vector<TWarningSeen> Seen;

private:
    void AnswerOpenForm()
    {
        if (auto* Form = FindOpenForm<TOrvCryptSignerWarningForm>(); Form && Form->ModalResult() == 0) {
            Seen.push_back({true, Form->PromptLbl->Caption(), Form->CertDescLbl->Caption(),
                            Form->IssuerDescLbl->Caption(), Form->NoteLbl->Caption(), Form->AlwaysTrustBox->Caption(),
                            u"", u"", Form->AlwaysTrustBox->Checked(), Form->TaskBarButton()});
            const TWarningAnswer Answer = Next();
            if (!Answer.KeepCheck)
                Form->AlwaysTrustBox->SetChecked(Answer.Check);
            (Answer.Accept ? Form->YesBtn : Form->NoBtn)->Click();
        } else if (auto* Warning = FindOpenForm<TOrvCryptCertWarningForm>(); Warning && Warning->ModalResult() == 0) {
            Seen.push_back({false, u"", u"", u"", u"", u"", Warning->IssuedToEdit->Text(), Warning->IssuesBox->Text(),
                            Warning->IgnoreIssueBox->Checked(), Warning->TaskBarButton()});
            const TWarningAnswer Answer = Next();
            Warning->IgnoreIssueBox->SetChecked(Answer.Check);
            if (Answer.Accept)
                Warning->OKBtn->Click();
            else
                Warning->SetModalResult(2);
        }
    }
    TWarningAnswer Next()
    {
        if (FAnswers.empty())
            return {false, false, false};
        TWarningAnswer Answer = FAnswers.front();
        FAnswers.pop_front();
        return Answer;
    }
    std::deque<TWarningAnswer> FAnswers;
    TIdleEvent FPrevious;
};

// Answers message boxes in order (IDYES when nothing is scripted) and keeps
// their texts.
class TPromptScript {
public:
    TPromptScript()
    {
        FPrevious = SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
            Texts.push_back(Request.Text);
            if (FAnswers.empty())
                return IDYES;
            const int Answer = FAnswers.front();
            FAnswers.pop_front();
            return Answer;
        });
    }
    ~TPromptScript() { SetPromptHandler(std::move(FPrevious)); }
    void Answer(int Button) { FAnswers.push_back(Button); }
    std::vector<WideString> Texts;

private:
    std::deque<int> FAnswers;
    TPromptHandler FPrevious;
};

// The mail tool, replaced by a script that keeps its arguments.
class TFakeMailTool {
public:
    TFakeMailTool() : FPath("PATH", FFolder.Path() + ":/usr/bin:/bin")
    {
        const std::string Tool = FFolder.File("xdg-email");
        std::ofstream(Tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << FFolder.File("args")
                            << "'\necho ---- >> '" << FFolder.File("args") << "'\nexit 0\n";
        ::chmod(Tool.c_str(), 0700);
    }
    std::string Arguments() const
    {
        std::ifstream In(FFolder.File("args"));
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }

private:
    TTempFolder FFolder;
    TScopedEnv FPath;
};

// One user's computer: stores, registry and cache of their own, the test CA
// as a trusted root, and Own's digital ID with its private key.
class TCryptUser {
public:
    explicit TCryptUser(const TTestIdentity* Own)
    {
        RegisterProgramVersion();
        CertStoreAdd(u"Root", People().Ca.Certificate);
        if (Own)
            CertStoreImportPfx(u"MY", Own->Pfx, u"");
    }
    const TTempFolder& Data() const { return FUserData.Folder(); }

private:
    TTestUserData FUserData;
    TTempRegistry FRegistry;
};

// Runs the openssl tool with Arguments; its exit status.
inline int OpenSsl(std::vector<std::string> Arguments)
{
    Arguments.insert(Arguments.begin(), "openssl");
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    const int Error = posix_spawnp(&Pid, "openssl", &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Error != 0)
        return -1;
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

inline std::string FileText(const WideString& FileName)
{
    std::ifstream In(Utf16ToUtf8(FileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
