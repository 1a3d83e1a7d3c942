// The Unicode layer's wide formatter: floating-point specifiers are formatted
// on their own first (ReplaceFloatingArgumentsInFormatString), then the
// formatter runs on the result. Settings null means the global FormatSettings.
#pragma once

#include "Format.h"

// Formats into Buffer, writing at most BufLen units (no terminator); returns
// the units written.
Cardinal Orv_WideFormatBuf(WideChar* Buffer, Cardinal BufLen, const WideChar* Format, Cardinal FormatLen, TVarRecs Args,
                           const TFormatSettings* Settings);
// The whole result, however long: a format shorter than 3072 units is first
// formatted into 4095 units, a longer one into as many units as it has, and
// the room doubles while the result fills it.
void Orv_WideFmtStr(WideString& Result, const WideString& Format, TVarRecs Args, const TFormatSettings* Settings);

// Orv_WideFmtStr with the global settings.
WideString WideFormat(const WideString& Format, std::initializer_list<TVarRec> Args);
WideString WideFormat(const WideString& Format, TVarRecs Args);
