// Reading keys: bytes from the platform go through the escape decoder into
// key bytes, and key bytes become actions when bound, else key codes, filtered
// for game reads.

#include "clock/clock.h"
#include "keyboard/held_keys.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <utility>

namespace {

// Time stamps measure intervals below 10 s only, so one blocking wait with a
// limit never runs longer than this.
constexpr int WAIT_SLICE_MS = 1000;

// Unbound keys besides the arrows that a game read lets through.
bool is_game_key(KeyCode k)
{
    return k == KEY_ESC || k == KEY_BACKSPACE || k == KEY_SPACE || k == KEY_ENTER ||
           k == KEY_PAUSE || k == KEY_QUIT || k == KEY_REDRAW;
}

bool kept_in_game_read(KeyCode k, int mode)
{
    // In a two-player game an unbound arrow stands for player 1's direction
    // until player 1 binds that direction to a key of its own.
    if (k >= KEY_LEFT && k <= KEY_DOWN)
        return (mode & READ_GENERAL) || bound_value(static_cast<BindingCode>(BIND_PLAYER1 | k)) == 0;
    return is_game_key(k);
}

// A byte read at start-up that was no answer to the questions asked.
int take_replayed_byte()
{
    if (keyboard.replayed.empty())
        return -1;
    auto byte = static_cast<uint8_t>(keyboard.replayed.front());
    keyboard.replayed.erase(0, 1);
    return byte;
}

// The terminal's erase character is what its Backspace key sends: 0x7F on
// nearly every terminal, where a PC console sends 8. A byte that starts a
// sequence, ends a line or is no key at all keeps its own meaning.
bool is_erase_byte(int byte)
{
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
        byte = take_replayed_byte();
    if (byte < 0)
        byte = platform_wait_input(0) ? platform_read_byte() : -1;
    return is_erase_byte(byte) ? KEY_BACKSPACE : byte;
}

// Waits for the next byte of an open sequence until the decoder gives up.
DecodedKey continue_sequence()
{
    EscapeDecoder& decoder = keyboard.decoder;
    if (int byte = take_replayed_byte(); byte >= 0)
        return decode_byte(decoder, static_cast<uint8_t>(byte));
    int16_t start = time_stamp(0);
    bool byte_waiting = platform_wait_input(std::max(0, ESCAPE_TIMEOUT_MS - decoder.quiet_ms - clock_lag_ms()));
    clock_wake();
    if (byte_waiting) {
        int byte = platform_read_byte();
        if (byte >= 0)
            return decode_byte(decoder, static_cast<uint8_t>(byte));
    }
    return decode_time_passed(decoder, elapsed_since(start));
}

// The next whole key or event from the input; EVENT_PENDING when no byte waits.
DecodedKey next_decoded()
{
    int byte = next_input_byte();
    if (byte < 0)
        return DecodedKey{{0, 0}, 0, -1, EVENT_PENDING};
    DecodedKey key = decode_byte(keyboard.decoder, static_cast<uint8_t>(byte));
    while (key.event == EVENT_PENDING)
        key = continue_sequence();
    keyboard.pushback = static_cast<int16_t>(key.pushback);
    return key;
}

uint16_t key_value(const DecodedKey& key)
{
    return static_cast<uint16_t>(key.bytes[0] | key.bytes[1] << 8);
}

// With every key reported as a sequence, the tty no longer turns Ctrl+C or
// Ctrl+Z into signals: the key raises the signal itself. Only a character
// key (ESC [ code u) stands for a control byte; the arrows' 1..4 do not.
bool raised_signal(const DecodedKey& key)
{
    bool character = (key.key_id & 0xFF) == 'u';
    return keyboard.key_events && character && key.length == 1 && key.event == EVENT_PRESS &&
           platform_signal_for_byte(key.bytes[0]);
}

// What an event does to the held keys; true when it is a key for the reader.
bool takes_event(const DecodedKey& key, bool game_read)
{
    switch (key.event) {
    case EVENT_TYPED:
        return true;
    case EVENT_PRESS:
        // Releases made while the program is stopped never reach it.
        if (raised_signal(key)) {
            clear_held_keys();
            return false;
        }
        if (game_read && keyboard.key_events)
            hold_key(key.key_id, key_value(key));
        return true;
    case EVENT_REPEAT:
        // A game makes its own repeats; a key still down since before the
        // game read began becomes held, and acts like a press.
        if (!game_read)
            return true;
        return keyboard.key_events && refresh_held_key(key.key_id, key_value(key));
    case EVENT_RELEASE:
        release_key(key.key_id);
        return false;
    case EVENT_FOCUS_LOST:
        clear_held_keys();
        return false;
    default:
        return false;
    }
}

// Keys held before a stop were released meanwhile, unseen.
bool take_screen_event()
{
    if (!platform_take_screen_event())
        return false;
    clear_held_keys();
    return true;
}

int key_length(uint16_t value)
{
    return (value & 0xFF) == 0 ? 2 : 1;
}

// The next key from the input, or in a game read a held key's due repeat;
// 0 when there is none. A read outside a game forgets the held keys.
int next_key(uint8_t bytes[2], bool game_read)
{
    if (!game_read)
        clear_held_keys();
    uint16_t value = 0;
    for (DecodedKey key = next_decoded(); key.event != EVENT_PENDING; key = next_decoded()) {
        if (takes_event(key, game_read)) {
            value = key_value(key);
            break;
        }
    }
    if (value == 0 && game_read)
        value = take_due_repeat();
    if (value == 0)
        return 0;
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    return key_length(value);
}

// How long a wait may sleep: a held key's repeat ends it in a game read.
// Limits count from the last wake-up, so the time since then is taken off.
int sleep_limit(int time_limit_ms, int mode)
{
    int limit = time_limit_ms == WAIT_NO_LIMIT ? WAIT_NO_LIMIT : std::min(time_limit_ms, WAIT_SLICE_MS);
    int repeat_in = mode & READ_GAME ? ms_to_next_repeat() : -1;
    if (repeat_in >= 0)
        limit = std::min(limit, repeat_in);
    return limit == WAIT_NO_LIMIT ? limit : std::max(0, limit - clock_lag_ms());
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
    if (take_screen_event()) {
        bytes[0] = KEY_REDRAW;
        bytes[1] = 0;
        return 1;
    }
    return next_key(bytes, false);
}

KeyCode read_key(int mode)
{
    if (take_screen_event())
        return KEY_SCREEN_CHANGED;
    for (;;) {
        uint8_t bytes[2] = {0, 0};
        int length = next_key(bytes, mode & READ_GAME);
        if (length == 0)
            return 0;
        if (length == 1 && bytes[0] == KEY_REDRAW)
            return KEY_REDRAW;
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
    if (keyboard.ask_at_first_wait)
        start_key_events();
    if (KeyCode key = take_unread_key())
        return key;
    while (time_limit_ms > 0) {
        int16_t start = time_stamp(0);
        KeyCode key = poll_key(time_limit_ms, mode);
        if (key != 0)
            return key;
        // Sleep in the platform until a byte comes, so a key is answered at
        // once; but a byte left for a capture would end that sleep at once,
        // again and again, so then sleep a millisecond at a time.
        if (keyboard.capturing_general) {
            delay_ms(1);
        } else {
            platform_wait_input(sleep_limit(time_limit_ms, mode));
            clock_wake();
        }
        // The time of a stop has passed by now: the redraw must come before
        // the timeout, or the caller takes that time for gravity.
        if (take_screen_event())
            return KEY_SCREEN_CHANGED;
        if (time_limit_ms != WAIT_NO_LIMIT)
            time_limit_ms -= elapsed_since(start);
    }
    return 0;
}

// No time is counted, so the wait sleeps until a key comes: a menu or a
// pause left alone wakes no one.
KeyCode wait_key_forever(int mode)
{
    return wait_key(WAIT_NO_LIMIT, mode);
}

KeyCode wait_key_repainting(int mode)
{
    KeyCode key = 0;
    while (is_redraw(key = wait_key_forever(mode)))
        repaint_screen();
    return key;
}

void unread_key(KeyCode key)
{
    keyboard.unread = key;
}

bool has_unread_key()
{
    return keyboard.unread != 0;
}

KeyCode take_unread_key()
{
    return std::exchange(keyboard.unread, 0);
}

bool is_redraw(KeyCode key)
{
    return key == KEY_REDRAW || key == KEY_SCREEN_CHANGED;
}

void flush_keys()
{
    keyboard.unread = 0;
    if (!keyboard.key_events) {
        keyboard.pushback = -1;
        keyboard.replayed.clear();
        while (platform_wait_input(0) && platform_read_byte() >= 0) {
        }
        return;
    }
    // A release dropped here would leave its key repeating on; a press
    // dropped here does not become held.
    for (DecodedKey key = next_decoded(); key.event != EVENT_PENDING; key = next_decoded())
        takes_event(key, false);
}
