// Turns the bytes a terminal sends into the key bytes of a PC console.
//
// Sequences follow the ECMA-48 shape: ESC [ or ESC O, parameter bytes
// (0x30..0x3F), intermediate bytes (0x20..0x2F), one final byte
// (0x40..0x7E). Only the final byte and the first number decide the key,
// so modifiers (ESC [ 1;5A) give the plain key. The Linux console's
// ESC [ [ A..E is the one form outside that shape. ESC ] opens an operating
// system command, text up to BEL or ST (ESC \), which only a terminal's
// answer sends.

#include "keyboard/escape_decoder.h"

#include <algorithm>

namespace {

constexpr uint8_t ESC = 27;
constexpr uint8_t BELL = 7;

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
constexpr uint32_t PARAM_LIMIT = 0x110000;  // above every character code; stop growing
constexpr uint8_t LAST_FIELD = 2;           // parameters and parts from here on are not kept

enum ModifierBits : uint8_t {
    MOD_SHIFT = 1,
    MOD_CTRL = 4,
    MOD_CAPS_LOCK = 64,
};

enum EventTypes : uint8_t {
    EVENT_TYPE_REPEAT = 2,
    EVENT_TYPE_RELEASE = 3,
};

// Keys without a character have codes from here on: locks, F13 and above,
// the keypad, media keys and the modifiers. Only the keypad gives keys.
constexpr uint32_t FIRST_KEY_EVENT_CODE = 57344;
constexpr uint32_t KEYPAD_FIRST_CODE = 57399;   // keypad 0

// The keypad's keys in code order, as key values (one byte, or a scan code
// in the high byte): 0..9 . / * - + Enter = , then the arrows, PgUp, PgDn,
// Home, End, Insert, Delete.
constexpr std::array<uint16_t, 28> KEYPAD_KEYS = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '/', '*', '-',
    '+', KEY_ENTER, '=', ',', KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN,
    SCAN_PGUP << 8, SCAN_PGDN << 8, SCAN_HOME << 8, SCAN_END << 8, SCAN_INSERT << 8, KEY_DEL,
};

DecodedKey pending() { return {{0, 0}, 0, -1, EVENT_PENDING}; }
DecodedKey no_key(KeyEvent event) { return {{0, 0}, 0, -1, event}; }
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

DecodedKey byte_key(uint8_t byte)
{
    if (byte == CARRIAGE_RETURN)
        return one_byte(KEY_ENTER);
    if (byte == 0)
        return two_byte(SCAN_CTRL_AT);
    return one_byte(byte);
}

DecodedKey plain_byte(EscapeDecoder& decoder, uint8_t byte)
{
    if (byte == ESC) {
        decoder.stage = EscapeStage::ESCAPE;
        return pending();
    }
    return byte_key(byte);
}

DecodedKey keypad_key(uint32_t code)
{
    if (code < KEYPAD_FIRST_CODE || code - KEYPAD_FIRST_CODE >= KEYPAD_KEYS.size())
        return no_key(EVENT_NO_KEY);
    uint16_t value = KEYPAD_KEYS[code - KEYPAD_FIRST_CODE];
    return (value & 0xFF) != 0 ? one_byte(static_cast<uint8_t>(value)) : two_byte(static_cast<uint8_t>(value >> 8));
}

// With Ctrl, the byte a terminal has always sent: letters and @ [ \ ] ^ _
// give 0..31, Backspace gives ^H; other keys stay as they are.
uint32_t with_ctrl(uint32_t code)
{
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 1;
    if (code >= '@' && code <= '_')
        return code - '@';
    if (code == ' ')
        return 0;
    if (code == KEY_DEL)
        return KEY_BACKSPACE;
    return code;
}

// ESC [ code u: a character, or a key of the protocol's own code range.
// The shifted character comes after a ':' when the terminal reports it;
// otherwise Shift (or Caps Lock, not both) makes letters upper case. Alt is
// not looked at.
DecodedKey character_key(const EscapeDecoder& decoder)
{
    uint32_t code = decoder.first_param;
    if (code >= FIRST_KEY_EVENT_CODE)
        return keypad_key(code);
    uint32_t bits = decoder.modifiers > 0 ? decoder.modifiers - 1 : 0;
    bool shift = bits & MOD_SHIFT;
    if (shift && decoder.shifted != 0)
        code = decoder.shifted;
    else if (code >= 'a' && code <= 'z' && shift != ((bits & MOD_CAPS_LOCK) != 0))
        code -= 'a' - 'A';
    if (bits & MOD_CTRL)
        code = with_ctrl(code);
    // The protocol names the Backspace key 127; the Delete key has its own
    // ESC [ 3 ~ and stays Delete.
    if (code == KEY_DEL)
        code = KEY_BACKSPACE;
    // A name holds Latin-1 bytes; characters beyond name no key of ours.
    if (code > 0xFF)
        return two_byte(SCAN_UNKNOWN);
    return byte_key(static_cast<uint8_t>(code));
}

// The answers to the questions asked at start-up.
DecodedKey answer(const EscapeDecoder& decoder, uint8_t final)
{
    if (final == 'u' && decoder.field == 0)
        return no_key(EVENT_FLAGS_ANSWER);
    if (final == 'c')
        return no_key(EVENT_DEVICE_ANSWER);
    return two_byte(SCAN_UNKNOWN);
}

KeyEvent event_of(uint32_t event_type)
{
    if (event_type == EVENT_TYPE_REPEAT)
        return EVENT_REPEAT;
    if (event_type == EVENT_TYPE_RELEASE)
        return EVENT_RELEASE;
    return EVENT_PRESS;
}

// The number before the final byte names the key only for ~ and u; the
// arrows' 1 is a placeholder that a plain press leaves out.
uint32_t key_id_of(const EscapeDecoder& decoder, uint8_t final)
{
    if (final == 'u' || final == '~')
        return decoder.first_param << 8 | final;
    return final;
}

DecodedKey sequence_key(const EscapeDecoder& decoder, uint8_t final)
{
    if (decoder.marker == '?')
        return answer(decoder, final);
    bool csi = decoder.stage == EscapeStage::CSI;
    if (csi && decoder.length == 1 && (final == 'I' || final == 'O'))
        return no_key(final == 'I' ? EVENT_FOCUS_GAINED : EVENT_FOCUS_LOST);
    DecodedKey key = csi && final == 'u' ? character_key(decoder)
                                         : final_key(final, static_cast<int>(decoder.first_param));
    if (key.length == 0)
        return key;
    key.event = event_of(decoder.event_type);
    key.key_id = key_id_of(decoder, final);
    return key;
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
    if (byte == ']') {
        decoder.stage = EscapeStage::OSC;
        return pending();
    }
    DecodedKey escape = finish(decoder, one_byte(KEY_ESC));
    escape.pushback = byte;
    return escape;
}

// Where the digits of the current parameter part go; null when not kept.
uint32_t* parameter_slot(EscapeDecoder& decoder)
{
    if (decoder.field == 0)
        return decoder.part == 0 ? &decoder.first_param : decoder.part == 1 ? &decoder.shifted : nullptr;
    if (decoder.field == 1)
        return decoder.part == 0 ? &decoder.modifiers : decoder.part == 1 ? &decoder.event_type : nullptr;
    return nullptr;
}

void add_parameter_byte(EscapeDecoder& decoder, uint8_t byte, bool first)
{
    if (byte == ';') {
        decoder.field = std::min<uint8_t>(decoder.field + 1, LAST_FIELD);
        decoder.part = 0;
        return;
    }
    if (byte == ':') {
        decoder.part = std::min<uint8_t>(decoder.part + 1, LAST_FIELD);
        return;
    }
    if (byte < '0' || byte > '9') {
        if (first)
            decoder.marker = byte;
        return;
    }
    if (uint32_t* slot = parameter_slot(decoder))
        *slot = std::min<uint32_t>(*slot * 10 + (byte - '0'), PARAM_LIMIT);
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
        return finish(decoder, numbered_key(static_cast<int>(decoder.first_param)));
    if (byte < FIRST_FINAL_BYTE) {
        add_parameter_byte(decoder, byte, first);
        return pending();
    }
    return finish(decoder, sequence_key(decoder, byte));
}

// A control byte other than the terminators cuts the command short and
// starts anew, as in a sequence; an ESC not followed by '\' starts the next
// key, and the command, never a key, is dropped.
DecodedKey in_command(EscapeDecoder& decoder, uint8_t byte)
{
    bool escaped = decoder.stage == EscapeStage::OSC_ESCAPE;
    if (escaped ? byte == '\\' : byte == BELL)
        return finish(decoder, no_key(EVENT_COLOUR_ANSWER));
    if (escaped) {
        decoder = EscapeDecoder{};
        return after_escape(decoder, byte);
    }
    if (byte == ESC) {
        decoder.stage = EscapeStage::OSC_ESCAPE;
        return pending();
    }
    if (byte < FIRST_SEQUENCE_BYTE || byte > LAST_SEQUENCE_BYTE) {
        DecodedKey cut = finish(decoder, two_byte(SCAN_UNKNOWN));
        cut.pushback = byte;
        return cut;
    }
    return pending();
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
    case EscapeStage::OSC:
    case EscapeStage::OSC_ESCAPE:
        return in_command(decoder, byte);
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
