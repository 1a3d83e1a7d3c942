// analysis_bench [contacts]: the analysis window's first chart (average
// monthly gifts by state, the five largest states and "Misc") on a database
// of 50,000 contacts and 500,000 gifts, against the chart's own SQL stepped
// through on the database engine.
//
// Builds the database through the tables (see BenchPartnerDatabase.h), gives
// the contacts fifty states and average monthly gifts, then times, in one run:
//   figures  the chart's points: the query, the labels and the folding;
//   chart    the same, put into the window's chart and drawn offscreen;
// each against the engine's run of the statement (aim: within 2x).
#include "BenchPartnerDatabase.h"
#include "Forms.h"
#include "OrvThemedChart.h"
#include "OrvZelAnalysis.h"
#include "UnicodeText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder = RunFolder("analysis_bench");
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, contacts);
    connection.BeginTrans();
    for (int state = 0; state < 50; ++state)
        connection.Execute(u"UPDATE Contact SET MailingState = 'S" + IntToStr(state) +
                           u"', AveMonthlyGift = ContactID MOD 40 WHERE ContactID MOD 50 = " + IntToStr(state));
    connection.CommitTrans();

    const int aggregate = 0, group = 1, topNum = 5;
    const WideString sql = AnalysisChartSQL(aggregate, group);
    const double engine = Best([&] { EngineCount(connection, sql); });

    std::vector<TAnalysisPoint> points;
    const double figures = Best([&] { points = ReadAnalysisChart(&connection, aggregate, group, topNum); });

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 800, 500);
    auto* chart = new TOrvThemedChart(form.get());
    chart->SetParent(form.get());
    chart->SetAlign(alClient);
    form->Show();
    Application()->ProcessMessages();
    const double drawn = Best([&] {
        chart->RemoveAllSeries();
        TChartSeries* series = chart->AddSeries(TChartSeriesKind::Bar);
        series->ColorEachPoint = true;
        series->Marks = TChartMarks::Value;
        for (const TAnalysisPoint& point : ReadAnalysisChart(&connection, aggregate, group, topNum))
            series->Add(point.Value, point.Label);
        chart->Redraw();
        chart->Repaint();
        Application()->ProcessMessages();
    });

    std::printf("%-22s %6s %10s %10s %7s\n", "first chart", "points", "mine s", "engine s", "ratio");
    std::printf("%-22s %6zu %10.4f %10.4f %7.2fx SQL\n", "figures", points.size(), figures, engine, figures / engine);
    std::printf("%-22s %6zu %10.4f %10.4f %7.2fx SQL\n", "figures and drawing", points.size(), drawn, engine,
                drawn / engine);

    form.reset();
    connection.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
