// The pictures of OrvZel's tool bars and shortcut bar. They come from the
// desktop's freely licensed icon theme and are compiled into the program;
// an image list of this kind holds every one of them at its own size, each
// under its name, so a button names the picture it shows (ImageName).
//
// The names: "Open", "Save", "Contacts", "Tasks", "Schedule", "Analysis",
// "Word", "Access", "Outlook", "GiftInput" (the main window's bars) and
// "ContactList", "First", "Prior", "Next", "Last", "CancelChanges",
// "CallCenter" (the contacts window's tool bar).
//
// A form holds a list of the size it draws (object ToolImages:
// TOrvZelImageList, Width and Height 24) and its speed buttons name their
// picture (Images = ToolImages, ImageName = 'First'); the class must be
// registered (RegisterOrvZelImageListClass) before such a form is read.
#pragma once

#include "ImgList.h"

#include <span>

class TOrvZelImageList : public TImageList {
public:
    using TImageList::TImageList;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the list anew with every picture at the list's size: a list
    // above 24 pixels takes the large drawings where there are any.
    void Fill();

    static std::span<const WideStringView> PictureNames();

protected:
    void Loaded() override;
};

void RegisterOrvZelImageListClass();
