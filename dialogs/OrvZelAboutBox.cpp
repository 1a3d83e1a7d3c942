/*
 * Builds the modal about box and fits the database path into it. The constructor loads the form
 * first, then fills in its labels and picture, since the control pointers are null until then.
 * Label hints carry the full values: the title's hint is the address its click opens, and the
 * path's hint keeps the whole file name behind the shortened caption.
 */
#include "OrvZelAboutBox.h"

#include "Forms.h"
#include "OrvCanvasText.h"
#include "OrvExtCtrls.h"
#include "OrvQVForms.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvQVWebSite.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvZelSplashForm.h"
#include "Pictures.h"
#include "SysInfoForm.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <memory>

WideString ShortenInTheMiddle(const WideString& Text, int MaxWidth,
                              const std::function<int(const WideString&)>& Measure)
{
    if (Measure(Text) <= MaxWidth)
        return Text;
    const int room = MaxWidth - Measure(u"...");
    WideString shortened = Text;
    // Removing index size / 2 eats outward from the middle. With one unit per character,
    // "abcdefghij" in 8 leaves a room of 5: f, e, g, d and h go in turn, the last at index 3, so
    // "abcij" becomes "abc...ij". The index stays valid for the insert, as it is at most the
    // remaining length.
    std::size_t lastDeleted = 0;
    // Ends at the empty text too, when not even "..." fits.
    while (!shortened.empty() && Measure(shortened) > room) {
        lastDeleted = shortened.size() / 2;
        shortened.erase(lastDeleted, 1);
    }
    return shortened.insert(lastDeleted, u"...");
}

TOrvZelAboutBox::TOrvZelAboutBox(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration run once, on the first box, and before the form is
    // constructed from its controls' classes.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    TitleLabel->SetCaption(Application()->Title());
    TitleLabel->SetHint(OrvWebServerUrl());
    // The label's loaded caption is itself the format string, so it is read here before the result
    // replaces it.
    VersionLabel->SetCaption(WideFormat(VersionLabel->Caption(), {FullVerToStr(GetFullVer(GetExeFileName()), 2)}));

    // Without a data module the name is empty, and the path label and its hint stay blank.
    const WideString fileName = ZelData != nullptr ? ZelData->ZelConnection->MdbFileName() : WideString();
    PathLabel->SetHint(fileName);
    TMeasureCanvas canvas;
    canvas.Font()->Assign(PathLabel->Font());
    // The label's left margin is kept free on both sides: a client width of 300 with Left at 10
    // allows 280. The canvas has the label's own font, so the measured width matches what is
    // drawn.
    PathLabel->SetCaption(ShortenInTheMiddle(fileName, ClientWidth() - 2 * PathLabel->Left(),
                                             [&canvas](const WideString& Text) {
                                                 return WideCanvasTextWidth(&canvas, Text);
                                             }));

    // The same picture as the splash shows, taken from one made for the
    // purpose (freed with delete, so its OnDestroy runs while it is whole).
    const std::unique_ptr<TOrvZelSplashForm> splash(new TOrvZelSplashForm(nullptr));
    ProgramImage->Picture()->Assign(splash->ProgramImage->Picture());
}

const TClassInfo& TOrvZelAboutBox::StaticClassInfo()
{
    using F = TOrvZelAboutBox;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvZelAboutBox", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"ProgramImage", &F::ProgramImage)
                                       .Field(u"TitleLabel", &F::TitleLabel)
                                       .Field(u"VersionLabel", &F::VersionLabel)
                                       .Field(u"PathLabel", &F::PathLabel)
                                       .Field(u"TranslatorLabel", &F::TranslatorLabel)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"SysInfoBtn", &F::SysInfoBtn)
                                       .Method(u"TitleLabelClick", &F::TitleLabelClick)
                                       .Method(u"SysInfoBtnClick", &F::SysInfoBtnClick)
                                       .Build();
    return Info;
}

void TOrvZelAboutBox::TitleLabelClick(TObject*) { OpenURL(TitleLabel->Hint()); }

void TOrvZelAboutBox::SysInfoBtnClick(TObject*) { ShowSystemInfoDlg(); }

void ShowAboutBox() { ShowModalAndFree<TOrvZelAboutBox>(); }
