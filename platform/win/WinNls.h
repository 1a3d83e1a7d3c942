// The system's locale functions, by their API names, over the shipped locale
// table (platform/rtl/Locales.h) and ICU.
//
// Locale identifiers: LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT are the
// user's locale; an identifier that is not shipped makes the functions fail
// with ERROR_INVALID_PARAMETER. Every failure returns 0 and sets the thread's
// last error; success leaves it alone.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

using LCTYPE = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// May be or-ed into an LCTYPE; the table holds no user overrides, so it
// changes nothing.
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
inline constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
inline constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
inline constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
inline constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x0009;
inline constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x000A;
inline constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
inline constexpr LCTYPE LOCALE_SLIST = 0x000C;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
inline constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
inline constexpr LCTYPE LOCALE_ILZERO = 0x0012;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
inline constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
inline constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
inline constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
inline constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
inline constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
inline constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
inline constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
inline constexpr LCTYPE LOCALE_SDATE = 0x001D;
inline constexpr LCTYPE LOCALE_STIME = 0x001E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
inline constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
inline constexpr LCTYPE LOCALE_IDATE = 0x0021;
inline constexpr LCTYPE LOCALE_ILDATE = 0x0022;
inline constexpr LCTYPE LOCALE_ITIME = 0x0023;
inline constexpr LCTYPE LOCALE_ITIMEMARKPOSN = 0x1005;
inline constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
inline constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
inline constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
inline constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
inline constexpr LCTYPE LOCALE_S1159 = 0x0028;
inline constexpr LCTYPE LOCALE_S2359 = 0x0029;
inline constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;
inline constexpr LCTYPE LOCALE_IFIRSTWEEKOFYEAR = 0x100D;
// Monday is SDAYNAME1 ... Sunday SDAYNAME7, as the system numbers them.
inline constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;
inline constexpr LCTYPE LOCALE_SDAYNAME7 = 0x0030;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;
inline constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x0037;
inline constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;
inline constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x0043;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;
inline constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x004F;
inline constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
inline constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
inline constexpr LCTYPE LOCALE_SNAME = 0x005C;

// Writes the value with its terminator into Data and returns its length in
// units including the terminator; a Size of 0 asks for that length. A buffer
// too small gives ERROR_INSUFFICIENT_BUFFER, an unknown LCType ERROR_INVALID_FLAGS.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, WideChar* Data, int Size);
// The same in the locale's ANSI code page (lengths in bytes).
int GetLocaleInfoA(LCID Locale, LCTYPE LCType, char* Data, int Size);

struct CURRENCYFMTW {
    unsigned NumDigits;   // decimals
    unsigned LeadingZero; // 1 writes "0.50", 0 writes ".50"
    unsigned Grouping;    // 0 none, 3 thousands, 32 a group of 3 then groups of 2
    const WideChar* lpDecimalSep;
    const WideChar* lpThousandSep;
    unsigned NegativeOrder; // 0 to 15
    unsigned PositiveOrder; // 0 to 3
    const WideChar* lpCurrencySymbol;
};

// Value: "[-]digits[.digits]". The amount is rounded (halves away from
// zero) to the decimals of Format, or of the locale when Format is null, and
// laid out with its separators and symbol. Returns the length written
// including the terminator; a Size of 0 asks for it. Flags must be 0 (or
// LOCALE_NOUSEROVERRIDE without a Format); a malformed Value gives
// ERROR_INVALID_PARAMETER.
int GetCurrencyFormatW(LCID Locale, DWORD Flags, const WideChar* Value, const CURRENCYFMTW* Format, WideChar* CurrencyStr,
                       int Size);

inline constexpr DWORD NORM_IGNORECASE = 0x00000001;
inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

// Compares in the locale's collation order; a Count of -1 means up to the
// terminator. Flags: 0 or NORM_IGNORECASE. Returns CSTR_LESS_THAN,
// CSTR_EQUAL or CSTR_GREATER_THAN, or 0 on failure.
int CompareStringW(LCID Locale, DWORD CmpFlags, const WideChar* String1, int Count1, const WideChar* String2, int Count2);

// Upper- or lower-cases each unit of the buffer in place by Unicode's simple
// case mapping (a unit whose mapping is not one unit stays as it is);
// returns Length.
DWORD CharUpperBuffW(WideChar* Buffer, DWORD Length);
DWORD CharLowerBuffW(WideChar* Buffer, DWORD Length);
