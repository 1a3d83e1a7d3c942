/*
 * Reads ADO criteria text into a tree once and then tests rows against that tree. The reader drops
 * blanks from the token list and descends through Or, And, Primary and Clause, which gives AND its
 * tighter binding; field names and values are resolved against the column types on the way.
 * Evaluate walks the tree for a row, asking a callback for field values, and compares them through
 * AdoCompareValues. Text that cannot be read raises during construction, so Matches works on a
 * complete tree.
 */
#include "AdoCriteria.h"

#include "AdoErrors.h"
#include "JetSql.h"
#include "JetText.h"
#include "JetTokens.h"
#include "UnicodeText.h"

#include <cstdlib>

void RaiseBadArguments()
{
    throw EOleException(u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.",
                        u"ADODB.Recordset", -2146825287);
}

int AdoCompareValues(const Variant& A, const Variant& B)
{
    // Null and empty count as the same value here, so two of them are equal and one alone sorts
    // first.
    const bool an = A.IsNull() || A.IsEmpty(), bn = B.IsNull() || B.IsEmpty();
    if (an || bn)
        return an == bn ? 0 : an ? -1 : 1;
    const Word ta = A.VType(), tb = B.VType();
    if ((ta == varOleStr || ta == varString) && (tb == varOleStr || tb == varString))
        return JetCompareText(A.AsWideString(), B.AsWideString());
    if (ta == varOleStr || tb == varOleStr)
        return JetCompareText(A.AsWideString(), B.AsWideString());
    // Two currency values are compared as they are, since a detour through double could lose their
    // exactness.
    if (ta == varCurrency && tb == varCurrency)
        return A.AsCurrency() < B.AsCurrency() ? -1 : A.AsCurrency() == B.AsCurrency() ? 0 : 1;
    const double a = A.AsDouble(), b = B.AsDouble();
    return a < b ? -1 : a > b ? 1 : 0;
}

// One node of the parsed tree. And and Or nodes use Left and Right; a Clause uses Field and Op
// with either Pattern (for LIKE) or Value.
struct TAdoCriteria::TNode {
    enum { And, Or, Clause } Kind = Clause;
    std::unique_ptr<TNode> Left, Right;
    int Field = -1;
    WideString Op;       // = <> < > <= >= LIKE
    Variant Value;       // Null for "= Null"
    WideString Pattern;  // for LIKE
};

namespace {

class TCriteriaReader {
public:
    TCriteriaReader(WideStringView text, const TAdoCriteria::TFieldLookup& lookup, const TAdoCriteria::TFieldType& type)
        : FLookup(lookup), FType(type)
    {
        // A tokenizer failure is turned into the ADO argument error, so callers meet one kind of
        // error for unreadable criteria.
        try {
            for (auto& t : JetTokenize(text))
                if (t.Kind != TJetTokenKind::Space)
                    FTokens.push_back(std::move(t));
        } catch (const EJetSyntaxError&) {
            RaiseBadArguments();
        }
    }

    std::unique_ptr<TAdoCriteria::TNode> Read()
    {
        auto node = Or();
        // Tokens left after a complete expression, such as a stray ")", make the text invalid.
        if (FPos != FTokens.size())
            RaiseBadArguments();
        return node;
    }

private:
    // Null at the end of the text. The pointers stay good while FPos moves on, because FTokens no
    // longer grows after the constructor.
    const TJetToken* Peek() const { return FPos < FTokens.size() ? &FTokens[FPos] : nullptr; }
    bool AcceptWord(const char* w)
    {
        if (Peek() && IsJetWord(*Peek(), w)) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool AcceptSymbol(const char16_t* s)
    {
        if (Peek() && Peek()->Kind == TJetTokenKind::Symbol && Peek()->Source == s) {
            ++FPos;
            return true;
        }
        return false;
    }

    // For "a OR b AND c" the first And() returns a and the second takes "b AND c" whole, giving a
    // OR (b AND c). Chains lean left: "a OR b OR c" becomes (a OR b) OR c.
    std::unique_ptr<TAdoCriteria::TNode> Or()
    {
        auto left = And();
        while (AcceptWord("OR")) {
            auto node = std::make_unique<TAdoCriteria::TNode>();
            node->Kind = TAdoCriteria::TNode::Or;
            node->Left = std::move(left);
            node->Right = And();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<TAdoCriteria::TNode> And()
    {
        auto left = Primary();
        while (AcceptWord("AND")) {
            auto node = std::make_unique<TAdoCriteria::TNode>();
            node->Kind = TAdoCriteria::TNode::And;
            node->Left = std::move(left);
            node->Right = Primary();
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<TAdoCriteria::TNode> Primary()
    {
        if (AcceptSymbol(u"(")) {
            auto node = Or();
            if (!AcceptSymbol(u")"))
                RaiseBadArguments();
            return node;
        }
        return Clause();
    }

    std::unique_ptr<TAdoCriteria::TNode> Clause()
    {
        const TJetToken* name = Peek();
        if (!name || (name->Kind != TJetTokenKind::Word && name->Kind != TJetTokenKind::Name))
            RaiseBadArguments();
        ++FPos;
        auto node = std::make_unique<TAdoCriteria::TNode>();
        // A bracketed name is looked up by its token value, a bare word by its source text.
        node->Field = FLookup(name->Kind == TJetTokenKind::Name ? name->Value : name->Source);
        if (node->Field < 0)
            RaiseBadArguments();
        const TJetToken* op = Peek();
        if (!op)
            RaiseBadArguments();
        if (IsJetWord(*op, "LIKE")) {
            node->Op = u"LIKE";
        } else if (op->Kind == TJetTokenKind::Symbol &&
                   (op->Source == u"=" || op->Source == u"<>" || op->Source == u"<" || op->Source == u">" ||
                    op->Source == u"<=" || op->Source == u">=")) {
            node->Op = op->Source;
        } else {
            RaiseBadArguments();
        }
        ++FPos;
        bool negative = false;
        if (AcceptSymbol(u"-"))
            negative = true;
        const TJetToken* value = Peek();
        if (!value)
            RaiseBadArguments();
        ++FPos;
        const TJetType type = FType(node->Field);
        const bool isText = type == TJetType::Text || type == TJetType::Memo;
        if (node->Op == u"LIKE") {
            if (value->Kind != TJetTokenKind::Text && value->Kind != TJetTokenKind::Hash)
                RaiseBadArguments();
            node->Pattern = value->Value;
            return node;
        }
        // Null has no order, so it goes with = and <> alone.
        if (IsJetWord(*value, "NULL")) {
            if (node->Op != u"=" && node->Op != u"<>")
                RaiseBadArguments();
            node->Value = Null();
            return node;
        }
        node->Value = Convert(*value, type, isText, negative);
        return node;
    }

    // Turns a literal into the field's own type so that comparisons run on like values. For a
    // Boolean field "Yes" gives true and "0" falls through to the number test and gives false; a
    // date that does not parse is tried as a day number.
    Variant Convert(const TJetToken& value, TJetType type, bool isText, bool negative)
    {
        WideString text = value.Kind == TJetTokenKind::Text || value.Kind == TJetTokenKind::Hash ? value.Value : value.Source;
        if (negative)
            text = u"-" + text;
        if (isText)
            return Variant(text);
        if (type == TJetType::Boolean) {
            if (JetCompareText(text, u"True") == 0 || JetCompareText(text, u"Yes") == 0)
                return Variant(true);
            if (JetCompareText(text, u"False") == 0 || JetCompareText(text, u"No") == 0)
                return Variant(false);
        }
        if (type == TJetType::DateTime) {
            TDateTime d;
            if (TryParseJetDate(text, d))
                return Variant::FromDateTime(d);
        }
        const std::string utf8 = Utf16ToUtf8(text);
        char* end = nullptr;
        const double number = std::strtod(utf8.c_str(), &end);
        // The whole text has to be a number: "12x" stops at the x and raises.
        if (utf8.empty() || *end != '\0')
            RaiseBadArguments();
        if (type == TJetType::Boolean)
            return Variant(number != 0);
        if (type == TJetType::DateTime)
            return Variant::FromDateTime(number);
        if (type == TJetType::Currency)
            return Variant(Currency::FromDouble(number));
        return Variant(number);
    }

    const TAdoCriteria::TFieldLookup& FLookup;
    const TAdoCriteria::TFieldType& FType;
    std::vector<TJetToken> FTokens;
    std::size_t FPos = 0;
};

// And and Or stop at the left side when it settles the answer, so the right side's fields may not
// be read.
bool Evaluate(const TAdoCriteria::TNode& node, const TAdoCriteria::TValueOf& row)
{
    switch (node.Kind) {
    case TAdoCriteria::TNode::And:
        return Evaluate(*node.Left, row) && Evaluate(*node.Right, row);
    case TAdoCriteria::TNode::Or:
        return Evaluate(*node.Left, row) || Evaluate(*node.Right, row);
    case TAdoCriteria::TNode::Clause:
        break;
    }
    const Variant v = row(node.Field);
    const bool isNull = v.IsNull() || v.IsEmpty();
    // LIKE is handled before Value is looked at, since such a clause leaves Value unset.
    if (node.Op == u"LIKE")
        return !isNull && JetLikeMatch(node.Pattern, v.AsWideString(), TJetLikeSyntax::Criteria);
    if (node.Value.IsNull())
        return node.Op == u"=" ? isNull : !isNull;
    // A Null field fails every comparison with a real value, even <>: a row without a City does
    // not match City <> 'Rome'.
    if (isNull)
        return false;
    const int c = AdoCompareValues(v, node.Value);
    if (node.Op == u"=")
        return c == 0;
    if (node.Op == u"<>")
        return c != 0;
    if (node.Op == u"<")
        return c < 0;
    if (node.Op == u">")
        return c > 0;
    if (node.Op == u"<=")
        return c <= 0;
    return c >= 0;
}

} // namespace

// The two callbacks serve the parsing alone; the reader that refers to them is gone when the
// constructor ends.
TAdoCriteria::TAdoCriteria(WideStringView Text, const TFieldLookup& FieldIndex, const TFieldType& FieldType)
    : FRoot(TCriteriaReader(Text, FieldIndex, FieldType).Read())
{
}

TAdoCriteria::~TAdoCriteria() = default;

bool TAdoCriteria::Matches(const TValueOf& ValueOf) const { return Evaluate(*FRoot, ValueOf); }

bool TAdoCriteria::Matches(const std::vector<Variant>& Row) const
{
    return Matches([&Row](int field) { return Row[static_cast<std::size_t>(field)]; });
}
