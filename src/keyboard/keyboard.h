#pragma once
// Key reading and key bindings. A KeyCode names a key or, for a bound key,
// an action: the low 7 bits give the key or action, 0x200 marks player 1's
// action and 0x400 player 2's. 0 means no key.
//
// The terminal sends escape sequences for special keys; they are decoded
// into the key bytes a PC console would give: the cursor keys become 1..4,
// Delete 127, and other special keys two bytes, 0 and the PC scan code
// (F1 = 0 0x3B), so bindings and key names mean the same everywhere.

#include <array>
#include <cstdint>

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

struct EscapeDecoder {
    EscapeStage stage = EscapeStage::IDLE;
    uint8_t length = 0;          // bytes after ESC [ or ESC O so far
    uint16_t first_param = 0;    // first number of the sequence (1 in ESC [ 1;5A)
    bool param_ended = false;    // a ';' came: later digits are modifiers
    int quiet_ms = 0;            // time without a byte since the last one
};

// One decoder step: a finished key of 1 or 2 key bytes, or length 0 while a
// sequence is still open. A byte that ended the key without belonging to it
// comes back as pushback (-1: none) and is the start of the next key.
struct DecodedKey {
    std::array<uint8_t, 2> bytes;
    int length;
    int pushback;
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

// Keyboard globals.
struct KeyboardState {
    EscapeDecoder decoder;       // the sequence being read
    int16_t pushback = -1;       // a byte read past the last key, decoded next; -1 none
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
void flush_keys();

uint16_t& binding_slot(BindingCode code);
KeyCode find_binding(uint16_t key, int mode);      // the bound action, 0 when unbound
BindingCode find_in_part(uint16_t key, int part);  // part: set bits, plus 0x100 for the extra actions
void bind_key(const uint8_t bytes[2], BindingCode code);  // frees the key where it may not stay
void unbind(BindingCode code);
uint16_t bound_value(BindingCode code);
int bound_key(BindingCode code, uint8_t bytes[2], bool with_default);  // 0, or 1 or 2 key bytes
KeyCode capture_key(int player, BindingCode code);  // waits for a key for the input setup
const char* key_name(BindingCode code);  // valid until the next call; "" when no key is in force
