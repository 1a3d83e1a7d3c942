// The criteria of ADO filters and finds: "Field op Value" clauses joined by
// AND and OR (AND binding tighter) and grouped by parentheses. Fields are
// names or [bracketed names]; operators =, <>, <, >, <=, >=, LIKE; values are
// 'text' (quote doubled inside), #text or date#, numbers, True/False or Null.
// LIKE takes * or % for any run and _ or ? for one character. Text compares
// without regard to case, as the engine does.
#pragma once

#include "JetSchema.h"
#include "Variants.h"

#include <functional>
#include <memory>

// "Arguments are of the wrong type, are out of acceptable range, or are in
// conflict with one another." for criteria that cannot be read.
[[noreturn]] void RaiseBadArguments();

// Orders two values of one column: Null first, texts without regard to case.
int AdoCompareValues(const Variant& A, const Variant& B);

class TAdoCriteria {
public:
    using TFieldLookup = std::function<int(WideStringView Name)>; // -1 when unknown
    using TFieldType = std::function<TJetType(int Index)>;

    TAdoCriteria(WideStringView Text, const TFieldLookup& FieldIndex, const TFieldType& FieldType);
    ~TAdoCriteria();
    using TValueOf = std::function<Variant(int Field)>;
    bool Matches(const TValueOf& ValueOf) const;
    bool Matches(const std::vector<Variant>& Row) const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
};
