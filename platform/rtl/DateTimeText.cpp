/*
 * Turns a date and time into text by walking a picture from left to right, one run of equal
 * letters at a time. The public functions all end in a TDateWriter, which decodes the value once
 * and then appends to a single output string. Letters that stand for another picture, such as "c"
 * or "tt", make Write call itself on the text from the settings, one level deeper and into the
 * same output.
 */
#include "DateTimeText.h"

#include "DateUtils.h"

namespace {

// Pictures may name other pictures ("c", "ddddd", "tt"); these do not nest deeper.
constexpr int MaxNesting = 2;

// Folds ASCII letters only; other characters pass unchanged.
WideChar Upper(WideChar c)
{
    return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - (u'a' - u'A')) : c;
}

// Folds the text but not the prefix, so the prefix must be given in capitals. `at` must not lie
// beyond the end, or the unsigned subtraction would wrap.
bool StartsWithIgnoringCase(WideStringView text, std::size_t at, WideStringView prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[at + i]) != prefix[i])
            return false;
    return true;
}

// Takes digits from the right, at least one, so 0 gives "0". minDigits pads but does not cut: 7
// with 2 gives "07", 2021 with 2 stays "2021". The value must not be negative.
WideString Number(int value, int minDigits)
{
    WideString text;
    do {
        text.insert(text.begin(), static_cast<WideChar>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (static_cast<int>(text.size()) < minDigits)
        text.insert(0, minDigits - text.size(), u'0');
    return text;
}

// Serves one call: the constructor decodes the value and Text builds the result in FOut, which is
// not cleared in between. The settings are held by reference and must outlive the writer.
class TDateWriter {
public:
    TDateWriter(TDateTime value, const TFormatSettings& settings) : FSettings(settings)
    {
        DecodeDate(value, FYear, FMonth, FDay);
        DecodeTime(value, FHour, FMinute, FSecond, FMillisecond);
        // Counts from 1 for Sunday, hence the -1 where the day names are indexed.
        FDayOfWeek = DayOfWeek(value);
    }

    WideString Text(WideStringView picture)
    {
        Write(picture.empty() ? WideStringView(u"c") : picture, 0);
        return FOut;
    }

private:
    const TFormatSettings& FSettings;
    Word FYear, FMonth, FDay, FHour, FMinute, FSecond, FMillisecond, FDayOfWeek;
    WideString FOut;

    // Does the picture hold an am/pm marker outside quotes? Then its hours
    // count to 12, whether the marker stands before or after them.
    static bool HasMarker(WideStringView picture)
    {
        // The quote character that is open, or 0. Only the same character closes it, so an
        // apostrophe inside double quotes is plain text.
        WideChar quote = 0;
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const WideChar c = picture[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (StartsWithIgnoringCase(picture, i, u"AM/PM") || StartsWithIgnoringCase(picture, i, u"A/P") ||
                       StartsWithIgnoringCase(picture, i, u"AMPM")) {
                return true;
            }
        }
        return false;
    }

    void Write(WideStringView picture, int depth)
    {
        // Ends the recursion when a settings picture names itself, such as a ShortDateFormat
        // holding "ddddd". Text starts at depth 0, so two nested levels are written and a third
        // adds nothing.
        if (depth > MaxNesting)
            return;
        // The last letter handled. Separators and quoted text leave it alone, so the "mm" in
        // "hh:mm" still follows an hour.
        WideChar lastToken = 0;
        std::size_t i = 0;
        while (i < picture.size()) {
            const WideChar c = picture[i];
            const WideChar token = Upper(c);
            std::size_t run = 1;
            // Case is ignored within a run, so "Dd" counts as two.
            while (i + run < picture.size() && Upper(picture[i + run]) == token)
                ++run;
            switch (token) {
            case u'"':
            case u'\'': {
                // An unclosed quote takes the rest of the picture. This branch moves i itself and
                // continues, because run does not measure the quoted text.
                const std::size_t close = picture.find(c, i + 1);
                const std::size_t end = close == WideStringView::npos ? picture.size() : close;
                FOut.append(picture.substr(i + 1, end - i - 1));
                i = end == picture.size() ? end : end + 1;
                continue;
            }
            case u'C':
                Write(FSettings.ShortDateFormat, depth + 1);
                // An exact midnight shows the date alone, without the space.
                if (FHour != 0 || FMinute != 0 || FSecond != 0 || FMillisecond != 0) {
                    FOut.push_back(u' ');
                    Write(FSettings.LongTimeFormat, depth + 1);
                }
                break;
            case u'D':
                if (run <= 2)
                    FOut += Number(FDay, static_cast<int>(run));
                else if (run == 3)
                    FOut += FSettings.ShortDayNames[FDayOfWeek - 1];
                else if (run == 4)
                    FOut += FSettings.LongDayNames[FDayOfWeek - 1];
                else if (run == 5)
                    Write(FSettings.ShortDateFormat, depth + 1);
                else
                    Write(FSettings.LongDateFormat, depth + 1);
                break;
            case u'M':
                // One or two letters right after an hour are minutes; three or more are a month
                // name even there. Once minutes are written the last letter is M, so a second "mm"
                // is the month.
                if (lastToken == u'H' && run <= 2)
                    FOut += Number(FMinute, static_cast<int>(run));
                else if (run <= 2)
                    FOut += Number(FMonth, static_cast<int>(run));
                else if (run == 3)
                    FOut += FSettings.ShortMonthNames[FMonth - 1];
                else
                    FOut += FSettings.LongMonthNames[FMonth - 1];
                break;
            case u'Y':
                // 2005 gives "05" for one or two letters and "2005" for three or more.
                FOut += run <= 2 ? Number(FYear % 100, 2) : Number(FYear, 4);
                break;
            case u'H': {
                int hour = FHour;
                // Looks through the whole current picture, so a marker before the hour counts too.
                // A nested picture is judged by its own text.
                if (HasMarker(picture)) {
                    // Hour 14 becomes 2, while 0 and 12 both become 12.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                FOut += Number(hour, run >= 2 ? 2 : 1);
                break;
            }
            case u'N':
                FOut += Number(FMinute, run >= 2 ? 2 : 1);
                break;
            case u'S':
                FOut += Number(FSecond, run >= 2 ? 2 : 1);
                break;
            case u'Z':
                // One or two letters write the plain number, three pad it: 45 milliseconds are
                // "45" or "045".
                FOut += Number(FMillisecond, run >= 3 ? 3 : 1);
                break;
            case u'T':
                Write(run == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth + 1);
                break;
            case u'A':
                // The run of equal letters covers just the first "a" of "am/pm". Taking the
                // marker's length instead makes i step over all of it.
                run = Marker(picture, i);
                break;
            case u'/':
                // Each slash in the run gives one separator.
                FOut.append(run, FSettings.DateSeparator);
                break;
            case u':':
                FOut.append(run, FSettings.TimeSeparator);
                break;
            default:
                // Copies from the picture and not from the folded token, so the original case is
                // kept.
                FOut.append(picture.substr(i, run));
                break;
            }
            if (token >= u'A' && token <= u'Z')
                lastToken = token;
            i += run;
        }
    }

    // Writes the marker at `at` and returns its length; a lone "a" is literal.
    std::size_t Marker(WideStringView picture, std::size_t at)
    {
        // Noon itself already counts as pm.
        const bool pm = FHour >= 12;
        if (StartsWithIgnoringCase(picture, at, u"AMPM")) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            return 4;
        }
        if (StartsWithIgnoringCase(picture, at, u"AM/PM")) {
            // Skips "am/" in the afternoon and copies two characters from the picture, which keeps
            // the case as written: "AM/PM" gives "PM".
            FOut.append(picture.substr(pm ? at + 3 : at, 2));
            return 5;
        }
        if (StartsWithIgnoringCase(picture, at, u"A/P")) {
            FOut.push_back(picture[pm ? at + 2 : at]);
            return 3;
        }
        FOut.push_back(picture[at]);
        return 1;
    }
};

} // namespace

WideString FormatDateTime(const WideString& format, TDateTime value)
{
    // Uses the global settings as they stand at the time of the call.
    return FormatDateTime(format, value, FormatSettings);
}

WideString FormatDateTime(const WideString& format, TDateTime value, const TFormatSettings& settings)
{
    // The writer lives just for this expression, so its reference to the settings stays valid
    // throughout.
    return TDateWriter(value, settings).Text(format);
}

WideString DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings);
}

WideString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // Going through the picture leaves the layout of the date to ShortDateFormat in the settings.
    return FormatDateTime(u"ddddd", value, settings);
}

WideString TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings);
}

WideString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(u"tt", value, settings);
}

WideString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings);
}

WideString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    // At midnight this gives the same text as DateToStr, since "c" then leaves out the time.
    return FormatDateTime(u"c", value, settings);
}
