// The flash message: a small caption-only window that tells the user what a
// long operation is doing, with the hourglass showing while it exists.
//
// Invariant: every flash form pushes the hourglass when it is made and pops
// it when it goes, shown or not.
#pragma once

#include "OrvForms.h"

class TOrvFlashForm : public TOrvForm {
public:
    explicit TOrvFlashForm(TComponent* AOwner);
    ~TOrvFlashForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The message; the form widens to fit a longer one, never narrows.
    WideString Text() const { return Caption(); }
    void SetText(const WideString& Value);
};

// A flash form owned by the application showing Text, shown and painted at
// once unless SuppressFlashMessages is on. The caller frees it with delete.
TOrvFlashForm* FlashMessage(const WideString& Text);
// Changes the message and paints it at once.
void UpdateFlash(TOrvFlashForm* Flash, const WideString& Text);
WideString GetFlash(TOrvFlashForm* Flash);

// While on, flash forms are made but never shown (the splash window sets it).
bool SuppressFlashMessages();
void SetSuppressFlashMessages(bool Value);
