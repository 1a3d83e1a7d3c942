// Assisted telephony: asking the user's call-control program to dial a
// number. Here the number goes to the desktop as a "tel:" address
// (xdg-open, started directly, never through a shell); the program the
// desktop names for "tel:" addresses places the call.
//
// Invariants: only a number made of digits, blanks and the dialling signs
// + - ( ) . / * # , is ever handed on, so the address cannot carry anything
// but a number; the answer is known before the opener starts, so a failure
// is reported, never hidden behind a started process.
#pragma once

#include "SysTypes.h"

inline constexpr Integer TAPIERR_NOREQUESTRECIPIENT = -2;
inline constexpr Integer TAPIERR_REQUESTQUEUEFULL = -3;
inline constexpr Integer TAPIERR_INVALDESTADDRESS = -4;
inline constexpr Integer TAPIERR_INVALPOINTER = -18;

// Whether the desktop has a program for "tel:" addresses (xdg-mime).
bool TelephonyAvailable();

// 0 when the call was handed on; TAPIERR_INVALPOINTER for no number,
// TAPIERR_INVALDESTADDRESS for a number with other characters,
// TAPIERR_NOREQUESTRECIPIENT when no program takes "tel:" addresses or the
// opener cannot start. AppName, CalledParty and Comment are for the
// call-control program; the desktop has no way to pass them on.
Integer tapiRequestMakeCallW(const WideChar* DestAddress, const WideChar* AppName, const WideChar* CalledParty,
                             const WideChar* Comment);
