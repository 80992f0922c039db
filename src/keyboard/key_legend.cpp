// The key legend: the keys in effect for one player's game actions, named
// as the input setup names them, in ASCII only.

#include "keyboard/keyboard_internal.h"

#include <initializer_list>

namespace {

// A key the games answer to without a binding, as long as no binding of the
// game's read takes it for an action.
struct FixedKey {
    uint8_t byte;
    const char* name;
};
constexpr std::array<FixedKey, 2> PAUSE_KEYS = {{{KEY_PAUSE, "p"}, {KEY_ENTER, "Enter"}}};
constexpr std::array<FixedKey, 2> LEAVE_KEYS = {{{KEY_ESC, "Esc"}, {KEY_BACKSPACE, "BS"}}};

constexpr uint8_t LAST_ASCII = 127;

// A byte above ASCII shows as its number: the terminal may not show it.
std::string legend_key_name(BindingCode code)
{
    uint8_t bytes[2] = {0, 0};
    if (bound_key(code, bytes, true) == 1 && bytes[0] > LAST_ASCII)
        return std::to_string(bytes[0]);
    return key_name(code);
}

// The names of the actions' keys, one blank apart; unbound ones left out.
std::string bound_names(std::initializer_list<BindingCode> codes)
{
    std::string names;
    for (BindingCode code : codes) {
        std::string name = legend_key_name(code);
        if (name.empty())
            continue;
        if (!names.empty())
            names += ' ';
        names += name;
    }
    return names;
}

// The first of the keys that no binding of the read takes; "" when all are.
std::string free_key(const std::array<FixedKey, 2>& keys, int mode)
{
    for (const FixedKey& key : keys) {
        if (find_binding(key.byte, mode) == 0)
            return key.name;
    }
    return "";
}

}  // namespace

KeyLegend key_legend(BindingCode set)
{
    auto code = [set](BindingCode action) { return static_cast<BindingCode>(set | action); };
    // A match reads both players' sets at once; a one-player game the general set.
    int mode = READ_GAME | ((set & PLAYER_BITS) ? 0 : READ_GENERAL);
    return {{
        {bound_names({code(BIND_LEFT), code(BIND_RIGHT)}), "move"},
        {bound_names({code(BIND_ROT)}), "turn"},
        {bound_names({code(BIND_HDROP)}), "drop"},
        {free_key(PAUSE_KEYS, mode), "pause"},
        {free_key(LEAVE_KEYS, mode), "leave"},
    }};
}
