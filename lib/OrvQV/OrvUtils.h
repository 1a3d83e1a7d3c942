// The reversible text scrambler with which stored web passwords are kept out
// of plain sight, and its hexadecimal byte routines.
//
// The scrambler is obfuscation, not encryption: anyone with the program can
// reverse it. Each UTF-16 character gives two bytes (high, then low); each
// byte is XORed with the high byte of a running 16-bit key, written as two
// upper-case hexadecimal digits, and the key then becomes
// ((scrambled byte + key) * Multiplier + Addend) mod 65536, so every digit
// depends on everything before it.
//
// Multiplier and Addend, and the key with which login-profile passwords are
// scrambled, are settings: values "Multiplier", "Addend" and "PasswordKey"
// (32-bit numbers from 0 to 65535) of HKEY_LOCAL_MACHINE\Software\Orv\Scrambler,
// read at each use; a missing or out-of-range value takes the default below.
// Texts scrambled with other values read back only with those values.
#pragma once

#include "SysTypes.h"

struct TScramblerSettings {
    Word Multiplier = 40693;
    Word Addend = 12345;
    // The key of the stored web passwords of login profiles.
    Word PasswordKey = 7294;
};

TScramblerSettings ScramblerSettings();

WideString ByteToHex(Byte Value);
// Exactly two characters 0-9 or A-F; anything else raises EOrvInternalError.
Byte HexToByte(const WideString& Text);

WideString Encrypt(const WideString& Text, Word Key);
// Raises EOrvInternalError for a length that is not a multiple of four and
// for digits HexToByte refuses.
WideString Decrypt(const WideString& Hex, Word Key);
