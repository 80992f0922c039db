#pragma once
// Key reading. A KeyCode names a key or, for a bound key, an action: the low
// 7 bits give the key or action, 0x200 marks player 1's action and 0x400
// player 2's. 0 means no key.
//
// The terminal sends escape sequences for special keys; they are decoded
// into the key bytes a PC console would give: the cursor keys become 1..4,
// Delete 127, and other special keys two bytes, 0 and the PC scan code
// (F1 = 0 0x3B), so bindings and key names mean the same everywhere.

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

int read_raw_key(uint8_t bytes[2]);            // 0 none waiting, else 1 or 2 key bytes
KeyCode read_key(int mode);                    // 0 when no key is waiting
KeyCode poll_key(int time_limit, int mode);
KeyCode wait_key(int time_limit_ms, int mode); // 0 when the limit has passed
KeyCode wait_key_forever(int mode);
void flush_keys();
