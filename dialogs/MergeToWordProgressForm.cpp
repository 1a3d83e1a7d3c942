/*
 * Builds the progress window with its picture and repaints it whenever the status text changes;
 * the caller moves the progress bar itself.
 */
#include "MergeToWordProgressForm.h"

#include "Graphics.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"

#include <memory>

TMergeToWordProgressForm::TMergeToWordProgressForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    auto Picture = std::make_unique<TBitmapImage>();
    // The bitmap comes from the program's own resources; the move then hands the image over to the
    // picture.
    Picture->Bitmap().LoadFromResourceName(HInstance, u"PICTURE24_WORD");
    Image->Picture()->SetGraphic(std::move(Picture));
}

const TClassInfo& TMergeToWordProgressForm::StaticClassInfo()
{
    using F = TMergeToWordProgressForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TMergeToWordProgressForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"Image", &F::Image)
                                       .Field(u"StatusLabel", &F::StatusLabel)
                                       .Field(u"ProgressBar", &F::ProgressBar)
                                       .Build();
    return Info;
}

void TMergeToWordProgressForm::SetStatus(const WideString& Text)
{
    StatusLabel->SetCaption(Text);
    // While the merge keeps this thread busy no paint message is handled, so without this call the
    // new text would show late or not at all.
    Update();
}
