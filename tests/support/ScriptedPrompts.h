// For tests of windows that ask: a prompt handler that answers each prompt
// from a script. Used only by the *_test.cpp files.
#pragma once

#include "WinUser.h"

#include <deque>
#include <vector>

// Answers the prompts in turn with the scripted answers (IDCANCEL once they
// run out) and keeps "caption: text" of each prompt asked.
class TScriptedPrompts {
public:
    TScriptedPrompts()
    {
        FPrevious = SetPromptHandler([this](const TPromptRequest& Request) {
            Asked.push_back(Request.Caption + u": " + Request.Text);
            if (Answers.empty())
                return TPromptAnswer(IDCANCEL);
            TPromptAnswer answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }
    ~TScriptedPrompts() { SetPromptHandler(FPrevious); }

    void Type(const WideString& Text)
    {
        TPromptAnswer answer(IDOK);
        answer.Value = Text;
        Answers.push_back(answer);
    }
    void Press(int Button) { Answers.emplace_back(Button); }

    std::deque<TPromptAnswer> Answers;
    std::vector<WideString> Asked;

private:
    TPromptHandler FPrevious;
};
