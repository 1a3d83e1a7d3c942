// Each function returns what Jet returns: dates as day numbers, Booleans as
// -1/0, texts counted in UTF-16 units, Null in gives Null out except where Jet
// says otherwise (Nz, IIf, &).
#include "JetFunctions.h"

#include "Clock.h"
#include "DateUtils.h"
#include "JetSql.h"
#include "JetText.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>

namespace {

WideString TextArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return Utf8ToUtf16(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))));
}

void ResultText(sqlite3_context* ctx, WideStringView text)
{
    const std::string utf8 = Utf16ToUtf8(text);
    sqlite3_result_text(ctx, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// A date argument: a day number, or a text Jet would read as a date.
bool DateArg(sqlite3_value* v, TDateTime& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out = sqlite3_value_double(v);
        return true;
    case SQLITE_TEXT:
        return TryParseJetDate(TextArg(v), out);
    default:
        return false;
    }
}

// The text form Jet gives a value when it joins texts.
std::string ValueText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_value_double(v));
        return buf;
    }
    case SQLITE_NULL:
        return {};
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
}

void Now(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, ::Now()); }
void Today(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, ::Date()); }

template <int Part>
void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TDateTime d;
    if (AnyNull(argc, argv) || !DateArg(argv[0], d)) {
        sqlite3_result_null(ctx);
        return;
    }
    Word y, m, day;
    DecodeDate(d, y, m, day);
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : day);
}

bool Truthy(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_TEXT: {
        const WideString t = TextArg(v);
        if (JetCompareText(t, u"True") == 0 || JetCompareText(t, u"Yes") == 0)
            return true;
        return std::atof(Utf16ToUtf8(t).c_str()) != 0;
    }
    default:
        return sqlite3_value_double(v) != 0;
    }
}

void IIf(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, Truthy(argv[0]) ? argv[1] : argv[2]); }

void Nz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void Left(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    ResultText(ctx, WideStringView(s).substr(0, static_cast<std::size_t>(n)));
}

void Right(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    const std::size_t take = std::min<std::size_t>(s.size(), static_cast<std::size_t>(n));
    ResultText(ctx, WideStringView(s).substr(s.size() - take));
}

void Mid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto start = sqlite3_value_int64(argv[1]);
    const auto len = argc > 2 ? sqlite3_value_int64(argv[2]) : static_cast<sqlite3_int64>(s.size());
    if (start < 1 || len < 0)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    if (static_cast<std::size_t>(start) > s.size())
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    ResultText(ctx, WideStringView(s).substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
}

void Len(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(TextArg(argv[0]).size()));
}

void Str(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string text = ValueText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.15g", std::atof(text.c_str()));
        text = buf;
    }
    if (text.empty() || text[0] != '-')
        text = " " + text;
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Int(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

// Val: the number at the start of the text, blanks ignored; 0 when none.
void Val(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    std::string digits;
    for (char c : ValueText(argv[0]))
        if (c != ' ' && c != '\t')
            digits += c;
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (v == std::floor(v) && std::fabs(v) < 9e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

template <bool Upper>
void ChangeCase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    WideString s = TextArg(argv[0]);
    for (auto& c : s) {
        if (Upper && c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - 32);
        else if (!Upper && c >= u'A' && c <= u'Z')
            c = static_cast<WideChar>(c + 32);
        else if (c >= 0x80)
            c = Upper ? static_cast<WideChar>(std::towupper(c)) : static_cast<WideChar>(std::towlower(c));
    }
    ResultText(ctx, s);
}

void Trim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const WideString s = TextArg(argv[0]);
    const auto first = s.find_first_not_of(u' ');
    if (first == WideString::npos)
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    ResultText(ctx, WideStringView(s).substr(first, s.find_last_not_of(u' ') - first + 1));
}

// InStr([start,] text, sought): the 1-based position, without regard to case; 0 when absent.
void InStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_int64 start = 1;
    int first = 0;
    if (argc == 3) {
        start = sqlite3_value_int64(argv[0]);
        first = 1;
    }
    if (start < 1)
        return sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
    const WideString text = TextArg(argv[first]), sought = TextArg(argv[first + 1]);
    if (sought.empty())
        return sqlite3_result_int64(ctx, static_cast<std::size_t>(start) <= text.size() + 1 ? start : 0);
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + sought.size() <= text.size(); ++i)
        if (JetCompareText(WideStringView(text).substr(i, sought.size()), sought) == 0)
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(i + 1));
    sqlite3_result_int64(ctx, 0);
}

// Format(value, format) for the formats the suite's queries use: the date
// formats made of d, m, yyyy and the number formats 0, 0.00 and #,##0.00.
void Format(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string fmt = argc > 1 ? ValueText(argv[1]) : std::string();
    if (fmt.find_first_of("dmy") != std::string::npos) {
        TDateTime d;
        if (!DateArg(argv[0], d))
            return sqlite3_result_value(ctx, argv[0]);
        Word y, m, day;
        DecodeDate(d, y, m, day);
        std::string out;
        for (std::size_t i = 0; i < fmt.size();) {
            std::size_t run = 1;
            while (i + run < fmt.size() && fmt[i + run] == fmt[i])
                ++run;
            char buf[16];
            const char c = fmt[i];
            if (c == 'y')
                std::snprintf(buf, sizeof buf, run >= 4 ? "%04d" : "%02d", run >= 4 ? y : y % 100);
            else if (c == 'm')
                std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", m);
            else if (c == 'd')
                std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", day);
            else
                std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(run), fmt.c_str() + i);
            out += buf;
            i += run;
        }
        return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    }
    if (fmt.find('0') != std::string::npos) {
        const auto dot = fmt.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(fmt.size() - dot - 1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, sqlite3_value_double(argv[0]));
        std::string out = buf;
        if (fmt.find(',') != std::string::npos) {
            auto end = out.find('.');
            if (end == std::string::npos)
                end = out.size();
            const std::size_t begin = out[0] == '-' ? 1 : 0;
            for (auto i = end; i > begin + 3; i -= 3)
                out.insert(i - 3, ",");
        }
        return sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    }
    const std::string text = ValueText(argv[0]);
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// a + b: texts are joined, numbers added, Null gives Null.
void Add(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int a = sqlite3_value_type(argv[0]), b = sqlite3_value_type(argv[1]);
    if (a == SQLITE_NULL || b == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (a == SQLITE_TEXT && b == SQLITE_TEXT) {
        const std::string s = ValueText(argv[0]) + ValueText(argv[1]);
        return sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + sqlite3_value_int64(argv[1]));
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) + sqlite3_value_double(argv[1]));
}

// a & b: texts joined, Null counting as empty; Null only when both are Null.
void Concat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL && sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const std::string s = ValueText(argv[0]) + ValueText(argv[1]);
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// LIKE with the Jet patterns. like(pattern, text[, escape]); with an escape
// character, the character after it is taken literally (written as a class).
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (AnyNull(argc, argv))
        return sqlite3_result_null(ctx);
    WideString pattern = TextArg(argv[0]);
    if (argc == 3) {
        const WideString esc = TextArg(argv[2]);
        if (esc.size() == 1) {
            WideString p;
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                if (pattern[i] == esc[0] && i + 1 < pattern.size()) {
                    p += u'[';
                    p += pattern[++i];
                    p += u']';
                } else {
                    p += pattern[i];
                }
            }
            pattern = p;
        }
    }
    sqlite3_result_int(ctx, JetLikeMatch(pattern, TextArg(argv[1])) ? 1 : 0);
}

int Collate(void*, int na, const void* a, int nb, const void* b)
{
    return JetCompareUtf8(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                          std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

struct TFunction {
    const char* Name;
    int Args;
    void (*Call)(sqlite3_context*, int, sqlite3_value**);
    bool Deterministic;
};

constexpr TFunction Functions[] = {
    {"jet_now", 0, Now, false},          {"jet_date", 0, Today, false},        {"jet_year", 1, DatePart<0>, true},
    {"jet_month", 1, DatePart<1>, true}, {"jet_day", 1, DatePart<2>, true},    {"jet_iif", 3, IIf, true},
    {"jet_nz", 1, Nz, true},             {"jet_nz", 2, Nz, true},              {"jet_left", 2, Left, true},
    {"jet_right", 2, Right, true},       {"jet_mid", 2, Mid, true},            {"jet_mid", 3, Mid, true},
    {"jet_len", 1, Len, true},           {"jet_str", 1, Str, true},            {"jet_int", 1, Int, true},
    {"jet_val", 1, Val, true},           {"jet_ucase", 1, ChangeCase<true>, true}, {"jet_lcase", 1, ChangeCase<false>, true},
    {"jet_trim", 1, Trim, true},         {"jet_instr", 2, InStr, true},        {"jet_instr", 3, InStr, true},
    {"jet_format", 1, Format, true},     {"jet_format", 2, Format, true},      {"jet_add", 2, Add, true},
    {"jet_concat", 2, Concat, true},     {"like", 2, Like, true},              {"like", 3, Like, true},
};

} // namespace

void RegisterJetFunctions(sqlite3* Db)
{
    for (const auto& f : Functions)
        sqlite3_create_function_v2(Db, f.Name, f.Args, SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, f.Call, nullptr, nullptr, nullptr);
    sqlite3_create_collation_v2(Db, "JETTEXT", SQLITE_UTF8, nullptr, Collate, nullptr);
}
