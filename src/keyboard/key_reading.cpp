// Reading keys: bytes from the platform go through the escape decoder into
// key bytes, and key bytes become actions when bound, else key codes, filtered
// for game reads.

#include "frame/clock.h"   // only the clock of frame/, which uses nothing above platform/
#include "keyboard/keyboard_internal.h"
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
    return k == KEY_ESC || k == KEY_BACKSPACE || k == KEY_SPACE || k == KEY_ENTER ||
           k == KEY_PAUSE || k == KEY_QUIT;
}

bool kept_in_game_read(KeyCode k, int mode)
{
    // In a two-player game an unbound arrow stands for player 1's direction
    // until player 1 binds that direction to a key of its own.
    if (k >= KEY_LEFT && k <= KEY_DOWN)
        return (mode & READ_GENERAL) || bound_value(static_cast<BindingCode>(BIND_PLAYER1 | k)) == 0;
    return is_game_key(k);
}

// The byte a finished key left over comes first; otherwise a waiting byte.
int next_input_byte()
{
    if (keyboard.pushback >= 0) {
        int byte = keyboard.pushback;
        keyboard.pushback = -1;
        return byte;
    }
    if (!platform_wait_input(0))
        return -1;
    return platform_read_byte();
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
        if (KeyCode action = find_binding(key_of(bytes), mode))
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
