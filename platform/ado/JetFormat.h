// Format(value, format) of Jet SQL: the named formats and the date, time and
// number pictures, in the words of a locale (month and day names, separators,
// currency).
//
// Named formats (case does not matter): General Date, Long Date, Medium Date,
// Short Date, Long Time, Medium Time, Short Time, General Number, Currency,
// Fixed, Standard, Percent, Scientific, Yes/No, True/False, On/Off.
// Date pictures: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, AM/PM am/pm AMPM, / and : as the
// locale's separators. Number pictures: 0 # . , % and E+0 E-0, up to three
// sections (positive;negative;zero). Both take "quoted text" and \x for a
// literal character; any other character that is not a letter stands for
// itself. A picture using what is not listed here (c, w, ww, q, y, ttttt,
// A/P, text pictures such as @ & < >, a fourth section, "," as a scaler) raises
// Exception "Format picture '%s' is not supported".
#pragma once

#include "SysTypes.h"

struct TFormatSettings;

// The value as Format writes it when the picture is a date picture or a date
// name; nothing when the picture is a number picture or a number name.
bool JetFormatIsDatePicture(WideStringView Picture);
WideString JetFormatDate(TDateTime Value, WideStringView Picture, const TFormatSettings& Settings);
WideString JetFormatNumber(double Value, WideStringView Picture, const TFormatSettings& Settings);
