/*
 * Splits connection strings into name and value pairs, looks a value up by name, and quotes values
 * so that they survive the split. ParseConnectionString is the one reader: ConnectionStringValue
 * and ParseJetConnectionString both walk its list in text order, so a later duplicate overwrites
 * an earlier one. QuoteConnectionStringValue is the writing side, and what it returns reads back
 * as the same value after "Name=". Nothing is kept between calls.
 */
#include "AdoConnectionString.h"

#include "AdoErrors.h"
#include "JetText.h"

namespace {

WideStringView TrimBlanks(WideStringView s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::vector<TConnectionStringItem> ParseConnectionString(WideStringView Text)
{
    std::vector<TConnectionStringItem> items;
    std::size_t i = 0;
    while (i < Text.size()) {
        const std::size_t eq = Text.find(u'=', i);
        const std::size_t semi = Text.find(u';', i);
        // In "a;b=1" the semicolon at 1 comes before the "=" at 3, so "a" is passed over and
        // reading resumes at "b".
        if (eq == WideStringView::npos || (semi != WideStringView::npos && semi < eq)) {
            // A part without "=" names nothing; skip it.
            if (semi == WideStringView::npos)
                break;
            i = semi + 1;
            continue;
        }
        TConnectionStringItem item;
        item.Name = WideString(TrimBlanks(Text.substr(i, eq - i)));
        std::size_t j = eq + 1;
        while (j < Text.size() && (Text[j] == u' ' || Text[j] == u'\t'))
            ++j;
        // Inside quotes a ";" is plain text and a doubled quote stands for one, so "a"";b" gives
        // a";b. A quote that is not closed takes the rest of the text.
        if (j < Text.size() && (Text[j] == u'"' || Text[j] == u'\'')) {
            const WideChar quote = Text[j++];
            while (j < Text.size()) {
                if (Text[j] == quote) {
                    if (j + 1 < Text.size() && Text[j + 1] == quote) {
                        item.Value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                item.Value += Text[j++];
            }
            // Whatever stands between the closing quote and the next ";" is dropped.
            const std::size_t next = Text.find(u';', j);
            i = next == WideStringView::npos ? Text.size() : next + 1;
        } else {
            const std::size_t end = Text.find(u';', j);
            item.Value = WideString(TrimBlanks(Text.substr(j, end == WideStringView::npos ? WideStringView::npos : end - j)));
            i = end == WideStringView::npos ? Text.size() : end + 1;
        }
        if (!item.Name.empty())
            items.push_back(std::move(item));
    }
    return items;
}

WideString ConnectionStringValue(WideStringView Text, WideStringView Name)
{
    WideString value;
    for (const auto& item : ParseConnectionString(Text))
        if (JetCompareText(item.Name, Name) == 0)
            value = item.Value; // the last one counts, as the provider reads them
    return value;
}

WideString QuoteConnectionStringValue(WideStringView Value)
{
    const bool needs = Value.find_first_of(u";=\"'") != WideStringView::npos ||
                       (!Value.empty() && (Value.front() == u' ' || Value.back() == u' ' || Value.front() == u'\t' ||
                                           Value.back() == u'\t'));
    if (!needs)
        return WideString(Value);
    // Single quotes are chosen when the value holds a double quote but no single one, so nothing
    // needs doubling. With both kinds inside, double quotes enclose it and the inner double quotes
    // are doubled.
    const WideChar quote = Value.find(u'"') != WideStringView::npos && Value.find(u'\'') == WideStringView::npos ? u'\'' : u'"';
    WideString out(1, quote);
    for (WideChar c : Value) {
        if (c == quote)
            out += quote;
        out += c;
    }
    out += quote;
    return out;
}

TJetConnectionSettings ParseJetConnectionString(WideStringView Text)
{
    TJetConnectionSettings settings;
    for (const auto& item : ParseConnectionString(Text)) {
        if (JetCompareText(item.Name, u"Provider") == 0)
            settings.Provider = item.Value;
        else if (JetCompareText(item.Name, u"Data Source") == 0)
            settings.DataSource = item.Value;
        else if (JetCompareText(item.Name, u"Jet OLEDB:Database Password") == 0)
            settings.Password = item.Value;
        else if (JetCompareText(item.Name, u"Mode") == 0) {
            WideString mode = item.Value;
            for (auto& c : mode)
                if (c >= u'a' && c <= u'z')
                    c = static_cast<WideChar>(c - 32);
            settings.Exclusive = mode.find(u"SHARE EXCLUSIVE") != WideString::npos;
        }
    }
    // The provider is checked after the loop, so its place among the settings does not matter. The
    // test is for a prefix, which lets different version suffixes pass; a missing provider is an
    // empty text and raises.
    WideString provider = settings.Provider;
    for (auto& c : provider)
        if (c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - 32);
    if (provider.rfind(u"MICROSOFT.JET.OLEDB.", 0) != 0 && provider.rfind(u"MICROSOFT.ACE.OLEDB.", 0) != 0)
        throw EOleException(u"Provider cannot be found. It may not be properly installed.", u"ADODB.Connection", -2146824582);
    return settings;
}
