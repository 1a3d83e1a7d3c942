/*
 * Puts row indexes in order by a list of sort keys. AdoSortRows first turns each key field into a
 * TKeyColumn, which picks one cheap form for all its values, and then sorts places in the list
 * against those columns. AdoMergeRows sorts only the new rows that way and slots them into a list
 * already in order, reading values straight from the store. Both ways of comparing must agree, or
 * merged rows would land where a full sort would not put them.
 */
#include "AdoRowOrder.h"

#include "AdoCriteria.h"
#include "JetText.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

bool IsText(Word type) { return type == varOleStr || type == varString; }
bool IsMissing(Word type) { return type == varNull || type == varEmpty; }

// One key field's values for the rows to sort, in the form that compares
// cheapest for what the column holds.
class TKeyColumn {
public:
    // Rows gives indexes into Store, and each must name a row that is present, as it is
    // dereferenced here. The first pass only looks at types; the second extracts values once the
    // form is known.
    TKeyColumn(const std::vector<int>& Rows, const std::vector<TAdoRowRef>& Store, int Field)
    {
        bool text = false, other = false, allCurrency = true;
        for (int row : Rows) {
            const Word type = Store[static_cast<std::size_t>(row)]->VType(Field);
            if (IsMissing(type))
                continue;
            text = text || IsText(type);
            other = other || !IsText(type);
            allCurrency = allCurrency && type == varCurrency;
        }
        // One form must serve the whole column. Texts beside numbers need Mixed, and currency
        // beside integers becomes Number. A column with nothing but missing values ends as
        // Currency, with no units stored, since Compare then decides by FMissing alone.
        FKind = text && other ? Mixed : text ? Text : allCurrency ? Currency : Number;
        FMissing.resize(Rows.size());
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            const TAdoRow& row = *Store[static_cast<std::size_t>(Rows[i])];
            FMissing[i] = IsMissing(row.VType(Field));
            // Mixed keeps its missing values too, because AdoCompareValues ranks them itself.
            if (FMissing[i] && FKind != Mixed)
                continue;
            switch (FKind) {
            case Text:
                // Only the vector of the chosen form is ever sized, to the full number of rows, so
                // that it is indexed by place like FMissing.
                if (FTexts.empty())
                    FTexts.resize(Rows.size());
                FTexts[i] = JetTextSortKey(row.Text(Field));
                break;
            case Currency:
                if (FUnits.empty())
                    FUnits.resize(Rows.size());
                // Currency is compared as its raw integer units, which is exact.
                FUnits[i] = row.Integral(Field);
                break;
            case Number:
                if (FNumbers.empty())
                    FNumbers.resize(Rows.size());
                FNumbers[i] = row.Value(Field).AsDouble();
                break;
            case Mixed:
                if (FValues.empty())
                    FValues.resize(Rows.size());
                FValues[i] = row.Value(Field);
                break;
            }
        }
    }

    // <0, 0 or >0 for the rows at places a and b of the rows sorted.
    int Compare(std::size_t a, std::size_t b) const
    {
        if (FKind == Mixed)
            return AdoCompareValues(FValues[a], FValues[b]);
        // This has to come before the forms are compared: a missing value left only a default
        // entry, such as 0, that would otherwise tie with a real one.
        if (FMissing[a] || FMissing[b])
            return FMissing[a] == FMissing[b] ? 0 : FMissing[a] ? -1 : 1;
        switch (FKind) {
        case Text:
            return FTexts[a].compare(FTexts[b]);
        case Currency:
            return FUnits[a] < FUnits[b] ? -1 : FUnits[a] > FUnits[b] ? 1 : 0;
        default:
            return FNumbers[a] < FNumbers[b] ? -1 : FNumbers[a] > FNumbers[b] ? 1 : 0;
        }
    }

private:
    enum { Text, Currency, Number, Mixed } FKind;
    std::vector<bool> FMissing;
    std::vector<std::string> FTexts;
    std::vector<Int64> FUnits;
    std::vector<double> FNumbers;
    std::vector<Variant> FValues;
};

} // namespace

void AdoSortRows(std::vector<int>& Rows, const std::vector<TAdoRowRef>& Store, const std::vector<TAdoSortKey>& Keys)
{
    std::vector<std::pair<TKeyColumn, bool>> columns;
    for (const TAdoSortKey& key : Keys)
        if (key.Field >= 0)
            columns.emplace_back(TKeyColumn(Rows, Store, key.Field), key.Descending);
    // With no usable key the rows keep the order they came in.
    if (columns.empty())
        return;
    // The columns are indexed by place in Rows, not by store index, so places are what gets
    // sorted. For Rows 4, 7, 2, sorted places 2, 0, 1 give 2, 4, 7.
    std::vector<std::size_t> places(Rows.size());
    std::iota(places.begin(), places.end(), std::size_t{0});
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        for (const auto& [column, descending] : columns)
            if (const int c = column.Compare(a, b); c != 0)
                return descending ? c > 0 : c < 0;
        return false;
    });
    std::vector<int> sorted(Rows.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        sorted[i] = Rows[places[i]];
    Rows = std::move(sorted);
}

// Rows must already be in order by the same Keys, and the key fields must be columns of the rows
// in Store.
void AdoMergeRows(std::vector<int>& Rows, std::vector<int> Added, const std::vector<TAdoRowRef>& Store,
                  const std::vector<TAdoSortKey>& Keys)
{
    AdoSortRows(Added, Store, Keys);
    // The rows sorted hold their keys in their own forms; a few places are
    // searched among them, so each comparison reads the values.
    auto before = [&](int A, int B) {
        for (const TAdoSortKey& key : Keys) {
            if (key.Field < 0)
                continue;
            const int c = AdoCompareValues(Store[static_cast<std::size_t>(A)]->Value(key.Field),
                                           Store[static_cast<std::size_t>(B)]->Value(key.Field));
            if (c != 0)
                return key.Descending ? c > 0 : c < 0;
        }
        return false;
    };
    std::vector<int> merged;
    merged.reserve(Rows.size() + Added.size());
    auto from = Rows.begin();
    for (int row : Added) {
        // The upper bound puts a new row after its equals. As Added is sorted, each search can
        // start where the last one ended: adding 20 and 25 to 10, 20, 20, 30 places 20 after the
        // second 20, then finds 25 a place before 30. Without a usable key, everything added goes
        // to the end.
        const auto place = std::upper_bound(from, Rows.end(), row, before);
        merged.insert(merged.end(), from, place);
        merged.push_back(row);
        from = place;
    }
    merged.insert(merged.end(), from, Rows.end());
    Rows = std::move(merged);
}
