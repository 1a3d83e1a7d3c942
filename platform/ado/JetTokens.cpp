/*
 * Splits a Jet SQL text into tokens and offers small helpers for keywords and names. The tokenizer
 * makes one pass and chooses the kind of token by its first character; spaces are kept as tokens,
 * so the sources joined in order give the text back. Quoted text, bracketed names and hash
 * literals must be closed, or EJetSyntaxError is raised with the whole statement in its message.
 * Keywords are not told apart here: they come out as plain words, for IsJetWord to test.
 */
#include "JetTokens.h"

#include "UnicodeText.h"

namespace {

// Units from 0x80 up count as letters, so accented names and both halves of a surrogate pair stay
// within one word.
bool IsWordStart(WideChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$' || c == u'@' || c >= 0x80;
}

bool IsWordChar(WideChar c) { return IsWordStart(c) || (c >= u'0' && c <= u'9'); }
bool IsDigit(WideChar c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(WideChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

[[noreturn]] void Fail(const char* what, WideStringView sql)
{
    throw EJetSyntaxError(AsciiToWide(what) + u" in query expression '" + WideString(sql) + u"'.");
}

} // namespace

// Changes ASCII letters only, so the result does not depend on the locale and the length stays the
// same.
WideString JetUpper(WideStringView Text)
{
    WideString result(Text);
    for (auto& c : result)
        if (c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - 32);
    return result;
}

// Keyword must be in capitals, since only the token's side is raised. A bracketed [Select] has the
// kind Name and so is never taken for a keyword.
bool IsJetWord(const TJetToken& Token, const char* Keyword)
{
    if (Token.Kind != TJetTokenKind::Word)
        return false;
    std::size_t i = 0;
    for (; Keyword[i]; ++i) {
        if (i >= Token.Source.size())
            return false;
        WideChar c = Token.Source[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - 32);
        if (c != static_cast<WideChar>(Keyword[i]))
            return false;
    }
    // The whole word must be used up, or TOPS would pass for TOP.
    return i == Token.Source.size();
}

std::vector<TJetToken> JetTokenize(WideStringView Sql)
{
    std::vector<TJetToken> tokens;
    const std::size_t n = Sql.size();
    std::size_t i = 0;
    // Each branch moves i forward by at least one, so the loop ends, and start to i is exactly the
    // token's source.
    while (i < n) {
        const std::size_t start = i;
        const WideChar c = Sql[i];
        TJetToken token{TJetTokenKind::Symbol, {}, {}};
        if (IsSpace(c)) {
            while (i < n && IsSpace(Sql[i]))
                ++i;
            token.Kind = TJetTokenKind::Space;
        } else if (c == u'\'' || c == u'"') {
            token.Kind = TJetTokenKind::Text;
            ++i;
            for (;;) {
                if (i >= n)
                    Fail("Syntax error in string", Sql);
                // A doubled quote stands for one: "x""y" gives the value x"y. The other kind of
                // quote is ordinary text inside.
                if (Sql[i] == c) {
                    if (i + 1 < n && Sql[i + 1] == c) {
                        token.Value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.Value += Sql[i++];
            }
        } else if (c == u'[') {
            token.Kind = TJetTokenKind::Name;
            ++i;
            while (i < n && Sql[i] != u']')
                token.Value += Sql[i++];
            if (i >= n)
                Fail("Invalid bracketing of name", Sql);
            ++i;
        } else if (c == u'#') {
            token.Kind = TJetTokenKind::Hash;
            ++i;
            // Takes whatever stands between the hashes; whether it is a date is not checked here.
            while (i < n && Sql[i] != u'#')
                token.Value += Sql[i++];
            if (i >= n)
                Fail("Syntax error in date", Sql);
            // A dot starts a number only before a digit, so .5 is a number while the dot in T.Yes
            // is a symbol.
            ++i;
        } else if (IsDigit(c) || (c == u'.' && i + 1 < n && IsDigit(Sql[i + 1]))) {
            token.Kind = TJetTokenKind::Number;
            while (i < n && IsDigit(Sql[i]))
                ++i;
            if (i < n && Sql[i] == u'.') {
                ++i;
                while (i < n && IsDigit(Sql[i]))
                    ++i;
            }
            if (i < n && (Sql[i] == u'e' || Sql[i] == u'E')) {
                std::size_t j = i + 1;
                if (j < n && (Sql[j] == u'+' || Sql[j] == u'-'))
                    ++j;
                // The exponent counts only when a digit follows: 1E+5 is one number, but 1e gives
                // the number 1 and the word e.
                if (j < n && IsDigit(Sql[j])) {
                    i = j;
                    while (i < n && IsDigit(Sql[i]))
                        ++i;
                }
            }
        } else if (IsWordStart(c)) {
            token.Kind = TJetTokenKind::Word;
            while (i < n && IsWordChar(Sql[i]))
                ++i;
        } else {
            ++i;
            // Joins <>, <= and >= into one symbol; every other symbol is a single character.
            if (i < n && ((c == u'<' && (Sql[i] == u'>' || Sql[i] == u'=')) || (c == u'>' && Sql[i] == u'=')))
                ++i;
        }
        token.Source = WideString(Sql.substr(start, i - start));
        // Text, names and hash literals already hold their inner text; for spaces and symbols
        // Value stays empty.
        if (token.Kind == TJetTokenKind::Word || token.Kind == TJetTokenKind::Number)
            token.Value = token.Source;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Doubles each closing bracket: a]b becomes [a]]b].
WideString JetBracketName(WideStringView Name)
{
    WideString out = u"[";
    for (WideChar c : Name) {
        out += c;
        if (c == u']')
            out += u']';
    }
    return out + u"]";
}
