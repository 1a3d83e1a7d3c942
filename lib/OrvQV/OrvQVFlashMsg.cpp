/*
 * Shows a caption-only window while a long operation runs and keeps the hourglass up for as long
 * as the form lives. One switch, shared by the whole program, decides when a flash is made whether
 * it is shown; a hidden flash still takes texts and holds the cursor. Whoever made the flash ends
 * both by deleting it.
 */
#include "OrvQVFlashMsg.h"

#include "OrvCanvasText.h"
#include "OrvQVUtils.h"

namespace {
bool GSuppressFlashMessages = false;
}

TOrvFlashForm::TOrvFlashForm(TComponent* AOwner) : TOrvForm(AOwner)
{
    ConstructBaseClassForm(this, TOrvForm::StaticClassInfo());
    // Paired with EndCursor in the destructor, so nested flashes may come and go without losing
    // the outer one's hourglass.
    BeginCursor(crHourGlass);
}

TOrvFlashForm::~TOrvFlashForm()
{
    EndCursor();
}

const TClassInfo& TOrvFlashForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFlashForm>(u"TOrvFlashForm", &TOrvForm::StaticClassInfo()).Build();
    return Info;
}

void TOrvFlashForm::SetText(const WideString& Value)
{
    SetCaption(Value);
    TMeasureCanvas Canvas;
    Canvas.Font()->Assign(Font());
    // Measured in the form's own font, and applied only when wider, so the window does not jump
    // between changing texts.
    if (const int TextWidth = WideCanvasTextWidth(&Canvas, Value); TextWidth > Width())
        SetWidth(TextWidth);
}

TOrvFlashForm* FlashMessage(const WideString& Text)
{
    auto* Flash = new TOrvFlashForm(Application());
    Flash->SetClientHeight(0);
    Flash->SetText(Text);
    if (!GSuppressFlashMessages) {
        Flash->Show();
        // Painted directly because the caller's work may not return to the event loop for a while.
        Flash->Repaint();
    }
    return Flash;
}

void UpdateFlash(TOrvFlashForm* Flash, const WideString& Text)
{
    Flash->SetText(Text);
    Flash->Repaint();
}

WideString GetFlash(TOrvFlashForm* Flash)
{
    return Flash->Text();
}

bool SuppressFlashMessages()
{
    return GSuppressFlashMessages;
}

void SetSuppressFlashMessages(bool Value)
{
    GSuppressFlashMessages = Value;
}
