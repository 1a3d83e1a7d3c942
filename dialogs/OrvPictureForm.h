// The "Pictures" window: every contact picture of the database, one panel
// per picture with the contact's name, the picture's format and size, and
// its caption, which the user edits in place.
#pragma once

#include "OrvVynForms.h"

#include <vector>

class TOrvEdit;
class TOrvScrollBox;

class TOrvPictureForm : public TOrvVynForm {
public:
    explicit TOrvPictureForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The query of the pictures with their contacts' names.
    static const WideString PicturesSQL;

    // Stores a caption edit's text as its picture's caption when it changed.
    void CaptionEditExit(TObject* Sender);

    int PictureCount() const { return static_cast<int>(FRows.size()); }
    TOrvEdit* CaptionEdit(int Row) const { return FRows[static_cast<std::size_t>(Row)].Caption; }

    TOrvScrollBox* Grid = nullptr;

private:
    void AddRow(Integer PictureID, const WideString& Name, const WideString& FormatAndSize,
                const WideString& Format, const WideString& Caption, TStream& Image);

    struct TRow {
        Integer PictureID;
        TOrvEdit* Caption;
        WideString Stored;
    };
    std::vector<TRow> FRows;
};

void ShowPictureForm();
