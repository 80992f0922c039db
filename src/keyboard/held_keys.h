#pragma once
// Held keys inside the keyboard folder: the key reader records presses,
// terminal repeats and releases here and asks for the repeats that are due.
// The held keys themselves live in each KeySource (keyboard_internal.h).

#include <cstdint>

struct KeySource;

// A press in a game read of mode; it lets go of a held key that moves the
// same player the other way.
void hold_key(KeySource& source, uint32_t key_id, uint16_t key, int mode);
// The terminal's repeat; true when the key was not held yet (it is held now).
bool refresh_held_key(KeySource& source, uint32_t key_id, uint16_t key, int mode);
void release_key(KeySource& source, uint32_t key_id);
void clear_held_keys(KeySource& source);
uint16_t take_due_repeat(KeySource& source);   // the key bytes of a held key whose repeat is due, 0 none
int ms_to_next_repeat(KeySource& source);      // -1 when no key is held
