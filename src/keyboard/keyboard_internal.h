#pragma once
// Inside keyboard/: the keyboard's globals and the steps that key reading,
// the bindings and the key capture share (a raw key read, a poll, the lookup
// of a key in the sets). Key reading uses the lookups; the capture uses both.

#include "keyboard/escape_decoder.h"
#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>

// Keyboard globals.
struct KeyboardState {
    EscapeDecoder decoder;       // the sequence being read
    int16_t pushback = -1;       // a byte read past the last key, decoded next; -1 none
    BindingTable bindings{};     // all unbound at start
    bool capturing_general = false;     // capture_key for the general set is waiting: poll_key reads nothing
    std::array<char, 8> key_name_text{};  // the text key_name returned last
};

inline KeyboardState keyboard{};

constexpr int PLAYER_BITS = BIND_PLAYER1 | BIND_PLAYER2;

// A key's bytes as a slot holds them: the first in the low 8 bits.
inline uint16_t key_of(const uint8_t bytes[2])
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

int read_raw_key(uint8_t bytes[2]);            // 0 none waiting, else 1 or 2 key bytes
KeyCode read_key(int mode);                    // 0 when no key is waiting
KeyCode poll_key(int time_limit, int mode);

uint16_t& binding_slot(BindingCode code);
KeyCode find_binding(uint16_t key, int mode);      // the bound action, 0 when unbound
BindingCode find_in_part(uint16_t key, int part);  // part: set bits, plus 0x100 for the extra actions
void unbind(BindingCode code);
uint16_t bound_value(BindingCode code);
