#pragma once
// Held keys inside the keyboard folder: the key reader records presses,
// terminal repeats and releases here and asks for the repeats that are due.
// The held keys themselves live in keyboard.held (keyboard.h).

#include <cstdint>

void hold_key(uint32_t key_id, uint16_t key);          // a press in a game read
bool refresh_held_key(uint32_t key_id, uint16_t key);  // the terminal's repeat; true when it was not held yet
void release_key(uint32_t key_id);
void clear_held_keys();
uint16_t take_due_repeat();   // the key bytes of a held key whose repeat is due, 0 none
int ms_to_next_repeat();      // -1 when no key is held
