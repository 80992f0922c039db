// Key bindings: the three binding sets, their lookup, binding with the rules
// that keep a key unique, the default keys and key names.

#include "keyboard/keyboard_internal.h"

#include <cstdio>

namespace {

constexpr int ACTION_BITS = 0x3F;   // a code without set bits and 0x100
constexpr int NUMBER_BITS = 7;      // an action's number 1..6 within its part
constexpr int HDROP_ACTION = 0x20;  // hdrop's code without set bits and 0x100

// Slots of a set: left, right, up, down, a, b, then rot, sdrop, rot-a, rot-b
// (numbered 3..6 like up, down, a, b), then hdrop.
constexpr int BASE_SLOTS = 6;
constexpr int FIRST_EXTRA_NUMBER = 3;
constexpr int HDROP_SLOT = 10;

// Sets of keyboard.bindings.
constexpr int GENERAL_SET = 0;
constexpr int PLAYER1_SET = 1;
constexpr int PLAYER2_SET = 2;

using BindingSet = std::array<uint16_t, BINDING_SLOTS>;

// The extra slots in the order a game read tries them, with the action each
// stands for.
struct ExtraSlot {
    int slot;
    KeyCode action;
};
constexpr std::array<ExtraSlot, 5> EXTRA_SEARCH_ORDER = {{
    {6, BIND_UP},      // rot
    {7, BIND_DOWN},    // sdrop
    {8, BIND_A},       // rot-a
    {9, BIND_B},       // rot-b
    {HDROP_SLOT, HDROP_ACTION},
}};

int set_of(BindingCode code)
{
    if (code & BIND_PLAYER1)
        return PLAYER1_SET;
    return code & BIND_PLAYER2 ? PLAYER2_SET : GENERAL_SET;
}

KeyCode find_in_set(const BindingSet& set, uint16_t key, bool with_extra)
{
    if (with_extra) {
        for (const ExtraSlot& extra : EXTRA_SEARCH_ORDER) {
            if (set[extra.slot] == key)
                return extra.action;
        }
    }
    for (int slot = 0; slot < BASE_SLOTS; ++slot) {
        if (set[slot] == key)
            return static_cast<KeyCode>(slot + 1);
    }
    return 0;
}

// Unbinds the action of the part that holds the key, unless it is keep.
void unbind_in_part(uint16_t key, int part, int keep)
{
    BindingCode found = find_in_part(key, part);
    if (found != 0 && found != keep)
        unbind(static_cast<BindingCode>(part | found));
}

// An extra action that shared its base action's key follows it to the new key.
bool extra_follows(BindingCode code, uint16_t old_key)
{
    if ((code & BIND_EXTRA) || (code & NUMBER_BITS) < BIND_UP || old_key == 0)
        return false;
    return old_key == bound_value(static_cast<BindingCode>(code | BIND_EXTRA));
}

bool may_have_default(BindingCode code)
{
    int action = code & ACTION_BITS;
    if (code & BIND_EXTRA)
        return !(code & BIND_PLAYER2) || action != HDROP_ACTION;
    return action != BIND_A && action != BIND_B && !(code & BIND_PLAYER2);
}

// A default key counts unless another action holds it: one of the same set
// for the general set, one of either player for a player set.
bool default_usable(BindingCode code, uint16_t key)
{
    if (!may_have_default(code))
        return false;
    int mode = (code & BIND_EXTRA) | ((code & PLAYER_BITS) ? 0 : READ_GENERAL);
    KeyCode found = find_binding(key, mode);
    return found == 0 || found == (code & (PLAYER_BITS | ACTION_BITS));
}

void name_one_byte_key(uint8_t byte, std::array<char, 8>& text)
{
    if (byte == KEY_SPACE)
        snprintf(text.data(), text.size(), "SPACE");
    else if (byte == KEY_DEL)
        snprintf(text.data(), text.size(), "DEL");
    else if (byte >= 1 && byte <= SPECIAL_KEY_NAMES.size())
        snprintf(text.data(), text.size(), "%s", SPECIAL_KEY_NAMES[byte - 1]);
    else if (byte < KEY_SPACE)
        snprintf(text.data(), text.size(), "%d", byte);
    else
        snprintf(text.data(), text.size(), "%c", byte);
}

}  // namespace

uint16_t& binding_slot(BindingCode code)
{
    int slot;
    if (!(code & BIND_EXTRA))
        slot = (code & NUMBER_BITS) - 1;
    else if ((code & ACTION_BITS) == HDROP_ACTION)
        slot = HDROP_SLOT;
    else
        slot = BASE_SLOTS + (code & NUMBER_BITS) - FIRST_EXTRA_NUMBER;
    return keyboard.bindings[set_of(code)][slot];
}

KeyCode find_binding(uint16_t key, int mode)
{
    bool with_extra = mode & READ_GAME;
    if (mode & READ_PLAYER1)
        return find_in_set(keyboard.bindings[PLAYER1_SET], key, with_extra);
    if (mode & READ_PLAYER2)
        return find_in_set(keyboard.bindings[PLAYER2_SET], key, with_extra);
    if (mode & READ_GENERAL)
        return find_in_set(keyboard.bindings[GENERAL_SET], key, with_extra);
    if (KeyCode action = find_in_set(keyboard.bindings[PLAYER1_SET], key, with_extra))
        return action | BIND_PLAYER1;
    if (KeyCode action = find_in_set(keyboard.bindings[PLAYER2_SET], key, with_extra))
        return action | BIND_PLAYER2;
    return 0;
}

BindingCode find_in_part(uint16_t key, int part)
{
    // The set bits choose the table like a read mode; 0x100 is READ_GAME.
    KeyCode found = find_binding(key, part | READ_GENERAL);
    if (!(part & BIND_EXTRA) || found == 0)
        return found;
    // A game lookup also searches the base slots; only an extra slot counts.
    return binding_slot(static_cast<BindingCode>(part | found)) == key ? found : 0;
}

void bind_key(const uint8_t bytes[2], BindingCode code)
{
    uint16_t key = key_of(bytes);
    uint16_t old_key = binding_slot(code);
    int part = code & (PLAYER_BITS | BIND_EXTRA);
    unbind_in_part(key, part, code & ACTION_BITS);
    // A key belongs to one player only; the general set stands apart.
    if (part & PLAYER_BITS) {
        int other = part ^ PLAYER_BITS;
        unbind_in_part(key, other, 0);
        unbind_in_part(key, other ^ BIND_EXTRA, 0);
    }
    if (extra_follows(code, old_key))
        bind_key(bytes, static_cast<BindingCode>(code | BIND_EXTRA));
    binding_slot(code) = key;
}

void unbind(BindingCode code)
{
    binding_slot(code) = 0;
}

uint16_t bound_value(BindingCode code)
{
    return binding_slot(code);
}

bool has_binding(BindingCode code)
{
    return bound_value(code) != 0;
}

int bound_key(BindingCode code, uint8_t bytes[2], bool with_default)
{
    uint16_t value = bound_value(code);
    if (value != 0) {
        bytes[0] = static_cast<uint8_t>(value & 0xFF);
        bytes[1] = static_cast<uint8_t>(value >> 8);
        return bytes[1] != 0 ? 2 : 1;
    }
    if (!with_default)
        return 0;
    // The default is the key byte of the same number (arrows 1..4, space 32);
    // an extra action other than hdrop takes the key of its base action.
    bytes[0] = static_cast<uint8_t>(code & 0xFF);
    bytes[1] = 0;
    int length = 1;
    if ((code & BIND_EXTRA) && (code & ACTION_BITS) != HDROP_ACTION)
        length = bound_key(static_cast<BindingCode>(code & ~BIND_EXTRA), bytes, true);
    if (length != 0 && !default_usable(code, key_of(bytes)))
        return 0;
    return length;
}

const char* key_name(BindingCode code)
{
    std::array<char, 8>& text = keyboard.key_name_text;
    uint8_t bytes[2] = {0, 0};
    int length = bound_key(code, bytes, true);
    if (length == 0)
        text[0] = '\0';
    else if (length == 2)
        snprintf(text.data(), text.size(), "0+%X", bytes[1]);
    else
        name_one_byte_key(bytes[0], text);
    return text.data();
}
