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
// repeat held keys themselves (see HeldKey).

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
    KEY_ESC = 27,
    KEY_EXTENDED = 28,
    KEY_SPACE = 32,
    KEY_DEL = 127,
};

enum ReadMode : uint16_t {
    READ_GAME = 0x100,
    READ_PLAYER1 = 0x200,
    READ_PLAYER2 = 0x400,
    READ_GENERAL = 0x800,
};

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

// Escape-sequence decoder. It is fed one byte at a time and told how much
// time passed without a byte; it never reads or waits itself.
enum class EscapeStage : uint8_t {
    IDLE,          // no sequence open
    ESCAPE,        // ESC seen
    CSI,           // ESC [ and parameters
    SS3,           // ESC O and parameters
    CONSOLE_FKEY,  // ESC [ [ of the Linux console's F1..F5
};

// Terminals that report key events send every key as ESC [ code ; modifiers
// : event u (or the arrow and function key forms with 1 ; modifiers : event
// before their final byte). The decoder keeps the numbers that name the key:
// the first number, the shifted key after a ':' in the first field, and the
// modifiers and event type of the second field.
struct EscapeDecoder {
    EscapeStage stage = EscapeStage::IDLE;
    uint8_t length = 0;          // bytes after ESC [ or ESC O so far
    uint8_t marker = 0;          // '?' when it follows ESC [ at once (an answer, not a key)
    uint8_t field = 0;           // ';'-separated parameter being read
    uint8_t part = 0;            // ':'-separated part of that parameter
    uint32_t first_param = 0;    // first number of the sequence (1 in ESC [ 1;5A, 97 in ESC [ 97u)
    uint32_t shifted = 0;        // the shifted key's code (ESC [ 97:65;2u), 0 when not given
    uint32_t modifiers = 0;      // 1 + the modifier bits; 0 when not given
    uint32_t event_type = 0;     // 1 press, 2 repeat, 3 release; 0 when not given
    int quiet_ms = 0;            // time without a byte since the last one
};

// What a finished sequence or byte means.
enum KeyEvent : uint8_t {
    EVENT_PENDING,        // a sequence is still open
    EVENT_TYPED,          // a key from a byte (or a lone Escape): no release follows
    EVENT_PRESS,          // a key from a sequence; a terminal reporting key events sends its release later
    EVENT_REPEAT,         // the terminal's own repeat of a held key
    EVENT_RELEASE,
    EVENT_NO_KEY,         // a key that is no key here (Shift or Num Lock alone)
    EVENT_FOCUS_GAINED,   // ESC [ I
    EVENT_FOCUS_LOST,     // ESC [ O: releases may never come
    EVENT_FLAGS_ANSWER,   // ESC [ ? flags u: the terminal reports key events on request
    EVENT_DEVICE_ANSWER,  // ESC [ ? ... c: the primary device attributes, which every terminal sends
};

// One decoder step: a finished key of 1 or 2 key bytes, or length 0 while a
// sequence is still open or when the sequence was no key (see event). A byte
// that ended the key without belonging to it comes back as pushback (-1:
// none) and is the start of the next key. key_id names the physical key of a
// sequence whatever the modifiers, so a release finds its press; 0 for a byte.
struct DecodedKey {
    std::array<uint8_t, 2> bytes;
    int length;
    int pushback;
    KeyEvent event = EVENT_TYPED;
    uint32_t key_id = 0;
};

DecodedKey decode_byte(EscapeDecoder& decoder, uint8_t byte);
DecodedKey decode_time_passed(EscapeDecoder& decoder, int ms);  // gives up at ESCAPE_TIMEOUT_MS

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

// Held keys. On a terminal that reports key presses and releases, a game
// read (READ_GAME) remembers every key that is down and repeats it itself,
// each key on its own clock, so one player's held key goes on while the
// other player presses keys (the terminal repeats only the last key). The
// terminal's own repeats then only show that a key is still down. Every
// other read forgets the held keys, so a pause, the end of a game and the
// menus start from none; there presses and the terminal's repeats are keys.
struct HeldKey {
    uint32_t key_id = 0;          // the decoder's key_id; 0: a free entry
    uint16_t key = 0;             // its key bytes, first byte low
    uint32_t next_repeat_ms = 0;  // tick_count of its next repeat
    uint32_t last_event_ms = 0;   // tick_count of its last press or terminal repeat
};

constexpr int MAX_HELD_KEYS = 8;
// A release can get lost (the window lost focus unnoticed); a key with no
// event for this long is taken as released.
constexpr int HELD_KEY_SILENCE_MS = 5000;

// The repeat settings of section "term", in milliseconds.
struct RepeatSetting {
    std::string_view key;
    int16_t min_ms;
    int16_t max_ms;
    int16_t default_ms;
};
constexpr RepeatSetting REPEAT_DELAY = {"repeatdelay", 50, 1000, 250};  // press to first repeat
constexpr RepeatSetting REPEAT_EVERY = {"repeatevery", 10, 250, 33};    // between repeats (30 a second)

// Switches key reporting on: disambiguated keys, event types, the shifted
// key, all keys as sequences (1 + 2 + 4 + 8), and focus reports; and off.
constexpr std::string_view KEY_EVENTS_ON = "\033[>15u\033[?1004h";
constexpr std::string_view KEY_EVENTS_OFF = "\033[<u\033[?1004l";
// Asks for the key reporting flags, then for the device attributes that
// every terminal answers; only a terminal that knows the first answers it.
constexpr std::string_view KEY_EVENTS_QUERY = "\033[?u\033[c";
constexpr int KEY_EVENTS_ANSWER_LIMIT_MS = 100;

// Keyboard globals.
struct KeyboardState {
    EscapeDecoder decoder;       // the sequence being read
    int16_t pushback = -1;       // a byte read past the last key, decoded next; -1 none
    std::string replayed;        // bytes read at start-up that were no answer; read before new input
    bool key_events = false;     // the terminal reports presses and releases
    std::array<HeldKey, MAX_HELD_KEYS> held{};
    int16_t repeat_delay_ms = REPEAT_DELAY.default_ms;
    int16_t repeat_every_ms = REPEAT_EVERY.default_ms;
    BindingTable bindings{};     // all unbound at start
    bool capturing_general = false;     // capture_key for the general set is waiting: poll_key reads nothing
    std::array<char, 8> key_name_text{};  // the text key_name returned last
};

inline KeyboardState keyboard{};

void reset_keyboard();

int read_raw_key(uint8_t bytes[2]);            // 0 none waiting, else 1 or 2 key bytes
KeyCode read_key(int mode);                    // 0 when no key is waiting
KeyCode poll_key(int time_limit, int mode);
KeyCode wait_key(int time_limit_ms, int mode); // 0 when the limit has passed
KeyCode wait_key_forever(int mode);
void flush_keys();   // drops waiting keys; releases still count

// Asks the terminal whether it reports key events (waiting at most
// KEY_EVENTS_ANSWER_LIMIT_MS, less as soon as the device attributes come)
// and, if it does, switches them on until the platform puts the terminal back.
void start_key_events();

const RepeatSetting* find_repeat_setting(std::string_view key);  // null for another key
void apply_key_repeat_settings();  // from section "term"; missing or out of range: the default

uint16_t& binding_slot(BindingCode code);
KeyCode find_binding(uint16_t key, int mode);      // the bound action, 0 when unbound
BindingCode find_in_part(uint16_t key, int part);  // part: set bits, plus 0x100 for the extra actions
void bind_key(const uint8_t bytes[2], BindingCode code);  // frees the key where it may not stay
void unbind(BindingCode code);
uint16_t bound_value(BindingCode code);
int bound_key(BindingCode code, uint8_t bytes[2], bool with_default);  // 0, or 1 or 2 key bytes
KeyCode capture_key(int player, BindingCode code);  // waits for a key for the input setup
const char* key_name(BindingCode code);  // valid until the next call; "" when no key is in force
