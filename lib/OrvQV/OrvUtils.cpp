/*
 * Scrambles UTF-16 text into hexadecimal digits and back, with a running key that both directions
 * move in the same way. Encrypt and Decrypt fetch the settings once per call, then send each
 * character through Step as two bytes, high before low. Malformed digits raise EOrvInternalError.
 */
#include "OrvUtils.h"

#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"

namespace {

Word SettingOr(TOrvRegistryQV& registry, const WideString& name, Word fallback)
{
    Integer value = registry.ReadIntegerDef(name, fallback);
    // The range is checked before the cast, which would otherwise turn 70000 into 4464.
    return value >= 0 && value <= 0xFFFF ? static_cast<Word>(value) : fallback;
}

// One scrambler step: the byte out, and the key moved on by the scrambled byte.
Byte Step(Byte in, Word& key, bool scrambling, const TScramblerSettings& settings)
{
    Byte out = static_cast<Byte>(in ^ (key >> 8));
    Byte scrambled = scrambling ? out : in;
    // The scrambled byte feeds the key in both directions, so unscrambling meets the same keys.
    // Key 7294 (0x1C7E) turns byte 0 into 1C; (28 + 7294) * 40693 + 12345 then leaves 0x9B9B,
    // which turns 0x61 into FA.
    key = static_cast<Word>((static_cast<Cardinal>(scrambled) + key) * settings.Multiplier + settings.Addend);
    return out;
}

} // namespace

TScramblerSettings ScramblerSettings()
{
    TScramblerSettings settings;
    TOrvRegistryQV registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(u"\\Software\\Orv\\Scrambler")) {
        settings.Multiplier = SettingOr(registry, u"Multiplier", settings.Multiplier);
        settings.Addend = SettingOr(registry, u"Addend", settings.Addend);
        settings.PasswordKey = SettingOr(registry, u"PasswordKey", settings.PasswordKey);
    }
    return settings;
}

WideString ByteToHex(Byte Value)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    return WideString{digits[Value >> 4], digits[Value & 15]};
}

Byte HexToByte(const WideString& Text)
{
    if (Text.size() != 2)
        throw EOrvInternalError(u"Internal Error: Hex length <> 2. (HexToByte)");
    int value = 0;
    for (WideChar c : Text) {
        // Lower-case digits count as illegal too.
        int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        if (digit < 0)
            throw EOrvInternalError(u"Internal Error: Illegal character. (HexToByte)");
        value = value * 16 + digit;
    }
    return static_cast<Byte>(value);
}

WideString Encrypt(const WideString& Text, Word Key)
{
    const TScramblerSettings settings = ScramblerSettings();
    WideString hex;
    hex.reserve(Text.size() * 4);
    for (WideChar c : Text) {
        hex += ByteToHex(Step(static_cast<Byte>(c >> 8), Key, true, settings));
        hex += ByteToHex(Step(static_cast<Byte>(c & 0xFF), Key, true, settings));
    }
    return hex;
}

WideString Decrypt(const WideString& Hex, Word Key)
{
    if (Hex.size() % 4 != 0)
        throw EOrvInternalError(u"Internal Error: Length must be a multiple of four. (Decrypt)");
    const TScramblerSettings settings = ScramblerSettings();
    WideString text;
    text.reserve(Hex.size() / 4);
    for (std::size_t i = 0; i < Hex.size(); i += 4) {
        // Two statements and not one expression: each Step moves Key, so the high byte must surely
        // be taken first.
        Byte high = Step(HexToByte(Hex.substr(i, 2)), Key, false, settings);
        Byte low = Step(HexToByte(Hex.substr(i + 2, 2)), Key, false, settings);
        text += static_cast<WideChar>((high << 8) | low);
    }
    return text;
}
