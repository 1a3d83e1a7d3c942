// The figures of the "Zel Analysis" window, apart from the window: the SQL
// of its chart and grid for one aggregate of the contacts grouped by one
// contact column, the chart's points (the largest groups, the rest folded
// into "Misc"), and the texts of its three trees. Everything is read-only.
//
// Invariants:
//  - Aggregates, group columns and chart types are addressed by their code,
//    their position in the lists below.
//  - A caption becomes a column alias in brackets, its own brackets turned
//    into parentheses, so a translation cannot change the statement.
//  - The chart counts every contact that meets the aggregate's condition: a
//    group value that is empty, or an ID without a list row, is "None"; the
//    grid keeps those contacts too (as an empty group).
#pragma once

#include "Currency.h"
#include "SysTypes.h"

#include <vector>

class TOrvZelConnection;

inline constexpr int AnalysisAggregateCount = 10;
inline constexpr int AnalysisGroupCount = 14;
inline constexpr int AnalysisChartTypeCount = 3;
enum TAnalysisChartType { actBar = 0, actPie = 1, actGrid = 2 };

// The captions (translated) in code order.
WideString AnalysisAggregateCaption(int Aggregate);
WideString AnalysisGroupCaption(int Group);
WideString AnalysisChartTypeCaption(int ChartType);

// "Average Monthly Gifts by State".
WideString AnalysisTitle(const WideString& AggregateCaption, const WideString& GroupCaption);
// The grid's statement: the group column (a list's description in place of
// its ID) under its caption and the aggregate under its caption.
WideString AnalysisGridSQL(int Aggregate, int Group, const WideString& AggregateCaption,
                           const WideString& GroupCaption);
// The chart's statement: What (the contact column) and Result per group,
// the largest Result first.
WideString AnalysisChartSQL(int Aggregate, int Group);

struct TAnalysisPoint {
    WideString Label;
    double Value = 0;
};

// Adds a group to Points: the first TopNum + 1 groups each get a point; every
// later one is added to the last point, which is then labelled "Misc".
void AddAnalysisPoint(std::vector<TAnalysisPoint>& Points, const WideString& Label, double Value, int TopNum);

// The chart's points on the database.
std::vector<TAnalysisPoint> ReadAnalysisChart(TOrvZelConnection* Connection, int Aggregate, int Group, int TopNum);

// A line of a tree with the lines below it.
struct TTreeText {
    WideString Text;
    std::vector<TTreeText> Children;
};

struct TSupportFigures {
    Currency Goal;
    Currency Received;
    Currency Outstanding;
    Currency Pledged;
    Currency Special;
};

TSupportFigures ReadSupportFigures(TOrvZelConnection* Connection);
std::vector<TTreeText> SupportProgressTree(const TSupportFigures& Figures);
// How far the progress bar (0 to Goal) stands.
int SupportProgressPosition(const TSupportFigures& Figures);

// The contacts on hand, those gained in the week, and those older than a month.
std::vector<TTreeText> ReadReferralPoolTree(TOrvZelConnection* Connection, bool LastWeek);
// The history of the week by task type and result, or the single line "None".
std::vector<TTreeText> ReadWeeklyActivityTree(TOrvZelConnection* Connection, bool LastWeek);

// "Show Last Week (weeks start on Sunday)" for FirstDayOfWeek 1 (Sunday) to 7;
// "Show Last Week" alone when not connected (FirstDayOfWeek 0).
WideString ShowLastWeekCaption(int FirstDayOfWeek);
