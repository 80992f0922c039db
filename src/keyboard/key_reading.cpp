// Reading keys: bytes from the platform go through the escape decoder into
// key bytes, and key bytes become actions when bound, else key codes, filtered
// for game reads.

#include "frame/clock.h"
#include "keyboard/keyboard.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

// Time stamps measure intervals below 10 s only, so one blocking wait never
// runs longer than this.
constexpr int WAIT_SLICE_MS = 1000;

constexpr int WAIT_FOREVER_STEP_MS = 1000;

// Unbound keys besides the arrows that a game read lets through.
bool is_game_key(KeyCode k)
{
    return k == KEY_ESC || k == KEY_BACKSPACE || k == KEY_SPACE || k == KEY_ENTER || k == 'p' ||
           k == 'q';
}

bool kept_in_game_read(KeyCode k, int mode)
{
    // In a two-player game an unbound arrow stands for player 1's direction
    // until player 1 binds that direction to a key of its own.
    if (k >= KEY_LEFT && k <= KEY_DOWN)
        return (mode & READ_GENERAL) || bound_value(static_cast<BindingCode>(BIND_PLAYER1 | k)) == 0;
    return is_game_key(k);
}

// The terminal's erase character is what its Backspace key sends: 0x7F on
// nearly every terminal, where a PC console sends 8. A byte that starts a
// sequence, ends a line or is no key at all keeps its own meaning.
bool is_erase_byte(int byte)
{
    constexpr int CARRIAGE_RETURN = 13;
    bool control = (byte > 0 && byte < 32) || byte == KEY_DEL;
    return control && byte == platform_erase_byte() && byte != KEY_ESC && byte != KEY_TAB &&
           byte != KEY_ENTER && byte != CARRIAGE_RETURN;
}

// The byte a finished key left over comes first; otherwise a waiting byte.
// Both are still raw, so this is where the erase character becomes Backspace
// (the Delete key's own sequence stays Delete).
int next_input_byte()
{
    int byte = keyboard.pushback;
    if (byte >= 0)
        keyboard.pushback = -1;
    else
        byte = platform_wait_input(0) ? platform_read_byte() : -1;
    return is_erase_byte(byte) ? KEY_BACKSPACE : byte;
}

// Waits for the next byte of an open sequence until the decoder gives up.
DecodedKey continue_sequence()
{
    EscapeDecoder& decoder = keyboard.decoder;
    int16_t start = time_stamp(0);
    if (platform_wait_input(ESCAPE_TIMEOUT_MS - decoder.quiet_ms)) {
        int byte = platform_read_byte();
        if (byte >= 0)
            return decode_byte(decoder, static_cast<uint8_t>(byte));
    }
    return decode_time_passed(decoder, elapsed_since(start));
}

}  // namespace

void reset_keyboard()
{
    keyboard = KeyboardState{};
}

// Does not wait, except for the rest of an escape sequence once its ESC has
// been read (at most ESCAPE_TIMEOUT_MS).
int read_raw_key(uint8_t bytes[2])
{
    int byte = next_input_byte();
    if (byte < 0)
        return 0;
    DecodedKey key = decode_byte(keyboard.decoder, static_cast<uint8_t>(byte));
    while (key.length == 0)
        key = continue_sequence();
    keyboard.pushback = static_cast<int16_t>(key.pushback);
    bytes[0] = key.bytes[0];
    bytes[1] = key.bytes[1];
    return key.length;
}

KeyCode read_key(int mode)
{
    for (;;) {
        uint8_t bytes[2] = {0, 0};
        int length = read_raw_key(bytes);
        if (length == 0)
            return 0;
        if (KeyCode action = find_binding(static_cast<uint16_t>(bytes[0] | bytes[1] << 8), mode))
            return action;
        KeyCode k = length == 2 ? KeyCode{KEY_EXTENDED} : KeyCode{bytes[0]};
        if (!(mode & READ_GAME) || kept_in_game_read(k, mode))
            return k;
    }
}

// The time limit is not used: a poll never waits. While the input setup
// captures a key for the general bindings, the waiting key is the capture's.
KeyCode poll_key(int, int mode)
{
    if (keyboard.capturing_general)
        return 0;
    return read_key(mode);
}

KeyCode wait_key(int time_limit_ms, int mode)
{
    while (time_limit_ms > 0) {
        int16_t start = time_stamp(0);
        KeyCode key = poll_key(time_limit_ms, mode);
        if (key != 0)
            return key;
        // Sleep in the platform until a byte comes, so a key is answered at
        // once; but a byte left for a capture would end that sleep at once,
        // again and again, so then sleep a millisecond at a time.
        if (keyboard.capturing_general)
            delay_ms(1);
        else
            platform_wait_input(std::min(time_limit_ms, WAIT_SLICE_MS));
        time_limit_ms -= elapsed_since(start);
    }
    return 0;
}

KeyCode wait_key_forever(int mode)
{
    for (;;) {
        KeyCode key = wait_key(WAIT_FOREVER_STEP_MS, mode);
        if (key != 0)
            return key;
    }
}

void flush_keys()
{
    keyboard.pushback = -1;
    while (platform_wait_input(0) && platform_read_byte() >= 0) {
    }
}
