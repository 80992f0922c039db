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
int take_replayed_byte(KeySource& source)
{
    if (source.replayed.empty())
        return -1;
    auto byte = static_cast<uint8_t>(source.replayed.front());
    source.replayed.erase(0, 1);
    return byte;
}

// The terminal's erase character is what its Backspace key sends: 0x7F on
// nearly every terminal, where a PC console sends 8. A byte that starts a
// sequence, ends a line or is no key at all keeps its own meaning.
bool is_erase_byte(const KeySource& source, int byte)
{
    bool control = (byte > 0 && byte < 32) || byte == KEY_DEL;
    return control && byte == source.erase_byte && byte != KEY_ESC && byte != KEY_TAB &&
           byte != KEY_ENTER && byte != CARRIAGE_RETURN;
}

// The byte a finished key left over comes first; otherwise a waiting byte.
// Both are still raw, so this is where the erase character becomes Backspace
// (the Delete key's own sequence stays Delete).
int next_input_byte(KeySource& source)
{
    int byte = std::exchange(source.pushback, -1);
    if (byte < 0)
        byte = take_replayed_byte(source);
    if (byte < 0)
        byte = terminal_byte(source);
    return is_erase_byte(source, byte) ? KEY_BACKSPACE : byte;
}

// Waits for the next byte of an open sequence until the decoder gives up.
DecodedKey continue_sequence(KeySource& source)
{
    EscapeDecoder& decoder = source.decoder;
    if (int byte = take_replayed_byte(source); byte >= 0)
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
DecodedKey next_decoded(KeySource& source)
{
    int byte = next_input_byte(source);
    if (byte < 0)
        return DecodedKey{{0, 0}, 0, -1, EVENT_PENDING};
    DecodedKey key = decode_byte(source.decoder, static_cast<uint8_t>(byte));
    while (key.event == EVENT_PENDING)
        key = continue_sequence(source);
    source.pushback = static_cast<int16_t>(key.pushback);
    return key;
}

uint16_t key_value(const DecodedKey& key)
{
    return static_cast<uint16_t>(key.bytes[0] | key.bytes[1] << 8);
}

// With every key reported as a sequence, the tty no longer turns Ctrl+C or
// Ctrl+Z into signals: the key raises the signal itself. Only a character
// key (ESC [ code u) stands for a control byte; the arrows' 1..4 do not.
bool raised_signal(const KeySource& source, const DecodedKey& key)
{
    bool character = (key.key_id & 0xFF) == 'u';
    return source.key_events && character && key.length == 1 && key.event == EVENT_PRESS &&
           platform_signal_for_byte(key.bytes[0]);
}

// What an event does to the held keys; true when it is a key for the reader.
bool takes_event(KeySource& source, const DecodedKey& key, bool game_read)
{
    switch (key.event) {
    case EVENT_TYPED:
        return true;
    case EVENT_PRESS:
        // Releases made while the program is stopped never reach it.
        if (raised_signal(source, key)) {
            clear_held_keys(source);
            return false;
        }
        if (game_read && source.key_events)
            hold_key(source, key.key_id, key_value(key));
        return true;
    case EVENT_REPEAT:
        // A game makes its own repeats; a key still down since before the
        // game read began becomes held, and acts like a press.
        if (!game_read)
            return true;
        return source.key_events && refresh_held_key(source, key.key_id, key_value(key));
    case EVENT_RELEASE:
        release_key(source, key.key_id);
        return false;
    case EVENT_FOCUS_LOST:
        clear_held_keys(source);
        return false;
    default:
        return false;
    }
}

// A stop or a new size of the local terminal. Keys held before a stop were
// released meanwhile, unseen.
bool take_screen_event()
{
    if (!platform_take_screen_event())
        return false;
    clear_held_keys(local_source());
    return true;
}

int key_length(uint16_t value)
{
    return (value & 0xFF) == 0 ? 2 : 1;
}

// The next key from the input, or in a game read a held key's due repeat;
// 0 when there is none. A read outside a game forgets the held keys.
int next_key(KeySource& source, uint8_t bytes[2], bool game_read)
{
    if (!game_read)
        clear_held_keys(source);
    uint16_t value = 0;
    for (DecodedKey key = next_decoded(source); key.event != EVENT_PENDING; key = next_decoded(source)) {
        if (takes_event(source, key, game_read)) {
            value = key_value(key);
            break;
        }
    }
    if (value == 0 && game_read)
        value = take_due_repeat(source);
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
    int repeat_in = mode & READ_GAME ? ms_to_next_repeat(local_source()) : -1;
    if (repeat_in >= 0)
        limit = std::min(limit, repeat_in);
    return limit == WAIT_NO_LIMIT ? limit : std::max(0, limit - clock_lag_ms());
}

// The key a source's reader takes next, without waiting; 0 none.
KeyCode take_key(KeySource& source, int mode)
{
    for (;;) {
        uint8_t bytes[2] = {0, 0};
        int length = next_key(source, bytes, mode & READ_GAME);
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

// The first key the active sources have ready, and whose it is.
SourceKey take_ready_key(int mode)
{
    if (take_screen_event())
        return {KEY_SCREEN_CHANGED, LOCAL_SOURCE};
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (KeyCode key = take_key(keyboard.sources[source], mode))
            return {key, source};
    return {0, LOCAL_SOURCE};
}

SourceKey take_unread_keys()
{
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (KeyCode key = std::exchange(keyboard.sources[source].unread, 0))
            return {key, source};
    return {0, LOCAL_SOURCE};
}

}  // namespace

void reset_keyboard()
{
    keyboard = KeyboardState{};
}

// The platform reads the local terminal, the only source so far. It finds
// the erase character when it takes the terminal.
int terminal_byte(KeySource& source)
{
    source.erase_byte = platform_erase_byte();
    return platform_wait_input(0) ? platform_read_byte() : -1;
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
    return next_key(local_source(), bytes, false);
}

KeyCode read_key(int mode)
{
    return take_ready_key(mode).key;
}

// The time limit is not used: a poll never waits. While the input setup
// captures a key for the general bindings, the waiting key is the capture's.
KeyCode poll_key(int, int mode)
{
    if (keyboard.capturing_general)
        return 0;
    return read_key(mode);
}

SourceKey wait_source_key(int time_limit_ms, int mode)
{
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (keyboard.sources[source].ask_at_first_wait)
            start_key_events(keyboard.sources[source]);
    if (SourceKey unread = take_unread_keys(); unread.key != 0)
        return unread;
    while (time_limit_ms > 0) {
        int16_t start = time_stamp(0);
        if (SourceKey key = keyboard.capturing_general ? SourceKey{0, LOCAL_SOURCE} : take_ready_key(mode); key.key != 0)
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
            return {KEY_SCREEN_CHANGED, LOCAL_SOURCE};
        if (time_limit_ms != WAIT_NO_LIMIT)
            time_limit_ms -= elapsed_since(start);
    }
    return {0, LOCAL_SOURCE};
}

KeyCode wait_key(int time_limit_ms, int mode)
{
    return wait_source_key(time_limit_ms, mode).key;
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
    local_source().unread = key;
}

bool has_unread_key()
{
    return local_source().unread != 0;
}

KeyCode take_unread_key()
{
    return std::exchange(local_source().unread, 0);
}

bool is_redraw(KeyCode key)
{
    return key == KEY_REDRAW || key == KEY_SCREEN_CHANGED;
}

void flush_source(KeySource& source)
{
    source.unread = 0;
    if (!source.key_events) {
        source.pushback = -1;
        source.replayed.clear();
        while (terminal_byte(source) >= 0) {
        }
        return;
    }
    // A release dropped here would leave its key repeating on; a press
    // dropped here does not become held.
    for (DecodedKey key = next_decoded(source); key.event != EVENT_PENDING; key = next_decoded(source))
        takes_event(source, key, false);
}

void flush_keys()
{
    flush_source(local_source());
}
