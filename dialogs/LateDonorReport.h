// The late-donor report without its window: every contact with a monthly
// pledge, sorted into four lists by how far the pledge is behind the date up
// to which gifts are known.
#pragma once

#include "OrvQVUtils.h"

#include <array>
#include <vector>

class TOrvZelConnection;

enum TLateDonorList { ldOutstanding, ldGood, ld30To60, ldOver60 };

struct TLateDonorLine {
    WideString Text;
    Integer ContactID = 0;
};

using TLateDonorLists = std::array<std::vector<TLateDonorLine>, 4>;

// The list of a pledge: with the pledge received and GoodUntil set, by the
// whole days from GoodUntil to KnownUntil (below 30 good, above 60 late,
// else 30 to 60); otherwise outstanding.
TLateDonorList LateDonorListOf(bool PledgeReceived, TOrvDate GoodUntil, TOrvDate KnownUntil, int& DaysLate);
// Every contact with a monthly pledge above 0, each list sorted by its lines.
void CalcLateDonors(TOrvZelConnection* Connection, TOrvDate KnownUntil, TLateDonorLists& Lists);
