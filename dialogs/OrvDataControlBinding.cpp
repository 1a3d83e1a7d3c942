/*
 * Asks each control a form owns for its data link by message; Link stays null for a control that
 * does not answer, and links with a source keep it.
 */
#include "OrvDataControlBinding.h"

#include "Controls.h"
#include "DBCtrls.h"

void BindDataAwareControls(TComponent* Owner, TDataSource* Source)
{
    for (int I = 0; I < Owner->ComponentCount(); ++I) {
        auto* Control = dynamic_cast<TControl*>(Owner->Components(I));
        if (Control == nullptr)
            continue;
        TFieldDataLink* Link = nullptr;
        Control->Perform(CM_GETDATALINK, 0, reinterpret_cast<LPARAM>(&Link));
        if (Link != nullptr && Link->DataSource() == nullptr)
            Link->SetDataSource(Source);
    }
}
