// The key capture of the input setup: waits for a key press and binds it to
// an action, or hands it back to move between the rows.

#include "clock/clock.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"

namespace {

constexpr int KEY_BITS = 0x7F;   // the key byte an action code stands for

constexpr int CAPTURE_POLL_LIMIT_MS = 100;

// Waits for one key press, read raw. Between reads the poll may deliver a
// key code instead, which is returned with length 0. Each read takes every
// byte there is, so the sleep between them lasts until more input (or a
// stop or a resize) comes: a setup screen left alone wakes no one.
KeyCode wait_raw_key(uint8_t bytes[2], int& length)
{
    while ((length = read_raw_key(bytes)) == 0) {
        if (KeyCode key = poll_key(CAPTURE_POLL_LIMIT_MS, READ_GENERAL))
            return key;
        platform_wait_input(WAIT_NO_LIMIT);
        clock_wake();
    }
    return 0;
}

// Arrows, Tab and Enter move through the input setup, so they bind only
// where they cannot be wanted for moving: an arrow to its own action, and
// up and down also to the extra actions. The redraw key never binds.
bool may_bind(KeyCode k, BindingCode code)
{
    if (k == KEY_REDRAW)
        return false;
    if (k == (code & KEY_BITS))
        return true;
    if (k == KEY_LEFT || k == KEY_RIGHT || k == KEY_TAB || k == KEY_ENTER)
        return false;
    return !((k == KEY_UP || k == KEY_DOWN) && !(code & BIND_EXTRA));
}

}  // namespace

KeyCode capture_key(int player, BindingCode code)
{
    uint8_t bytes[2] = {0, 0};
    int length = 0;
    keyboard.capturing_general = player == 0;
    KeyCode polled = wait_raw_key(bytes, length);
    keyboard.capturing_general = false;
    if (polled != 0)
        return polled;

    KeyCode k = length == 2 ? KeyCode{KEY_EXTENDED} : KeyCode{bytes[0]};
    if (k == KEY_ESC) {
        unbind(code);
        return KEY_DOWN;
    }
    if (!may_bind(k, code))
        return k;
    if (k == KEY_UP && (code & ~PLAYER_BITS) == BIND_UP) {
        uint16_t value = bound_value(code);
        if (value == KEY_UP)
            return KEY_UP;
        k = value;
    }
    bind_key(bytes, code);
    if (k != 0 || player == 2)
        return KEY_DOWN;
    return KEY_UP;
}
