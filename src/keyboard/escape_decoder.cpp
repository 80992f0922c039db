// Turns the bytes a terminal sends into the key bytes of a PC console.
//
// Sequences follow the ECMA-48 shape: ESC [ or ESC O, parameter bytes
// (0x30..0x3F), intermediate bytes (0x20..0x2F), one final byte
// (0x40..0x7E). Only the final byte and the first number decide the key,
// so modifiers (ESC [ 1;5A) give the plain key. The Linux console's
// ESC [ [ A..E is the one form outside that shape.

#include "keyboard/escape_decoder.h"

namespace {

constexpr uint8_t ESC = 27;
constexpr uint8_t CARRIAGE_RETURN = 13;   // what Enter sends in raw mode

// Byte classes of a sequence after ESC [ or ESC O: below FIRST_SEQUENCE_BYTE
// or above LAST_SEQUENCE_BYTE a control byte, below FIRST_FINAL_BYTE a
// parameter or intermediate byte, else the final byte.
constexpr uint8_t FIRST_SEQUENCE_BYTE = 0x20;
constexpr uint8_t LAST_SEQUENCE_BYTE = 0x7E;
constexpr uint8_t FIRST_FINAL_BYTE = 0x40;

// ESC [ n ~ numbers of the function keys: F1..F5 are 11..15, F6..F10 17..21.
constexpr int NUMBERED_F1 = 11;
constexpr int NUMBERED_F5 = 15;
constexpr int NUMBERED_F6 = 17;
constexpr int NUMBERED_F10 = 21;
constexpr int SCAN_F6 = SCAN_F1 + 5;
constexpr uint16_t PARAM_LIMIT = 1000;  // larger numbers name no key; stop growing

DecodedKey pending() { return {{0, 0}, 0, -1}; }
DecodedKey one_byte(uint8_t byte) { return {{byte, 0}, 1, -1}; }
DecodedKey two_byte(uint8_t scan) { return {{0, scan}, 2, -1}; }

DecodedKey finish(EscapeDecoder& decoder, DecodedKey key)
{
    decoder = EscapeDecoder{};
    return key;
}

// Keys of the ESC [ n ~ family (xterm, linux console; rxvt also ends
// them with ^, $ or @ for Ctrl and Shift).
DecodedKey numbered_key(int n)
{
    if (n >= NUMBERED_F1 && n <= NUMBERED_F5)
        return two_byte(static_cast<uint8_t>(SCAN_F1 + n - NUMBERED_F1));
    if (n >= NUMBERED_F6 && n <= NUMBERED_F10)
        return two_byte(static_cast<uint8_t>(SCAN_F6 + n - NUMBERED_F6));
    switch (n) {
    case 1:
    case 7:
        return two_byte(SCAN_HOME);
    case 2:
        return two_byte(SCAN_INSERT);
    case 3:
        return one_byte(KEY_DEL);
    case 4:
    case 8:
        return two_byte(SCAN_END);
    case 5:
        return two_byte(SCAN_PGUP);
    case 6:
        return two_byte(SCAN_PGDN);
    case 23:
        return two_byte(SCAN_F11);
    case 24:
        return two_byte(SCAN_F12);
    default:
        return two_byte(SCAN_UNKNOWN);
    }
}

// The key named by the final byte of an ESC [ or ESC O sequence. Lower-case
// a..d are rxvt's arrows with Shift or Ctrl.
DecodedKey final_key(uint8_t final, int first_param)
{
    switch (final) {
    case 'A':
    case 'a':
        return one_byte(KEY_UP);
    case 'B':
    case 'b':
        return one_byte(KEY_DOWN);
    case 'C':
    case 'c':
        return one_byte(KEY_RIGHT);
    case 'D':
    case 'd':
        return one_byte(KEY_LEFT);
    case 'H':
        return two_byte(SCAN_HOME);
    case 'F':
        return two_byte(SCAN_END);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return two_byte(static_cast<uint8_t>(SCAN_F1 + final - 'P'));
    case '~':
    case '^':
    case '@':
        return numbered_key(first_param);
    default:
        return two_byte(SCAN_UNKNOWN);
    }
}

// The Linux console's ESC [ [ A..E for F1..F5.
DecodedKey console_function_key(uint8_t byte)
{
    if (byte < 'A' || byte > 'E')
        return two_byte(SCAN_UNKNOWN);
    return two_byte(static_cast<uint8_t>(SCAN_F1 + byte - 'A'));
}

DecodedKey plain_byte(EscapeDecoder& decoder, uint8_t byte)
{
    if (byte == ESC) {
        decoder.stage = EscapeStage::ESCAPE;
        return pending();
    }
    if (byte == CARRIAGE_RETURN)
        return one_byte(KEY_ENTER);
    if (byte == 0)
        return two_byte(SCAN_CTRL_AT);
    return one_byte(byte);
}

// After a lone ESC only '[' and 'O' open a sequence; any other byte means
// Escape was a key of its own, and the byte is the next key.
DecodedKey after_escape(EscapeDecoder& decoder, uint8_t byte)
{
    if (byte == '[') {
        decoder.stage = EscapeStage::CSI;
        return pending();
    }
    if (byte == 'O') {
        decoder.stage = EscapeStage::SS3;
        return pending();
    }
    DecodedKey escape = finish(decoder, one_byte(KEY_ESC));
    escape.pushback = byte;
    return escape;
}

void add_parameter_byte(EscapeDecoder& decoder, uint8_t byte)
{
    if (byte == ';' || byte == ':') {
        decoder.param_ended = true;
        return;
    }
    if (byte < '0' || byte > '9' || decoder.param_ended)
        return;
    int value = decoder.first_param * 10 + (byte - '0');
    decoder.first_param = static_cast<uint16_t>(value < PARAM_LIMIT ? value : PARAM_LIMIT);
}

DecodedKey in_sequence(EscapeDecoder& decoder, uint8_t byte)
{
    bool first = decoder.length++ == 0;
    if (byte < FIRST_SEQUENCE_BYTE || byte > LAST_SEQUENCE_BYTE) {
        // A control byte cannot be part of a sequence: the sequence was cut
        // short, and the byte (often the ESC of the next one) starts anew.
        DecodedKey cut = finish(decoder, two_byte(SCAN_UNKNOWN));
        cut.pushback = byte;
        return cut;
    }
    if (decoder.stage == EscapeStage::CONSOLE_FKEY)
        return finish(decoder, console_function_key(byte));
    if (first && byte == '[' && decoder.stage == EscapeStage::CSI) {
        decoder.stage = EscapeStage::CONSOLE_FKEY;
        return pending();
    }
    // rxvt ends its shifted keys with '$', which is no final byte elsewhere.
    if (byte == '$' && decoder.stage == EscapeStage::CSI)
        return finish(decoder, numbered_key(decoder.first_param));
    if (byte < FIRST_FINAL_BYTE) {
        add_parameter_byte(decoder, byte);
        return pending();
    }
    return finish(decoder, final_key(byte, decoder.first_param));
}

}  // namespace

DecodedKey decode_byte(EscapeDecoder& decoder, uint8_t byte)
{
    decoder.quiet_ms = 0;
    switch (decoder.stage) {
    case EscapeStage::IDLE:
        return plain_byte(decoder, byte);
    case EscapeStage::ESCAPE:
        return after_escape(decoder, byte);
    default:
        return in_sequence(decoder, byte);
    }
}

DecodedKey decode_time_passed(EscapeDecoder& decoder, int ms)
{
    if (decoder.stage == EscapeStage::IDLE)
        return pending();
    decoder.quiet_ms += ms;
    if (decoder.quiet_ms < ESCAPE_TIMEOUT_MS)
        return pending();
    // Silence after ESC: the Escape key itself. Silence inside a sequence:
    // a key we cannot name, rather than an Escape that would cancel a menu.
    if (decoder.stage == EscapeStage::ESCAPE)
        return finish(decoder, one_byte(KEY_ESC));
    return finish(decoder, two_byte(SCAN_UNKNOWN));
}
