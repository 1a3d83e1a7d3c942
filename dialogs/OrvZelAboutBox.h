// The "About OrvZel" box: the program's picture, its title as a link to the
// product's web site, its version, the open database's file (shortened in
// the middle when too wide) and the way to the system information.
#pragma once

#include "OrvVynForms.h"

#include <functional>

class TOrvButton;
class TOrvImage;
class TOrvLabel;

// Text as it fits MaxWidth by Measure: unchanged when it fits; else the
// middle characters go, one at a time from the middle, until the rest and
// "..." fit, and "..." stands where the last one went.
WideString ShortenInTheMiddle(const WideString& Text, int MaxWidth,
                              const std::function<int(const WideString&)>& Measure);

class TOrvZelAboutBox : public TOrvVynForm {
public:
    explicit TOrvZelAboutBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void TitleLabelClick(TObject* Sender);
    void SysInfoBtnClick(TObject* Sender);

    TOrvImage* ProgramImage = nullptr;
    TOrvLabel* TitleLabel = nullptr;
    TOrvLabel* VersionLabel = nullptr;
    TOrvLabel* PathLabel = nullptr;
    TOrvLabel* TranslatorLabel = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* SysInfoBtn = nullptr;
};

void ShowAboutBox();
