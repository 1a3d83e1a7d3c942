// The "Regional Location" dialog: the city, state or province and optional
// postal code of one region location. OK is enabled only while a city and a
// state are typed, as a location needs both.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TRegionLocEditForm : public TOrvVynForm {
public:
    explicit TRegionLocEditForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the texts; the postal code takes at most ZipPortion characters
    // (0: no limit).
    void Prepare(const WideString& City, const WideString& State, const WideString& ZipCode, int ZipPortion);
    void EditChange(TObject* Sender);

    TOrvLabel* CityLabel = nullptr;
    TOrvEdit* CityEdit = nullptr;
    TOrvLabel* CityNoteLabel = nullptr;
    TOrvLabel* StateLabel = nullptr;
    TOrvEdit* StateEdit = nullptr;
    TOrvLabel* StateNoteLabel = nullptr;
    TOrvLabel* ZipLabel = nullptr;
    TOrvEdit* ZipEdit = nullptr;
    TOrvLabel* ZipNoteLabel = nullptr;
    TOrvButton* OKButton = nullptr;
    TOrvButton* CancelButton = nullptr;
};

// Edits the three texts in place; true when the user pressed OK. The postal
// code takes at most ZipPortion characters (0: no limit).
bool EditLocation(WideString& City, WideString& State, WideString& ZipCode, int ZipPortion);
