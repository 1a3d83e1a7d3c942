// A row of picture panels over the pictures of a data set, side by side: the
// panel of the current row holds a real picture control and caption edit;
// the other panels show their rows as the picture control would, and a
// click on one makes its row the current one.
//
// Invariant: the real controls always stand in the panel of the data set's
// current row, and are hidden while the data set has no rows.
#pragma once

#include "DBLinks.h"
#include "Controls.h"

#include <memory>

class TDBJPEGImage;
class TOrvDBEdit;

class TDBPictureStrip : public TCustomControl {
public:
    explicit TDBPictureStrip(TComponent* AOwner);
    ~TDBPictureStrip() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    int PanelCount() const { return FPanelCount; }
    // The panel of row Index of the rows shown (0 is the leftmost).
    TRect PanelRect(int Index) const;
    // The picture control and caption edit of the current row.
    TDBJPEGImage* Picture() const { return FPicture; }
    TOrvDBEdit* CaptionEdit() const { return FCaption; }
    // The number of rows the strip shows now.
    int RowsShown() const;

    // Places the real controls in the current row's panel.
    void PlaceControls();

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    class TStripLink;
    void MoveControlsToCurrentRow();

    std::unique_ptr<TStripLink> FLink;
    TDBJPEGImage* FPicture;
    TOrvDBEdit* FCaption;
    int FPanelCount = 3;
};

void RegisterDBPictureStripClass();
