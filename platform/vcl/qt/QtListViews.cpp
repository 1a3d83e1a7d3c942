// The native list view on Qt: a QTreeView over a model that keeps each row's
// lParam and state but no texts. Every text it shows, edits or searches is
// asked of the control (LVN_GETDISPINFOW) at that moment, as the platform's
// list view does for callback texts, so nothing shown can be stale.
//
// Selection and check marks the user changes are told to the control with
// LVN_ITEMCHANGED; while the control's own request is being carried out
// (FApplying), the rows' states follow silently.
#include "ImgList.h"
#include "ListViews.h"
#include "QtWidgetSet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace {
// Long enough for any caption a row shows.
constexpr int TextBufferSize = 4096;

// One row, held at the index where it is shown. Param is the control's own value for the row and
// goes back to it in notifications, so the row can still be told after sorting has moved it.
struct TRowState {
    LPARAM Param = 0;
    Cardinal State = 0; // LVIS_SELECTED and the state image
};

// A column as the control set it or the user last sized it. The width is kept here so that
// ApplyColumns can give it to the header again after a model reset.
struct THeaderColumn {
    QString Text;
    int Width = 50;
    int Format = LVCFMT_LEFT;
};

class TListViewWidget;

// Holds rows and columns and answers Qt's questions, for texts, images and check marks by way of
// FView. The view changes Rows and Columns directly; a change of their number has to stand between
// the Begin and End calls, or Qt's selection and layout go out of step with the vectors.
class TListModel : public QAbstractTableModel {
public:
    explicit TListModel(TListViewWidget* View) : FView(View) {}

    int rowCount(const QModelIndex& Parent) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    int columnCount(const QModelIndex& Parent) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // Enough for a changed text too: none is kept, so the view asks for it again when it redraws.
    void RowChanged(int Row) { emit dataChanged(index(Row, 0), index(Row, columnCount({}) - 1)); }
    void BeginInsert(int Row) { beginInsertRows({}, Row, Row); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int Row) { beginRemoveRows({}, Row, Row); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    std::vector<TRowState> Rows;
    std::vector<THeaderColumn> Columns;

private:
    TListViewWidget* FView;
};

// The widget and both directions of its talk with the control. Requests arrive as LVM_ messages in
// Message, which changes FModel and the Qt view; the user's actions leave through Notify, whose
// answer can steer what follows, for example refuse an edit. FApplying keeps the directions apart:
// while it is set, Qt signals that a request sets off still update the rows, but are not reported
// back to the control that asked.
class TListViewWidget : public QTreeView {
public:
    TListViewWidget(QWidget* Parent, DWORD Style);

    bool Message(TMessage& Message);
    WideString AskText(int Row, int Column);
    // The row's image from the image list of the view style; null when none.
    QVariant AskImage(int Row);
    bool OwnerDraw() const { return (FStyle & LVS_OWNERDRAWFIXED) != 0; }
    Cardinal StateImage(int Row);
    void SetStateImage(int Row, Cardinal Image);
    void EndEdit(int Row, const WideString* Text);

    // While Row is being drawn with the font and colours its control gave
    // (custom drawing), those; else nothing, so the view's own apply.
    QVariant CustomDrawnAttribute(int Row, int Role) const;

    bool Report() const { return (FStyle & LVS_TYPEMASK) == LVS_REPORT; }
    bool Checkboxes() const { return (FExStyle & LVS_EX_CHECKBOXES) != 0; }
    bool EditLabels() const { return (FStyle & LVS_EDITLABELS) != 0; }
    bool OwnerData() const { return (FStyle & LVS_OWNERDATA) != 0; }

protected:
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void keyboardSearch(const QString& Search) override;

private:
    LRESULT Notify(NMHDR& Header);
    // The custom-draw notification of Stage for Row on Painter.
    LRESULT NotifyCustomDraw(DWORD Stage, QPainter* Painter, const QRect& Bounds, int Row, Cardinal ItemState,
                             NMLVCUSTOMDRAW& Draw);
    void HeaderRightClicked(const QPoint& Position);
    // Row over all its columns, in the viewport's coordinates.
    QRect RowBounds(int Row) const;
    void NotifyState(int Row, Cardinal OldState, Cardinal NewState);
    void SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
    void SetRowState(int Row, Cardinal State, Cardinal Mask);
    // Makes a change of the whole model, then shows the rows' selection and
    // the columns' widths again.
    template <class F>
    void Reset(F Change);
    void ApplyColumns();
    int ColumnWidth(int Column) const;
    void SetColumnWidth(int Column, LPARAM Width);
    void SortRows(PFNLVCOMPARE Compare, LPARAM SortData);

    TListModel FModel;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    DWORD FStyle;
    DWORD FExStyle = 0;
    bool FApplying = false;
    // The row of the last edit the control let through; closeEditor needs it to report a cancelled
    // one.
    int FEditRow = -1;
    // What was typed so far in an owner-data view; it starts anew when the pause measured by
    // FSearchTimer gets too long.
    QString FSearch;
    QElapsedTimer FSearchTimer;
    // The answer to this paint's CDDS_PREPAINT.
    LRESULT FPaintDraw = CDRF_DODEFAULT;
    // The row being drawn with its control's font and colours (-1: none).
    int FDrawnRow = -1;
    QFont FDrawnFont;
    QColor FDrawnText;
    QColor FDrawnBack;
};

// An owner-drawn view: its control draws each row whole, once, over all columns.
class TRowDrawDelegate final : public QStyledItemDelegate {
public:
    explicit TRowDrawDelegate(QTreeView* View) : QStyledItemDelegate(View), FView(View) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (Index.column() != 0)
            return;
        QRect Row = Option.rect;
        // Option.rect covers column 0 only, so the other cells of the row are joined to it.
        for (int Column = 1; Column < Index.model()->columnCount(); ++Column)
            Row = Row.united(FView->visualRect(Index.siblingAtColumn(Column)));
        QtPaintOwnerDrawnItem(FView, Painter, Row, Index.row(), QtOwnerDrawState(Option));
    }

private:
    QTreeView* FView;
};

// A row without a check box in a view with check boxes keeps its caption
// where the others have theirs, as the platform keeps the state image's room.
class TCellDelegate final : public QStyledItemDelegate {
public:
    explicit TCellDelegate(TListViewWidget* View) : QStyledItemDelegate(View), FView(View) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // An invalid CheckStateRole value is how the model says that a row has no box. The other
        // cases need no shift and are painted as usual.
        if (Index.column() != 0 || !FView->Checkboxes() || Index.data(Qt::CheckStateRole).isValid()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem Plain = Option;
        initStyleOption(&Plain, Index);
        QStyleOptionViewItem Checked = Plain;
        Checked.features |= QStyleOptionViewItem::HasCheckIndicator;
        QStyle* Style = FView->style();
        // The room is the difference between two layouts of the same cell: if the style puts the
        // text at 22 with a box and at 4 without, the caption moves by 18.
        const int Room = Style->subElementRect(QStyle::SE_ItemViewItemText, &Checked, FView).left() -
                         Style->subElementRect(QStyle::SE_ItemViewItemText, &Plain, FView).left();
        // Drawn over the full cell first, because the shifted painting below would leave the strip
        // to its left without the selection's background.
        Style->drawPrimitive(QStyle::PE_PanelItemViewItem, &Plain, Painter, FView);
        QStyleOptionViewItem Shifted = Option;
        Shifted.rect.setLeft(Option.rect.left() + std::max(0, Room));
        QStyledItemDelegate::paint(Painter, Shifted, Index);
    }

private:
    TListViewWidget* FView;
};

int TListModel::columnCount(const QModelIndex& Parent) const
{
    if (Parent.isValid())
        return 0;
    // At least 1, so that rows can be shown before the control has inserted a column. Views other
    // than report show one column however many are stored.
    return FView->Report() ? std::max(1, static_cast<int>(Columns.size())) : 1;
}

QVariant TListModel::data(const QModelIndex& Index, int Role) const
{
    // Guards the calls below as well: StateImage indexes Rows without a check of its own.
    if (!Index.isValid() || Index.row() >= static_cast<int>(Rows.size()))
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    // Editing and display share one text, so an editor opens with the caption as shown.
    case Qt::ToolTipRole: return Q(FView->AskText(Index.row(), Index.column()));
    case Qt::DecorationRole: return Index.column() == 0 ? FView->AskImage(Index.row()) : QVariant();
    case Qt::CheckStateRole: {
        if (Index.column() != 0 || !FView->Checkboxes())
            return {};
        // State image 0: the row shows no check box.
        const Cardinal Image = FView->StateImage(Index.row());
        return Image == 0 ? QVariant() : QVariant(Image == 2 ? Qt::Checked : Qt::Unchecked);
    }
    case Qt::FontRole:
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: return FView->CustomDrawnAttribute(Index.row(), Role);
    case Qt::TextAlignmentRole: {
        const std::size_t Column = static_cast<std::size_t>(Index.column());
        // A column without an entry occurs when none is inserted yet, since columnCount still says
        // 1.
        const int Format = Column < Columns.size() ? Columns[Column].Format : LVCFMT_LEFT;
        const Qt::Alignment Horizontal = Format == LVCFMT_RIGHT    ? Qt::AlignRight
                                         : Format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
        return QVariant::fromValue(Horizontal | Qt::AlignVCenter);
    }
    default: return {};
    }
}

// Qt comes here when the user clicks a check box or commits an editor. A new caption is not
// stored: it goes to the control with LVN_ENDLABELEDITW, and the next request for the text shows
// what the control made of it.
bool TListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || Index.column() != 0)
        return false;
    if (Role == Qt::CheckStateRole) {
        FView->SetStateImage(Index.row(), Value.toInt() == Qt::Checked ? 2 : 1);
        return true;
    }
    if (Role == Qt::EditRole) {
        // The control takes the text as the caption and shows it again.
        const WideString Text = FromQ(Value.toString());
        FView->EndEdit(Index.row(), &Text);
        return true;
    }
    return false;
}

QVariant TListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 ||
        Section >= static_cast<int>(Columns.size()))
        return {};
    return Columns[static_cast<std::size_t>(Section)].Text;
}

Qt::ItemFlags TListModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == 0 && FView->EditLabels())
        Flags |= Qt::ItemIsEditable;
    // The row is checked before StateImage, which does not do so itself. A row with state image 0
    // has no box to click.
    if (Index.column() == 0 && FView->Checkboxes() && Index.row() < static_cast<int>(Rows.size()) &&
        FView->StateImage(Index.row()) != 0)
        Flags |= Qt::ItemIsUserCheckable;
    return Flags;
}

TListViewWidget::TListViewWidget(QWidget* Parent, DWORD Style) : QTreeView(Parent), FModel(this), FStyle(Style)
{
    // Has to come before the connection to selectionModel() below, because setModel creates a new
    // selection model.
    setModel(&FModel);
    if (OwnerDraw())
        setItemDelegate(new TRowDrawDelegate(this));
    else
        setItemDelegate(new TCellDelegate(this));
    // Clicks on the rows are the control's mouse messages too.
    QtAddWindowPart(this, viewport());
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Otherwise Qt would measure row after row, and each measurement asks the control for texts.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode((Style & LVS_SINGLESEL) ? SingleSelection : ExtendedSelection);
    setEditTriggers(EditLabels() ? (EditKeyPressed | SelectedClicked) : NoEditTriggers);
    setHeaderHidden(!Report());
    // A stretched last column would take a width that the control did not set.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable((Style & LVS_NOSORTHEADER) == 0);
    // A click only tells the control; the rows move when it sends LVM_SORTITEMS.
    QObject::connect(header(), &QHeaderView::sectionClicked, [this](int Section) {
        NMLISTVIEW Click;
        Click.hdr.code = LVN_COLUMNCLICK;
        Click.iSubItem = Section;
        Notify(Click.hdr);
    });
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header(), &QHeaderView::customContextMenuRequested,
                     [this](const QPoint& Position) { HeaderRightClicked(Position); });
    // Can also run for the single section that a report view has before a column is inserted;
    // Columns has no entry for it, so it is passed over.
    QObject::connect(header(), &QHeaderView::sectionResized, [this](int Section, int, int Size) {
        // Only a width the user gives; the control's own it knows.
        if (FApplying || Section >= static_cast<int>(FModel.Columns.size()))
            return;
        // Stored before the control is told, so that a later ApplyColumns keeps the user's width.
        FModel.Columns[static_cast<std::size_t>(Section)].Width = Size;
        HDITEMW Item;
        Item.mask = HDI_WIDTH;
        Item.cxy = Size;
        NMHEADERW Track;
        Track.hdr.code = HDN_ENDTRACKW;
        Track.iItem = Section;
        Track.pitem = &Item;
        Notify(Track.hdr);
    });
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged,
                     [this](const QItemSelection& Selected, const QItemSelection& Deselected) {
                         SelectionChanged(Selected, Deselected);
                     });
}

QVariant TListViewWidget::CustomDrawnAttribute(int Row, int Role) const
{
    if (Row != FDrawnRow)
        return {};
    switch (Role) {
    case Qt::FontRole: return FDrawnFont;
    case Qt::ForegroundRole: return FDrawnText;
    case Qt::BackgroundRole: return FDrawnBack;
    default: return {};
    }
}

QRect TListViewWidget::RowBounds(int Row) const
{
    QRect R = visualRect(FModel.index(Row, 0));
    for (int Column = 1; Column < FModel.columnCount({}); ++Column)
        R = R.united(visualRect(FModel.index(Row, Column)));
    return R;
}

void TListViewWidget::HeaderRightClicked(const QPoint& Position)
{
    NMHEADERRCLICK Click;
    Click.hdr.code = NM_RCLICK;
    // -1 when the click is beyond the last column.
    Click.iItem = header()->logicalIndexAt(Position);
    // In the rows' coordinates, as every other point of the control is.
    const QPoint Client = viewport()->mapFrom(this, header()->mapTo(this, Position));
    // The header lies above the rows, so the y handed over is negative.
    Click.ptAction = TPoint{Client.x(), Client.y()};
    Notify(Click.hdr);
}

// Asks once per paint whether the control wants a say in each row; drawRow reads the answer from
// FPaintDraw. An owner-drawn view skips the question, as its delegate has the control draw the
// rows.
void TListViewWidget::paintEvent(QPaintEvent* Event)
{
    NMLVCUSTOMDRAW Draw;
    Draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    Draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    FPaintDraw = OwnerDraw() ? CDRF_DODEFAULT : Notify(Draw.nmcd.hdr);
    QTreeView::paintEvent(Event);
}

// Lends Painter to the control as an HDC for one notification. The painter is saved around the
// call, and both it and the DC are put back also when the control throws, so later rows start from
// unchanged settings. Draw belongs to the caller, who reads from it the colours the control left.
// Row has to be a valid index.
LRESULT TListViewWidget::NotifyCustomDraw(DWORD Stage, QPainter* Painter, const QRect& Bounds, int Row,
                                          Cardinal ItemState, NMLVCUSTOMDRAW& Draw)
{
    Painter->save();
    HDC DC = QtCreatePainterDC(Painter);
    Draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    Draw.nmcd.dwDrawStage = Stage;
    Draw.nmcd.hdc = DC;
    // Right and bottom are exclusive here, while QRect::right() is left + width - 1, so both are
    // computed from the size.
    Draw.nmcd.rc = TRect{Bounds.left(), Bounds.top(), Bounds.left() + Bounds.width(), Bounds.top() + Bounds.height()};
    Draw.nmcd.dwItemSpec = static_cast<std::uintptr_t>(Row);
    Draw.nmcd.uItemState = ItemState;
    Draw.nmcd.lItemlParam = FModel.Rows[static_cast<std::size_t>(Row)].Param;
    LRESULT Result = CDRF_DODEFAULT;
    try {
        Result = Notify(Draw.nmcd.hdr);
        // SetFont only stores the font in the DC, so it has to be fetched before the DC is
        // deleted.
        if (Result & CDRF_NEWFONT)
            FDrawnFont = QtDCFont(DC);
    } catch (...) {
        WidgetSet().DeleteDC(DC);
        Painter->restore();
        throw;
    }
    WidgetSet().DeleteDC(DC);
    Painter->restore();
    return Result;
}

// Draws a row in up to three steps: the control gets CDDS_ITEMPREPAINT, Qt draws the row unless
// the answer has CDRF_SKIPDEFAULT, and CDDS_ITEMPOSTPAINT follows if the answer asks for it. While
// Qt draws, its delegate asks the model for font and colours; FDrawnRow makes CustomDrawnAttribute
// give the control's for this row alone. It goes back to -1 afterwards, so that later requests get
// the view's own.
void TListViewWidget::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const int Row = Index.row();
    if ((FPaintDraw & CDRF_NOTIFYITEMDRAW) == 0 || Row < 0 || Row >= static_cast<int>(FModel.Rows.size())) {
        QTreeView::drawRow(Painter, Option, Index);
        return;
    }
    // Qt paints through const members; the row's drawing is the control's
    // conversation, which changes only what this row is drawn with.
    auto* Self = const_cast<TListViewWidget*>(this);
    Cardinal ItemState = 0;
    if (FModel.Rows[static_cast<std::size_t>(Row)].State & LVIS_SELECTED)
        ItemState |= CDIS_SELECTED;
    if (hasFocus() && currentIndex().row() == Row)
        ItemState |= CDIS_FOCUS;
    NMLVCUSTOMDRAW Draw;
    const LRESULT Answer = Self->NotifyCustomDraw(CDDS_ITEMPREPAINT, Painter, RowBounds(Row), Row, ItemState, Draw);
    if ((Answer & CDRF_SKIPDEFAULT) == 0) {
        // The colours count only together with CDRF_NEWFONT; without it the row keeps the look of
        // the view.
        if (Answer & CDRF_NEWFONT) {
            Self->FDrawnText = QColor(Draw.clrText & 0xFF, (Draw.clrText >> 8) & 0xFF, (Draw.clrText >> 16) & 0xFF);
            Self->FDrawnBack = QColor(Draw.clrTextBk & 0xFF, (Draw.clrTextBk >> 8) & 0xFF, (Draw.clrTextBk >> 16) & 0xFF);
            Self->FDrawnRow = Row;
        }
        QStyleOptionViewItem RowOption = Option;
        if (Answer & CDRF_NEWFONT)
            RowOption.font = FDrawnFont;
        QTreeView::drawRow(Painter, RowOption, Index);
        Self->FDrawnRow = -1;
    }
    // Sent also when the control skipped the default drawing.
    if (Answer & CDRF_NOTIFYPOSTPAINT) {
        NMLVCUSTOMDRAW After;
        Self->NotifyCustomDraw(CDDS_ITEMPOSTPAINT, Painter, RowBounds(Row), Row, ItemState, After);
    }
}

QVariant TListViewWidget::AskImage(int Row)
{
    // Large images serve only the icon view, and only when such a list is set; otherwise the small
    // list is used.
    const bool Icons = (FStyle & LVS_TYPEMASK) == LVS_ICON;
    TCustomImageList* Images = Icons && FLargeImages != nullptr ? FLargeImages : FSmallImages;
    if (Images == nullptr || Row < 0 || Row >= static_cast<int>(FModel.Rows.size()))
        return {};
    NMLVDISPINFOW Info;
    Info.hdr.code = LVN_GETDISPINFOW;
    Info.item.mask = LVIF_IMAGE;
    Info.item.iItem = Row;
    // Stays -1 when the control names no image, and the range check below then gives an empty
    // answer.
    Info.item.iImage = -1;
    Info.item.lParam = FModel.Rows[static_cast<std::size_t>(Row)].Param;
    Notify(Info.hdr);
    if (Info.item.iImage < 0 || Info.item.iImage >= Images->Count())
        return {};
    TBitmap Image;
    Images->GetBitmap(Info.item.iImage, &Image);
    // The pixmap has its own pixels, so it outlives the local TBitmap. The bitmap's handle is the
    // address of a QImage.
    return QPixmap::fromImage(*reinterpret_cast<QImage*>(Image.Handle()));
}

LRESULT TListViewWidget::Notify(NMHDR& Header)
{
    // A window handle is the address of the QWidget, so the pointer is converted to that base
    // class before it is reinterpreted.
    Header.hwndFrom = reinterpret_cast<HWND>(static_cast<QWidget*>(this));
    return SendNotify(Header);
}

// The control writes the text into Buffer. That starts as zeros, so a request left unanswered
// yields an empty text, and the result is cut at the first zero. A row out of range gives an empty
// text without asking.
WideString TListViewWidget::AskText(int Row, int Column)
{
    if (Row < 0 || Row >= static_cast<int>(FModel.Rows.size()))
        return {};
    WideString Buffer(TextBufferSize, u'\0');
    NMLVDISPINFOW Info;
    Info.hdr.code = LVN_GETDISPINFOW;
    Info.item.mask = LVIF_TEXT;
    Info.item.iItem = Row;
    Info.item.iSubItem = Column;
    Info.item.pszText = Buffer.data();
    Info.item.cchTextMax = TextBufferSize;
    Info.item.lParam = FModel.Rows[static_cast<std::size_t>(Row)].Param;
    Notify(Info.hdr);
    Buffer.resize(std::char_traits<WideChar>::length(Buffer.c_str()));
    return Buffer;
}

// Row has to be valid. The state image sits in bits 12 to 15, so the shift gives its index: 0x2000
// is 2, the checked box.
Cardinal TListViewWidget::StateImage(int Row)
{
    Cardinal State = FModel.Rows[static_cast<std::size_t>(Row)].State;
    if (OwnerData()) {
        // Owner data: the control knows each row's check mark.
        NMLVDISPINFOW Info;
        Info.hdr.code = LVN_GETDISPINFOW;
        Info.item.mask = LVIF_STATE;
        Info.item.iItem = Row;
        Info.item.stateMask = LVIS_STATEIMAGEMASK;
        Notify(Info.hdr);
        State = Info.item.state;
    }
    return (State & LVIS_STATEIMAGEMASK) >> 12;
}

// Replaces the state image and keeps the other bits: 0x1002, selected and unchecked, becomes
// 0x2002 for Image 2. The row is up to date before the control is told, as the control may react
// at once.
void TListViewWidget::SetStateImage(int Row, Cardinal Image)
{
    const Cardinal Old = FModel.Rows[static_cast<std::size_t>(Row)].State;
    const Cardinal New = (Old & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(static_cast<int>(Image));
    FModel.Rows[static_cast<std::size_t>(Row)].State = New;
    FModel.RowChanged(Row);
    NotifyState(Row, Old, New);
}

// The one way a changed state reaches the control. It stays silent while FApplying is set, since
// the control made that change itself, and when nothing changed, which also covers a row that is
// reported twice.
void TListViewWidget::NotifyState(int Row, Cardinal OldState, Cardinal NewState)
{
    if (FApplying || OldState == NewState)
        return;
    NMLISTVIEW Change;
    Change.hdr.code = LVN_ITEMCHANGED;
    Change.iItem = Row;
    Change.uOldState = OldState;
    Change.uNewState = NewState;
    Change.uChanged = LVIF_STATE;
    Change.lParam = FModel.Rows[static_cast<std::size_t>(Row)].Param;
    Notify(Change.hdr);
}

void TListViewWidget::SelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected)
{
    const auto Apply = [this](const QItemSelection& Ranges, bool Value) {
        // The rows are collected before the first notification, because the control may change the
        // list in answer. The check of the row number below passes over rows that went away
        // meanwhile.
        std::vector<int> Rows;
        for (const QItemSelectionRange& Range : Ranges)
            for (int Row = Range.top(); Row <= Range.bottom(); ++Row)
                Rows.push_back(Row);
        for (int Row : Rows) {
            if (Row >= static_cast<int>(FModel.Rows.size()))
                continue;
            const Cardinal Old = FModel.Rows[static_cast<std::size_t>(Row)].State;
            const Cardinal New = Value ? (Old | LVIS_SELECTED) : (Old & ~LVIS_SELECTED);
            FModel.Rows[static_cast<std::size_t>(Row)].State = New;
            NotifyState(Row, Old, New);
        }
    };
    // Losses come before gains: when the selection moves from row 2 to row 5, the control hears
    // first of 2 and then of 5.
    Apply(Deselected, false);
    Apply(Selected, true);
}

// Takes the bits in Mask from State and leaves the others. Callers set FApplying first: select()
// runs SelectionChanged at once, which would otherwise tell the control of its own change.
void TListViewWidget::SetRowState(int Row, Cardinal State, Cardinal Mask)
{
    TRowState& Target = FModel.Rows[static_cast<std::size_t>(Row)];
    if (Mask & LVIS_SELECTED) {
        const bool Select = (State & LVIS_SELECTED) != 0;
        if (((Target.State & LVIS_SELECTED) != 0) != Select)
            selectionModel()->select(FModel.index(Row, 0), (Select ? QItemSelectionModel::Select
                                                                   : QItemSelectionModel::Deselect) |
                                                               QItemSelectionModel::Rows);
    }
    // NoUpdate moves the current row without touching the selection.
    if (Mask & LVIS_FOCUSED && State & LVIS_FOCUSED)
        selectionModel()->setCurrentIndex(FModel.index(Row, 0), QItemSelectionModel::NoUpdate);
    Target.State = (Target.State & ~Mask) | (State & Mask);
    if (Mask & LVIS_STATEIMAGEMASK)
        FModel.RowChanged(Row);
}

// Resetting the model empties Qt's selection without a signal, so the states in Rows are still
// intact and serve to select the rows again. Change runs between BeginReset and EndReset, where it
// may alter Rows and Columns freely. FApplying covers all of it, so neither the selecting nor the
// column widths are reported, and it is false at the end whatever it was before.
template <class F>
void TListViewWidget::Reset(F Change)
{
    FApplying = true;
    FModel.BeginReset();
    Change();
    FModel.EndReset();
    for (std::size_t Row = 0; Row < FModel.Rows.size(); ++Row)
        if (FModel.Rows[Row].State & LVIS_SELECTED)
            selectionModel()->select(FModel.index(static_cast<int>(Row), 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ApplyColumns();
    FApplying = false;
}

// Only a report view has a header with a section for each column; in the others the widths just
// stay in Columns.
void TListViewWidget::ApplyColumns()
{
    setHeaderHidden(!Report());
    if (!Report())
        return;
    for (std::size_t Column = 0; Column < FModel.Columns.size(); ++Column)
        header()->resizeSection(static_cast<int>(Column), FModel.Columns[Column].Width);
}

int TListViewWidget::ColumnWidth(int Column) const
{
    if (Report())
        return header()->sectionSize(Column);
    return FModel.Columns[static_cast<std::size_t>(Column)].Width;
}

// Width is a number of pixels or one of two requests to fit the contents, the second counting the
// header's text too. FApplying goes back to its former value, not to false, so the method also
// works inside a change that is already being applied.
void TListViewWidget::SetColumnWidth(int Column, LPARAM Width)
{
    const bool Applying = FApplying;
    FApplying = true;
    if (Width == LVSCW_AUTOSIZE)
        Width = sizeHintForColumn(Column);
    else if (Width == LVSCW_AUTOSIZE_USEHEADER)
        Width = std::max(sizeHintForColumn(Column), header()->sectionSizeHint(Column));
    FModel.Columns[static_cast<std::size_t>(Column)].Width = static_cast<int>(Width);
    if (Report())
        header()->resizeSection(Column, static_cast<int>(Width));
    FApplying = Applying;
}

// Compare gets the rows' Params, not their indexes, and runs while the model is being reset. The
// state moves along with its row, so the same items are selected at their new places. Rows that
// compare equal keep their order.
void TListViewWidget::SortRows(PFNLVCOMPARE Compare, LPARAM SortData)
{
    Reset([&] {
        std::stable_sort(FModel.Rows.begin(), FModel.Rows.end(),
                         [&](const TRowState& A, const TRowState& B) { return Compare(A.Param, B.Param, SortData) < 0; });
    });
}

// A null Text tells the control that the edit was cancelled. The text is copied because pszText
// needs a writable buffer.
void TListViewWidget::EndEdit(int Row, const WideString* Text)
{
    WideString Copy = Text != nullptr ? *Text : WideString();
    NMLVDISPINFOW Info;
    Info.hdr.code = LVN_ENDLABELEDITW;
    Info.item.mask = LVIF_TEXT;
    Info.item.iItem = Row;
    Info.item.pszText = Text != nullptr ? Copy.data() : nullptr;
    Info.item.lParam = Row < static_cast<int>(FModel.Rows.size()) ? FModel.Rows[static_cast<std::size_t>(Row)].Param : 0;
    Notify(Info.hdr);
}

// Qt also calls this for events that open no editor, so the control is asked only when one would
// open; an answer other than 0 refuses the edit. AllEditTriggers is what LVM_EDITLABELW passes, so
// the control's own request does not depend on the triggers set for the user.
bool TListViewWidget::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event)
{
    const bool Opens = Index.isValid() && Index.column() == 0 && EditLabels() && state() != EditingState &&
                       (Trigger == AllEditTriggers || (editTriggers() & Trigger) != 0);
    if (Opens) {
        NMLVDISPINFOW Info;
        Info.hdr.code = LVN_BEGINLABELEDITW;
        Info.item.iItem = Index.row();
        Info.item.lParam = FModel.Rows[static_cast<std::size_t>(Index.row())].Param;
        if (Notify(Info.hdr) != 0)
            return false;
        FEditRow = Index.row();
    }
    return QTreeView::edit(Index, Trigger, Event);
}

// A committed text has already gone out through setData. Only a cancelled edit, which Qt marks
// with RevertModelCache, is reported here.
void TListViewWidget::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    QTreeView::closeEditor(Editor, Hint);
    if (Hint == QAbstractItemDelegate::RevertModelCache)
        EndEdit(FEditRow, nullptr);
}

// In an owner-data view keys typed within the input interval add up: A and soon after n search for
// An, while after a longer pause n starts anew. The search begins at the current row, or at 0 when
// there is none. An answer outside the rows leaves the current row as it is.
void TListViewWidget::keyboardSearch(const QString& Search)
{
    if (!OwnerData()) {
        QTreeView::keyboardSearch(Search);
        return;
    }
    // Owner data: the control finds the row that starts with what was typed.
    if (!FSearchTimer.isValid() || FSearchTimer.elapsed() > QApplication::keyboardInputInterval())
        FSearch.clear();
    FSearch += Search;
    FSearchTimer.restart();
    const WideString Text = FromQ(FSearch);
    NMLVFINDITEMW Find;
    Find.hdr.code = LVN_ODFINDITEMW;
    Find.iStart = std::max(0, currentIndex().row());
    Find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
    Find.lvfi.psz = Text.c_str();
    const auto Row = static_cast<int>(Notify(Find.hdr));
    if (Row >= 0 && Row < static_cast<int>(FModel.Rows.size()))
        setCurrentIndex(FModel.index(Row, 0));
}

// Carries out one LVM_ request. True means handled, with any answer in M.Result; false leaves the
// message to the caller. WParam is a row for some messages and a column for others, hence the two
// range checks on one number. Count and Columns are taken on entry and do not follow changes made
// further down.
bool TListViewWidget::Message(TMessage& M)
{
    const int Count = static_cast<int>(FModel.Rows.size());
    const auto Row = static_cast<int>(static_cast<std::intptr_t>(M.WParam));
    const bool ValidRow = Row >= 0 && Row < Count;
    const int Columns = static_cast<int>(FModel.Columns.size());
    const bool ValidColumn = Row >= 0 && Row < Columns; // WParam as a column
    switch (M.Msg) {
    case LVM_GETITEMCOUNT: M.Result = Count; return true;
    case LVM_SETIMAGELIST: {
        TCustomImageList*& Slot = M.WParam == LVSIL_SMALL ? FSmallImages : FLargeImages;
        // The result is the list that was set before.
        M.Result = reinterpret_cast<LRESULT>(std::exchange(Slot, reinterpret_cast<TCustomImageList*>(M.LParam)));
        // The icon size follows the list that AskImage takes its images from.
        if (TCustomImageList* Shown = (FStyle & LVS_TYPEMASK) == LVS_ICON && FLargeImages != nullptr ? FLargeImages
                                                                                                    : FSmallImages)
            setIconSize(QSize(Shown->Width(), Shown->Height()));
        viewport()->update();
        return true;
    }
    case LVM_SETITEMCOUNT:
        // All rows start anew with Param 0 and no state, so an earlier selection is gone.
        Reset([&] { FModel.Rows.assign(M.WParam, TRowState{}); });
        return true;
    case LVM_INSERTITEMW: {
        const auto& Item = *reinterpret_cast<const LVITEMW*>(M.LParam);
        // An index past the end appends: 100 in a list of 5 rows inserts at 5, and the result says
        // so.
        const int At = std::clamp(Item.iItem, 0, Count);
        FApplying = true;
        FModel.BeginInsert(At);
        FModel.Rows.insert(FModel.Rows.begin() + At, TRowState{Item.lParam, 0});
        FModel.EndInsert();
        SetRowState(At, Item.state, Item.stateMask);
        FApplying = false;
        M.Result = At;
        return true;
    }
    case LVM_DELETEITEM:
        if (ValidRow) {
            // Qt deselects the row as it is removed; FApplying keeps that from reaching the
            // control.
            FApplying = true;
            FModel.BeginRemove(Row);
            FModel.Rows.erase(FModel.Rows.begin() + Row);
            FModel.EndRemove();
            FApplying = false;
        }
        M.Result = ValidRow;
        return true;
    case LVM_DELETEALLITEMS:
        Reset([&] { FModel.Rows.clear(); });
        M.Result = 1;
        return true;
    case LVM_SETITEMSTATE: {
        const auto& Item = *reinterpret_cast<const LVITEMW*>(M.LParam);
        FApplying = true;
        // A WParam of -1 addresses all rows.
        if (M.WParam == static_cast<WPARAM>(-1))
            for (int Each = 0; Each < Count; ++Each)
                SetRowState(Each, Item.state, Item.stateMask);
        else if (ValidRow)
            SetRowState(Row, Item.state, Item.stateMask);
        FApplying = false;
        M.Result = 1;
        return true;
    }
    case LVM_GETITEMSTATE: {
        Cardinal State = ValidRow ? FModel.Rows[static_cast<std::size_t>(Row)].State : 0;
        // In an owner-data view the check mark is the control's to know. It is asked only when
        // LParam wants those bits, which saves a notification otherwise.
        if (ValidRow && OwnerData() && (M.LParam & LVIS_STATEIMAGEMASK))
            State = (State & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(static_cast<int>(StateImage(Row)));
        M.Result = static_cast<LRESULT>(State & static_cast<Cardinal>(M.LParam));
        return true;
    }
    case LVM_GETNEXTITEM: {
        M.Result = -1;
        // Begins after Row, so -1 finds the first: with rows 2 and 4 selected, -1 gives 2, 2 gives
        // 4 and 4 gives -1.
        for (int Next = Row + 1; Next < Count; ++Next)
            if ((M.LParam & LVNI_SELECTED) == 0 || (FModel.Rows[static_cast<std::size_t>(Next)].State & LVIS_SELECTED)) {
                M.Result = Next;
                break;
            }
        return true;
    }
    // Both only cause a redraw, as the new text is then asked of the control.
    case LVM_SETITEMTEXTW:
    case LVM_UPDATE:
        if (ValidRow)
            FModel.RowChanged(Row);
        M.Result = ValidRow;
        return true;
    case LVM_GETITEMRECT: {
        auto& Bounds = *reinterpret_cast<TRect*>(M.LParam);
        M.Result = 0;
        // Left carries the kind of rectangle wanted, so it is read before Bounds is overwritten.
        // Kinds other than LVIR_BOUNDS get the result 0.
        if (ValidRow && Bounds.Left == LVIR_BOUNDS) {
            const QRect R = RowBounds(Row);
            Bounds = TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
            M.Result = 1;
        }
        return true;
    }
    case LVM_REDRAWITEMS: {
        // Both ends are clipped to the rows there are; in an empty list Last is -1 and the loop
        // does not run.
        const int Last = std::min(static_cast<int>(M.LParam), Count - 1);
        for (int Each = std::max(0, Row); Each <= Last; ++Each)
            FModel.RowChanged(Each);
        M.Result = 1;
        return true;
    }
    case LVM_GETITEMTEXTW: {
        auto& Item = *reinterpret_cast<LVITEMW*>(M.LParam);
        const WideString Text = ValidRow ? AskText(Row, Item.iSubItem) : WideString();
        M.Result = 0;
        if (Item.pszText != nullptr && Item.cchTextMax > 0) {
            // One place is kept for the terminator, which the result does not count: with
            // cchTextMax 5 a longer text is cut to 4 characters and the result is 4.
            const auto Length = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(Item.cchTextMax) - 1);
            std::copy_n(Text.data(), Length, Item.pszText);
            Item.pszText[Length] = 0;
            M.Result = static_cast<LRESULT>(Length);
        }
        return true;
    }
    case LVM_INSERTCOLUMNW: {
        const auto& Column = *reinterpret_cast<const LVCOLUMNW*>(M.LParam);
        const int At = std::clamp(Row, 0, Columns);
        // A reset and not a column insertion, because columnCount says 1 both before and after the
        // first column comes in.
        Reset([&] {
            FModel.Columns.insert(FModel.Columns.begin() + At,
                                  THeaderColumn{Column.pszText != nullptr ? Q(Column.pszText) : QString(), Column.cx, Column.fmt});
        });
        M.Result = At;
        return true;
    }
    case LVM_SETCOLUMNW: {
        if (!ValidColumn)
            return true;
        const auto& Column = *reinterpret_cast<const LVCOLUMNW*>(M.LParam);
        THeaderColumn& Target = FModel.Columns[static_cast<std::size_t>(Row)];
        if (Column.mask & LVCF_TEXT)
            Target.Text = Column.pszText != nullptr ? Q(Column.pszText) : QString();
        if (Column.mask & LVCF_FMT)
            Target.Format = Column.fmt;
        // SetColumnWidth sets FApplying itself, so this width does not come back as HDN_ENDTRACKW.
        if (Column.mask & LVCF_WIDTH)
            SetColumnWidth(Row, Column.cx);
        emit FModel.headerDataChanged(Qt::Horizontal, Row, Row);
        // The alignment is part of each cell's data, so the cells are refreshed along with the
        // header.
        if (Count > 0)
            emit FModel.dataChanged(FModel.index(0, 0), FModel.index(Count - 1, FModel.columnCount({}) - 1));
        M.Result = 1;
        return true;
    }
    case LVM_GETCOLUMNW: {
        auto& Column = *reinterpret_cast<LVCOLUMNW*>(M.LParam);
        if (!ValidColumn)
            return true;
        const THeaderColumn& Source = FModel.Columns[static_cast<std::size_t>(Row)];
        Column.fmt = Source.Format;
        // Format and width are filled in whatever the mask says; the text needs LVCF_TEXT and a
        // buffer.
        Column.cx = ColumnWidth(Row);
        if ((Column.mask & LVCF_TEXT) && Column.pszText != nullptr && Column.cchTextMax > 0) {
            const WideString Text = FromQ(Source.Text);
            const auto Length = std::min<std::size_t>(Text.size(), static_cast<std::size_t>(Column.cchTextMax) - 1);
            std::copy_n(Text.data(), Length, Column.pszText);
            Column.pszText[Length] = 0;
        }
        M.Result = 1;
        return true;
    }
    case LVM_DELETECOLUMN:
        if (ValidColumn)
            Reset([&] { FModel.Columns.erase(FModel.Columns.begin() + Row); });
        M.Result = ValidColumn;
        return true;
    case LVM_GETCOLUMNWIDTH: M.Result = ValidColumn ? ColumnWidth(Row) : 0; return true;
    case LVM_SETCOLUMNWIDTH:
        if (ValidColumn)
            SetColumnWidth(Row, M.LParam);
        M.Result = ValidColumn;
        return true;
    case LVM_SORTITEMS:
        // LParam holds the compare function and WParam the value that is passed through to it.
        SortRows(reinterpret_cast<PFNLVCOMPARE>(M.LParam), static_cast<LPARAM>(M.WParam));
        M.Result = 1;
        return true;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A mask of 0 means all bits. Otherwise the bits outside it stay: a style of 0x24 with
        // mask 0x4 and LParam 0 becomes 0x20. The result is the style before the change.
        const DWORD Mask = M.WParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(M.WParam);
        M.Result = static_cast<LRESULT>(FExStyle);
        FExStyle = (FExStyle & ~Mask) | (static_cast<DWORD>(M.LParam) & Mask);
        // Check boxes appear in column 0 only, so the refresh stops there.
        if (Count > 0)
            emit FModel.dataChanged(FModel.index(0, 0), FModel.index(Count - 1, 0));
        return true;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: M.Result = static_cast<LRESULT>(FExStyle); return true;
    case LVM_EDITLABELW:
        M.Result = 0;
        if (ValidRow) {
            // Makes the row current without selecting it. The result stays 0 when the control
            // refuses the edit or the labels cannot be edited.
            selectionModel()->setCurrentIndex(FModel.index(Row, 0), QItemSelectionModel::NoUpdate);
            M.Result = edit(FModel.index(Row, 0), AllEditTriggers, nullptr) ? 1 : 0;
        }
        return true;
    default: return false;
    }
}
} // namespace

QWidget* QtCreateListView(QWidget* Parent, DWORD Style)
{
    return new TListViewWidget(Parent, Style);
}

// False for a widget that is not a list view and for a message that the view does not handle.
bool QtListViewMessage(QWidget* Widget, TMessage& Message)
{
    auto* View = dynamic_cast<TListViewWidget*>(Widget);
    return View != nullptr && View->Message(Message);
}
