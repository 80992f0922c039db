#pragma once
// Key reading and key bindings. A KeyCode names a key or, for a bound key,
// an action: the low 7 bits give the key or action, 0x200 marks player 1's
// action and 0x400 player 2's. 0 means no key.
//
// The terminal sends escape sequences for special keys; they are decoded
// into the key bytes a PC console would give: the cursor keys become 1..4,
// Delete 127, and other special keys two bytes, 0 and the PC scan code
// (F1 = 0 0x3B), so bindings and key names mean the same everywhere.
// Terminals that report key presses, repeats and releases send every key as
// a sequence; those become the same key bytes, and the events let games
// repeat held keys themselves (see HeldKey in keyboard_internal.h).
//
// This header is what other folders use; keyboard_internal.h and
// escape_decoder.h beside it hold what only keyboard/ and its tests use.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using KeyCode = uint16_t;

enum KeyCodes : uint8_t {
    KEY_LEFT = 1,
    KEY_RIGHT = 2,
    KEY_UP = 3,
    KEY_DOWN = 4,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 10,
    // Ctrl+L: the current screen is drawn again. Never a bound action.
    KEY_REDRAW = 12,
    KEY_ESC = 27,
    KEY_EXTENDED = 28,
    KEY_SPACE = 32,
    KEY_PAUSE = 'p',   // the letters games and menus answer to without a binding
    KEY_QUIT = 'q',
    KEY_DEL = 127,
};

enum ReadMode : uint16_t {
    READ_GAME = 0x100,
    READ_PLAYER1 = 0x200,
    READ_PLAYER2 = 0x400,
    READ_GENERAL = 0x800,
};

// What a return from Ctrl+Z or a new terminal size reads as: KEY_REDRAW in
// the low bits, with a bit of its own so a running game can pause for it
// (Ctrl+L only draws again).
constexpr KeyCode KEY_SCREEN_CHANGED = 0x1000 | KEY_REDRAW;

constexpr KeyCode KEY_CODE_MASK = 0x7F;   // a key code without the player bits
constexpr KeyCode PLAYER_BITS = READ_PLAYER1 | READ_PLAYER2;

// Whether a read can give this code: a key byte or an action in the low 8
// bits with at most one player's bit, or KEY_SCREEN_CHANGED.
constexpr bool is_read_key(KeyCode key)
{
    bool one_player = (key & PLAYER_BITS) != PLAYER_BITS;
    return key == KEY_SCREEN_CHANGED || ((key & 0xFF) != 0 && (key & ~(0xFF | PLAYER_BITS)) == 0 && one_player);
}

// Second key byte of a two-byte key: the PC scan code of the special key.
enum ScanCodes : uint8_t {
    SCAN_CTRL_AT = 0x03,  // Ctrl+@ / Ctrl+Space, which a terminal sends as a zero byte
    SCAN_F1 = 0x3B,       // F1..F10 are 0x3B..0x44
    SCAN_HOME = 0x47,
    SCAN_PGUP = 0x49,
    SCAN_END = 0x4F,
    SCAN_PGDN = 0x51,
    SCAN_INSERT = 0x52,
    SCAN_F11 = 0x85,
    SCAN_F12 = 0x86,
    // A sequence we do not know, or one cut short. No PC key has this code, so
    // an unknown key never passes for a real one (all unknown keys share it).
    SCAN_UNKNOWN = 0xFF,
};

// How long Escape waits for the rest of a sequence; a terminal sends a whole
// sequence at once, a person cannot type the next key this fast.
constexpr int ESCAPE_TIMEOUT_MS = 25;

// Key bindings. A BindingCode names one action of one set: the action in
// the low bits, 0x100 for the extra (game-only) actions, 0x200 for player 1's
// set, 0x400 for player 2's, neither for the general set that single-player
// games and all menus use. "start" shares the slot of "b".
using BindingCode = uint16_t;

enum BindingCodes : uint16_t {
    BIND_LEFT = 1,
    BIND_RIGHT = 2,
    BIND_UP = 3,
    BIND_DOWN = 4,
    BIND_A = 5,
    BIND_B = 6,
    BIND_START = 0x102,
    BIND_ROT = 0x103,
    BIND_SDROP = 0x104,
    BIND_ROT_A = 0x105,
    BIND_ROT_B = 0x106,
    BIND_HDROP = 0x120,
    BIND_EXTRA = 0x100,
    BIND_PLAYER1 = 0x200,
    BIND_PLAYER2 = 0x400,
};

// Three sets (general, player 1, player 2) of eleven slots: left, right, up,
// down, a, b, rot, sdrop, rot-a, rot-b, hdrop. A slot holds a key's bytes,
// the first in the low 8 bits and the second (0 for a one-byte key) in the
// high 8 bits, so F1 is 0x3B00; 0 means unbound.
constexpr int BINDING_SETS = 3;
constexpr int BINDING_SLOTS = 11;
using BindingTable = std::array<std::array<uint16_t, BINDING_SLOTS>, BINDING_SETS>;

// Names of the key bytes 1..9 (entry b - 1 names byte b).
inline constexpr std::array<const char*, 9> SPECIAL_KEY_NAMES = {
    "LFT", "RGT", "UP", "DWN", "(A)", "(B)", "BEL", "BS", "HT",
};

// The repeat settings of section "term", in milliseconds.
struct RepeatSetting {
    std::string_view key;
    int16_t min_ms;
    int16_t max_ms;
    int16_t default_ms;
};
constexpr RepeatSetting REPEAT_DELAY = {"repeatdelay", 50, 1000, 250};  // press to first repeat
constexpr RepeatSetting REPEAT_EVERY = {"repeatevery", 10, 250, 33};    // between repeats (30 a second)

void reset_keyboard();   // no bindings, no key half read

// A key and the input it came from: 0 is the local terminal, 1 a second
// terminal of a match once there is one.
struct SourceKey {
    KeyCode key;   // 0 when the limit has passed
    int source;
};

SourceKey wait_source_key(int time_limit_ms, int mode);  // serves every input at once
KeyCode wait_key(int time_limit_ms, int mode); // the key alone; 0 when the limit has passed
void unread_key(KeyCode key);                  // the next read returns key first, at once
bool has_unread_key();
KeyCode take_unread_key();                     // the key handed back, or 0; without waiting
KeyCode wait_key_forever(int mode);            // never 0
KeyCode wait_key_repainting(int mode);         // wait_key_forever; a redraw repaints the screen instead
bool is_redraw(KeyCode key);                   // Ctrl+L or KEY_SCREEN_CHANGED
void flush_keys();   // drops waiting keys, an unread one too; releases still count

// Asks the terminal whether it reports key events at the first wait for a
// key, once the first screen has gone out before the wait for the answer
// (see start_key_events); a run that ends before it never asks, so no
// answer is left for the shell to read.
void start_key_events_at_first_wait();
// Asks for the terminal's background colour in the same write as the key
// events question, so that it shares its wait: a terminal that does not
// answer costs nothing more. heard(light) takes an answer and returns true
// when the screen must be drawn again for it, which the next read then does
// as for Ctrl+L.
using BackgroundHeard = bool (*)(bool light);
void ask_background_at_first_wait(BackgroundHeard heard);

const RepeatSetting* find_repeat_setting(std::string_view key);  // null for another key
void set_key_repeat(int delay_ms, int every_ms);  // a value out of its range gives its default

void bind_key(const uint8_t bytes[2], BindingCode code);  // frees the key where it may not stay
int bound_key(BindingCode code, uint8_t bytes[2], bool with_default);  // 0, or 1 or 2 key bytes
bool has_binding(BindingCode code);   // a key of its own is bound to the action
KeyCode capture_key(int player, BindingCode code);  // waits for a key for the input setup
const char* key_name(BindingCode code);  // valid until the next call; "" when no key is in force

// The key legend of a game: for each of a player's actions, the names of
// the keys in effect ("" when none), in ASCII, at most 11 characters.
struct KeyLegendEntry {
    std::string keys;
    std::string_view action;   // at most 5 characters
};
constexpr int KEY_LEGEND_ENTRIES = 5;   // move, turn, drop, pause, leave
using KeyLegend = std::array<KeyLegendEntry, KEY_LEGEND_ENTRIES>;
// set: 0 for a one-player game, BIND_PLAYER1 or BIND_PLAYER2 for a match's player.
KeyLegend key_legend(BindingCode set);
