// The window shown while OrvZel starts: the program's picture and name. While
// it exists the flash messages of opening and upgrading the database are made
// but not shown, so they do not cover it.
#pragma once

#include "OrvVynForms.h"

class TOrvImage;
class TOrvLabel;
class TOrvPanel;

class TOrvZelSplashForm : public TOrvVynForm {
public:
    explicit TOrvZelSplashForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    TOrvPanel* Panel = nullptr;
    TOrvImage* ProgramImage = nullptr;
    TOrvLabel* ProgramLabel = nullptr;
};

// The splash of the running start, until the main window's first activation.
extern TOrvZelSplashForm* OrvZelSplashForm;

// Makes the splash, owned by the application, and shows it at once.
void ShowSplashForm();
// Frees the splash when there is one.
void FreeSplashForm();
