// Reading keys: bytes from the platform go through the escape decoder into
// key bytes, and key bytes become actions when bound, else key codes, filtered
// for game reads.

#include "clock/clock.h"
#include "keyboard/held_keys.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"

#include <algorithm>
#include <utility>

namespace {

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
// (the Delete key's own sequence stays Delete); the bytes inside a sequence
// stay raw, so the erase character cuts it short and starts a key of its own.
int next_input_byte(KeySource& source)
{
    bool starts_key = !key_half_read(source);
    int byte = std::exchange(source.pushback, -1);
    if (byte < 0)
        byte = take_replayed_byte(source);
    if (byte < 0)
        byte = terminal_byte(source);
    return starts_key && is_erase_byte(source, byte) ? KEY_BACKSPACE : byte;
}

// The time since the decoder last heard of the input goes to an open
// sequence, which gives up once it has lasted ESCAPE_TIMEOUT_MS.
DecodedKey decode_silence(KeySource& source)
{
    uint32_t now = tick_count();
    DecodedKey key = decode_time_passed(source.decoder, static_cast<int>(now - source.decoded_at));
    source.decoded_at = now;
    return key;
}

// The next whole key or event from the input; EVENT_PENDING when no byte
// waits, or while a sequence waits for more and its time is not up.
DecodedKey next_decoded(KeySource& source)
{
    for (int byte = next_input_byte(source); byte >= 0; byte = next_input_byte(source)) {
        DecodedKey key = decode_byte(source.decoder, static_cast<uint8_t>(byte));
        source.decoded_at = tick_count();
        if (key.event != EVENT_PENDING) {
            source.pushback = static_cast<int16_t>(key.pushback);
            return key;
        }
    }
    return decode_silence(source);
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

// A game repeats held keys itself only once the terminal has shown that it
// reports repeats and releases: one that answers the question about key
// events but sends presses alone would leave every key held, so there the
// terminal's own repeats, which come as presses, serve.
bool holds_keys(const KeySource& source)
{
    return source.key_events && source.event_types_seen;
}

// What an event does to the held keys; true when it is a key for the reader.
bool takes_event(KeySource& source, const DecodedKey& key, int mode)
{
    bool game_read = mode & READ_GAME;
    switch (key.event) {
    case EVENT_TYPED:
        return true;
    case EVENT_PRESS:
        // Releases made while the program is stopped never reach it.
        if (raised_signal(source, key)) {
            clear_held_keys(source);
            return false;
        }
        if (game_read && holds_keys(source))
            hold_key(source, key.key_id, key_value(key), mode);
        return true;
    case EVENT_REPEAT:
        source.event_types_seen = true;
        // A game makes its own repeats; a key still down since before the
        // game read began becomes held, and acts like a press.
        if (!game_read)
            return true;
        return source.key_events && refresh_held_key(source, key.key_id, key_value(key), mode);
    case EVENT_RELEASE:
        source.event_types_seen = true;
        release_key(source, key.key_id);
        return false;
    case EVENT_FOCUS_LOST:
        clear_held_keys(source);
        return false;
    default:
        return false;
    }
}

int key_length(uint16_t value)
{
    return (value & 0xFF) == 0 ? 2 : 1;
}

// The next key from the input, or in a game read a held key's due repeat;
// 0 when there is none. A read outside a game forgets the held keys.
int next_key(KeySource& source, uint8_t bytes[2], int mode)
{
    bool game_read = mode & READ_GAME;
    if (!game_read)
        clear_held_keys(source);
    uint16_t value = 0;
    for (DecodedKey key = next_decoded(source); key.event != EVENT_PENDING; key = next_decoded(source)) {
        if (takes_event(source, key, mode)) {
            value = key_value(key);
            break;
        }
    }
    // A key half read comes before the repeats, as its first byte came first.
    if (value == 0 && game_read && !key_half_read(source))
        value = take_due_repeat(source);
    if (value == 0)
        return 0;
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    return key_length(value);
}

// The key a source's reader takes next, without waiting; 0 none. A raw
// read gives the key bytes themselves, first byte low.
KeyCode take_key(KeySource& source, int mode)
{
    for (;;) {
        uint8_t bytes[2] = {0, 0};
        int length = next_key(source, bytes, mode);
        if (length == 0)
            return 0;
        if (mode == READ_RAW || (length == 1 && bytes[0] == KEY_REDRAW))
            return key_of(bytes);
        if (KeyCode k = key_for_reader(key_of(bytes), mode))
            return k;
    }
}

}  // namespace

KeyCode key_for_reader(uint16_t key, int mode)
{
    if (KeyCode action = find_binding(key, mode))
        return action;
    KeyCode k = key_length(key) == 2 ? KeyCode{KEY_EXTENDED} : KeyCode{static_cast<uint8_t>(key)};
    return !(mode & READ_GAME) || kept_in_game_read(k, mode) ? k : 0;
}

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

bool key_half_read(const KeySource& source)
{
    return source.decoder.stage != EscapeStage::IDLE;
}

int ms_to_escape_timeout(const KeySource& source)
{
    if (!key_half_read(source))
        return -1;
    int quiet_ms = source.decoder.quiet_ms + static_cast<int>(tick_count() - source.decoded_at);
    return std::max(0, ESCAPE_TIMEOUT_MS - quiet_ms);
}

bool leaves_keys_to_capture(int mode)
{
    return keyboard.capturing_general && mode != READ_RAW;
}

namespace {

bool busy_with_input(const KeySource& source)
{
    return key_half_read(source) || source.question.open;
}

}  // namespace

void keep_screen_change()
{
    if (platform_take_screen_event())
        keyboard.screen_change_kept = true;
}

SourceKey take_screen_change(int mode)
{
    if (any_source(busy_with_input)) {
        keep_screen_change();
        return {0, LOCAL_SOURCE};
    }
    if (!std::exchange(keyboard.screen_change_kept, false) && !platform_take_screen_event())
        return {0, LOCAL_SOURCE};
    // Keys held before a stop were released meanwhile, unseen.
    clear_held_keys(local_source());
    return {mode == READ_RAW ? KeyCode{KEY_REDRAW} : KEY_SCREEN_CHANGED, LOCAL_SOURCE};
}

SourceKey take_ready_key(int mode)
{
    if (SourceKey changed = take_screen_change(mode); changed.key != 0)
        return changed;
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (KeyCode key = take_key(keyboard.sources[source], mode))
            return {key, source};
    return {0, LOCAL_SOURCE};
}

KeyCode read_key(int mode)
{
    if (KeyCode key = take_ready_key(mode).key)
        return key;
    // A wait without time still ends a key half read, at its escape timeout.
    return wait_sources(0, mode).key;
}

int read_raw_key(uint8_t bytes[2])
{
    KeyCode value = read_key(READ_RAW);
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    return value == 0 ? 0 : key_length(value);
}

// The time limit is not used: a poll never waits.
KeyCode poll_key(int, int mode)
{
    return leaves_keys_to_capture(mode) ? 0 : read_key(mode);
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
        takes_event(source, key, 0);
}

void flush_keys()
{
    flush_source(local_source());
}
