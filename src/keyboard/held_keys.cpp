// Held keys and their repeats in games, and the repeat settings. Times are
// the clock's tick counts, which do not wrap like time stamps do.

#include "clock/clock.h"
#include "keyboard/held_keys.h"
#include "keyboard/keyboard_internal.h"

#include <algorithm>

namespace {

HeldKey* find_held(KeySource& source, uint32_t key_id)
{
    for (HeldKey& held : source.held)
        if (held.key_id != 0 && held.key_id == key_id)
            return &held;
    return nullptr;
}

HeldKey* free_entry(KeySource& source)
{
    for (HeldKey& held : source.held)
        if (held.key_id == 0)
            return &held;
    return nullptr;
}

// A key whose release may have got lost is let go.
void drop_silent_keys(KeySource& source, uint32_t now)
{
    for (HeldKey& held : source.held)
        if (held.key_id != 0 && now - held.last_event_ms >= HELD_KEY_SILENCE_MS)
            held = HeldKey{};
}

// The held key that repeats first, or null.
HeldKey* next_to_repeat(KeySource& source)
{
    drop_silent_keys(source, tick_count());
    HeldKey* first = nullptr;
    for (HeldKey& held : source.held)
        if (held.key_id != 0 && (!first || int32_t(held.next_repeat_ms - first->next_repeat_ms) < 0))
            first = &held;
    return first;
}

// LEFT or RIGHT with the bit of the player the key moves in a read of mode
// (an unbound arrow moves player 1); 0 for a key that moves no one sideways.
KeyCode sideways_move(uint16_t key, int mode)
{
    KeyCode action = key_for_reader(key, mode);
    KeyCode direction = action & KEY_CODE_MASK;
    if (direction != KEY_LEFT && direction != KEY_RIGHT)
        return 0;
    KeyCode player = action & PLAYER_BITS;
    return direction | (player != 0 ? player : KeyCode{READ_PLAYER1});
}

KeyCode other_way(KeyCode move)
{
    KeyCode direction = (move & KEY_CODE_MASK) == KEY_LEFT ? KEY_RIGHT : KEY_LEFT;
    return (move & PLAYER_BITS) | direction;
}

void let_go_of_other_way(KeySource& source, uint16_t key, int mode)
{
    KeyCode move = sideways_move(key, mode);
    if (move == 0)
        return;
    for (HeldKey& held : source.held)
        if (held.key_id != 0 && sideways_move(held.key, mode) == other_way(move))
            held = HeldKey{};
}

}  // namespace

void hold_key(KeySource& source, uint32_t key_id, uint16_t key, int mode)
{
    let_go_of_other_way(source, key, mode);
    HeldKey* held = find_held(source, key_id);
    if (!held)
        held = free_entry(source);
    if (!held)
        return;  // more keys down than anyone plays with: this one does not repeat
    uint32_t now = tick_count();
    *held = HeldKey{key_id, key, now + static_cast<uint32_t>(keyboard.repeat_delay_ms), now};
}

bool refresh_held_key(KeySource& source, uint32_t key_id, uint16_t key, int mode)
{
    if (HeldKey* held = find_held(source, key_id)) {
        held->last_event_ms = tick_count();
        return false;
    }
    hold_key(source, key_id, key, mode);
    return true;
}

void release_key(KeySource& source, uint32_t key_id)
{
    if (HeldKey* held = find_held(source, key_id))
        *held = HeldKey{};
}

void clear_held_keys(KeySource& source)
{
    source.held = {};
}

uint16_t take_due_repeat(KeySource& source)
{
    HeldKey* held = next_to_repeat(source);
    uint32_t now = tick_count();
    if (!held || int32_t(held->next_repeat_ms - now) > 0)
        return 0;
    // A read that came late repeats once, not once for every interval missed.
    held->next_repeat_ms += static_cast<uint32_t>(keyboard.repeat_every_ms);
    if (int32_t(held->next_repeat_ms - now) <= 0)
        held->next_repeat_ms = now + static_cast<uint32_t>(keyboard.repeat_every_ms);
    return held->key;
}

int ms_to_next_repeat(KeySource& source)
{
    HeldKey* held = next_to_repeat(source);
    if (!held)
        return -1;
    return std::max(0, static_cast<int>(int32_t(held->next_repeat_ms - tick_count())));
}

const RepeatSetting* find_repeat_setting(std::string_view key)
{
    for (const RepeatSetting* setting : {&REPEAT_DELAY, &REPEAT_EVERY})
        if (setting->key == key)
            return setting;
    return nullptr;
}

int repeat_ms_or_default(const RepeatSetting& setting, int ms)
{
    return ms >= setting.min_ms && ms <= setting.max_ms ? ms : setting.default_ms;
}

void set_key_repeat(int delay_ms, int every_ms)
{
    keyboard.repeat_delay_ms = static_cast<int16_t>(repeat_ms_or_default(REPEAT_DELAY, delay_ms));
    keyboard.repeat_every_ms = static_cast<int16_t>(repeat_ms_or_default(REPEAT_EVERY, every_ms));
}
