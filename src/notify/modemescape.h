#pragma once

// ESC ends a text entry a GSM modem may still be in ("AT+CMGS" given, its text
// never came) without sending anything; a modem not in one ignores it. What the
// modem writes in the settle time after it is no reply to the next command.
namespace ModemEscape {

inline constexpr char Byte[] = "\x1B";
constexpr int SettleMs = 250;

} // namespace ModemEscape
