// Finding out whether the terminal reports key presses and releases. Both
// questions go out in one write at start-up and the program goes on at once:
// the answers come in with the keys, ahead of any key typed later. Every
// terminal answers the second; only one that reports key events answers the
// first, and before it.

#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"

void start_key_events()
{
    keyboard.asked_key_events = true;
    platform_write(KEY_EVENTS_QUERY);
}

void take_terminal_answer(KeyEvent answer)
{
    if (!keyboard.asked_key_events)
        return;
    if (answer == EVENT_FLAGS_ANSWER) {
        keyboard.flags_answered = true;
        return;
    }
    keyboard.asked_key_events = false;
    if (!keyboard.flags_answered)
        return;
    keyboard.key_events = true;
    platform_set_terminal_mode(KEY_EVENTS_ON, KEY_EVENTS_OFF);
    platform_write(KEY_EVENTS_ON);
}
