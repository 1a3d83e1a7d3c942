// Test support for windows that run modally: tests queue their answer before
// the window opens, and the answer finds the window among the open forms.
#pragma once

#include "Forms.h"

// The first open form of class TForm; nullptr when none is open.
template <class TForm>
TForm* FindOpenForm()
{
    for (int index = 0; index < Screen()->FormCount(); ++index)
        if (auto* form = dynamic_cast<TForm*>(Screen()->Forms(index)))
            return form;
    return nullptr;
}
