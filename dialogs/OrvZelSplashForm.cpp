/*
 * Shows and removes the start window through one global pointer. Creating the form runs
 * FormCreate, which turns flash message suppression on and loads the picture from the program's
 * resources. Deleting it runs FormDestroy, which turns suppression off again, so messages stay
 * hidden until FreeSplashForm follows ShowSplashForm.
 */
#include "OrvZelSplashForm.h"

#include "OrvExtCtrls.h"
#include "OrvQVFlashMsg.h"
#include "OrvStdCtrls.h"
#include "Pictures.h"

TOrvZelSplashForm* OrvZelSplashForm = nullptr;

TOrvZelSplashForm::TOrvZelSplashForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes must be registered before the form's controls are built; the static does
    // it once per process.
    static const bool Registered = (RegisterOrvExtControlClasses(), RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvZelSplashForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelSplashForm>(u"TOrvZelSplashForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Panel", &TOrvZelSplashForm::Panel)
            .Field(u"ProgramImage", &TOrvZelSplashForm::ProgramImage)
            .Field(u"ProgramLabel", &TOrvZelSplashForm::ProgramLabel)
            .Method(u"FormCreate", &TOrvZelSplashForm::FormCreate)
            .Method(u"FormDestroy", &TOrvZelSplashForm::FormDestroy)
            .Build();
    return Info;
}

void TOrvZelSplashForm::FormCreate(TObject*)
{
    SetSuppressFlashMessages(true);
    auto Image = std::make_unique<TBitmapImage>();
    Image->Bitmap().LoadFromResourceName(HInstance, u"ORVZELPICTURE");
    ProgramImage->Picture()->SetGraphic(std::move(Image));
}

void TOrvZelSplashForm::FormDestroy(TObject*) { SetSuppressFlashMessages(false); }

void ShowSplashForm()
{
    OrvZelSplashForm = new TOrvZelSplashForm(Application());
    OrvZelSplashForm->Show();
    // Update paints at once, without waiting for a message loop that start-up has yet to reach.
    OrvZelSplashForm->Update();
}

void FreeSplashForm()
{
    delete OrvZelSplashForm;
    OrvZelSplashForm = nullptr;
}
