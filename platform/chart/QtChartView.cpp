// TChart's view on Qt Charts: a QChartView filling the control's window.
// One colour per bar comes from a stacked series with one set per point,
// each set holding its value at its own category only; the marks are our
// own items, placed over their points whenever the plot area moves.
#include "Chart.h"
#include "ChartView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

QString ToQString(const WideString& Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}

QColor ToQColor(TColor Color)
{
    const TColor Rgb = ColorToRGB(Color);
    return QColor(Rgb & 0xFF, (Rgb >> 8) & 0xFF, (Rgb >> 16) & 0xFF);
}

// A mark of a bar or line point: framed text above the point.
struct TMark {
    QAbstractSeries* Series;
    QPointF Point;
    int ArrowLength;
    QGraphicsSimpleTextItem* Text;
    QGraphicsRectItem* Frame;
};

class TQtChartView : public TChartView, private QObject {
public:
    explicit TQtChartView(HWND Parent)
    {
        FView = new QChartView(reinterpret_cast<QWidget*>(Parent));
        FView->setRenderHint(QPainter::Antialiasing);
        FView->installEventFilter(this);
        FView->show();
    }
    ~TQtChartView() override { delete FView; }

    void SetBounds(int Width, int Height) override { FView->setGeometry(0, 0, Width, Height); }

    // A chart out of sight (a page behind another, a window not yet shown)
    // is built when it comes into sight, from the series as they are then:
    // a chart that follows the current row would otherwise be built at every
    // move for nobody.
    void Show(const TChart& Chart) override
    {
        FPending = &Chart;
        if (FView->isVisible())
            Build();
    }

private:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == FView && Event->type() == QEvent::Show && FPending != nullptr)
            Build();
        return false;
    }

    void Build()
    {
        const TChart& Chart = *std::exchange(FPending, nullptr);
        Clear();
        FChart->setTitle(Chart.TitleVisible ? ToQString(Chart.Title) : QString());
        FChart->legend()->setVisible(Chart.LegendVisible);
        ShowBackground(Chart);

        QStringList Categories;
        double Low = 0, High = 0;
        for (int s = 0; s < Chart.SeriesCount(); ++s) {
            const TChartSeries& Series = *Chart.Series(s);
            if (Series.Kind() == TChartSeriesKind::Pie)
                continue;
            if (Categories.isEmpty())
                for (const TChartPoint& Point : Series.Points) {
                    // The axis keeps one category per distinct text; a label
                    // seen before (a month of another year) is made distinct
                    // by invisible zero-width spaces.
                    QString Category = ToQString(Point.Label);
                    while (Categories.contains(Category))
                        Category += QChar(0x200B);
                    Categories << Category;
                }
            for (const TChartPoint& Point : Series.Points) {
                Low = std::min(Low, Point.Value);
                High = std::max(High, Point.Value);
            }
        }

        QBarCategoryAxis* AxisX = nullptr;
        QValueAxis* AxisY = nullptr;
        if (!Categories.isEmpty()) {
            AxisX = new QBarCategoryAxis();
            AxisX->append(Categories);
            // Every label keeps its whole text.
            AxisX->setTruncateLabels(false);
            AxisY = new QValueAxis();
            AxisY->setRange(Low, High > Low ? High : Low + 1);
            AxisY->applyNiceNumbers();
            AxisY->setLabelFormat(QStringLiteral("%.0f"));
            for (QAbstractAxis* Axis : {static_cast<QAbstractAxis*>(AxisX), static_cast<QAbstractAxis*>(AxisY)}) {
                Axis->setGridLineVisible(Chart.AxisGridsVisible);
                FChart->addAxis(Axis, Axis == AxisX ? Qt::AlignBottom : Qt::AlignLeft);
            }
        }

        for (int s = 0; s < Chart.SeriesCount(); ++s) {
            const TChartSeries& Series = *Chart.Series(s);
            switch (Series.Kind()) {
            case TChartSeriesKind::Bar:
                AddBars(Series, AxisX, AxisY);
                break;
            case TChartSeriesKind::Line:
                AddLine(Series, AxisX, AxisY);
                break;
            case TChartSeriesKind::Pie:
                AddPie(Series);
                break;
            }
        }
        PlaceMarks();
    }

    // A chart of its own for every showing: the toolkit removes the items of
    // what it no longer shows only later, and they would be drawn meanwhile.
    // The view gives up the chart it held, the first time the one it made
    // for itself: it is ours to delete.
    void Clear()
    {
        FMarks.clear();
        QChart* Old = FView->chart();
        FChart = new QChart();
        QObject::connect(FChart, &QChart::plotAreaChanged, FChart, [this](const QRectF&) { PlaceMarks(); });
        FView->setChart(FChart);
        delete Old;
    }

    void ShowBackground(const TChart& Chart)
    {
        if (Chart.ParentBackground) {
            FChart->setBackgroundVisible(false);
            FView->setBackgroundBrush(Qt::NoBrush);
            FView->setStyleSheet(QStringLiteral("background: transparent"));
            FView->viewport()->setAutoFillBackground(false);
        } else {
            FChart->setBackgroundVisible(true);
            FChart->setBackgroundBrush(ToQColor(Chart.Color()));
            FView->setBackgroundBrush(ToQColor(Chart.Color()));
        }
    }

    void AddBars(const TChartSeries& Series, QBarCategoryAxis* AxisX, QValueAxis* AxisY)
    {
        auto* Bars = new QStackedBarSeries();
        for (int i = 0; i < Series.Count(); ++i) {
            auto* Set = new QBarSet(ToQString(Series.Points[static_cast<std::size_t>(i)].Label));
            QList<qreal> Values(Series.Count(), 0.0);
            Values[i] = Series.Points[static_cast<std::size_t>(i)].Value;
            Set->append(Values);
            Set->setColor(ToQColor(Series.PointColor(i)));
            Set->setBorderColor(ToQColor(Series.PointColor(i)).darker());
            Bars->append(Set);
        }
        Bars->setBarWidth(0.7);
        Attach(Bars, AxisX, AxisY);
        AddMarks(Series, Bars);
    }

    void AddLine(const TChartSeries& Series, QBarCategoryAxis* AxisX, QValueAxis* AxisY)
    {
        if (Series.Count() == 0)
            return;
        auto* Line = new QLineSeries();
        for (int i = 0; i < Series.Count(); ++i)
            Line->append(i, Series.Points[static_cast<std::size_t>(i)].Value);
        QPen Pen(ToQColor(Series.PointColor(0)));
        Pen.setWidth(2);
        Line->setPen(Pen);
        Attach(Line, AxisX, AxisY);
        // The legend lists the points' colours; a line has none of its own.
        for (QLegendMarker* Marker : FChart->legend()->markers(Line))
            Marker->setVisible(false);
        AddMarks(Series, Line);
    }

    void AddPie(const TChartSeries& Series)
    {
        auto* Pie = new QPieSeries();
        for (int i = 0; i < Series.Count(); ++i) {
            const TChartPoint& Point = Series.Points[static_cast<std::size_t>(i)];
            QPieSlice* Slice = Pie->append(ToQString(Point.Label), std::max(0.0, Point.Value));
            Slice->setColor(ToQColor(Series.PointColor(i)));
            if (Series.Marks != TChartMarks::None) {
                Slice->setLabel(ToQString(Series.MarkText(i)));
                Slice->setLabelVisible(true);
            }
        }
        Pie->setPieSize(0.7);
        FChart->addSeries(Pie);
        // The legend names the groups while the slices show their marks.
        const QList<QLegendMarker*> Markers = FChart->legend()->markers(Pie);
        for (int i = 0; i < Markers.size() && i < Series.Count(); ++i)
            Markers[i]->setLabel(ToQString(Series.Points[static_cast<std::size_t>(i)].Label));
    }

    void Attach(QAbstractSeries* Series, QBarCategoryAxis* AxisX, QValueAxis* AxisY)
    {
        FChart->addSeries(Series);
        if (AxisX) {
            Series->attachAxis(AxisX);
            Series->attachAxis(AxisY);
        }
    }

    void AddMarks(const TChartSeries& Series, QAbstractSeries* Drawn)
    {
        if (Series.Marks == TChartMarks::None)
            return;
        for (int i = 0; i < Series.Count(); ++i) {
            TMark Mark{Drawn, QPointF(i, Series.Points[static_cast<std::size_t>(i)].Value), Series.MarksArrowLength,
                       new QGraphicsSimpleTextItem(ToQString(Series.MarkText(i)), FChart), nullptr};
            if (Series.MarksFrame) {
                Mark.Frame = new QGraphicsRectItem(FChart);
                Mark.Frame->setBrush(QColor(255, 255, 225));
                Mark.Frame->setPen(QPen(Qt::black));
            }
            Mark.Text->setZValue(11);
            if (Mark.Frame)
                Mark.Frame->setZValue(10);
            FMarks.push_back(Mark);
        }
    }

    void PlaceMarks()
    {
        for (const TMark& Mark : FMarks) {
            const QPointF At = FChart->mapToPosition(Mark.Point, Mark.Series);
            const QRectF Box = Mark.Text->boundingRect();
            const QPointF TopLeft(At.x() - Box.width() / 2, At.y() - Mark.ArrowLength - Box.height());
            Mark.Text->setPos(TopLeft);
            if (Mark.Frame)
                Mark.Frame->setRect(QRectF(TopLeft, Box.size()).adjusted(-2, -1, 2, 1));
        }
    }

    QChartView* FView;
    QChart* FChart = nullptr;
    // The chart whose showing waits until the view is in sight.
    const TChart* FPending = nullptr;
    std::vector<TMark> FMarks;
};

} // namespace

std::unique_ptr<TChartView> CreateChartView(HWND Parent) { return std::make_unique<TQtChartView>(Parent); }
