// Finding out at start-up whether the terminal reports key presses and
// releases. Both questions go out in one write; every terminal answers the
// second, so a terminal that does not know the first costs no more time
// than one answer takes to come back.

#include "clock/clock.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"

namespace {

// What the answers said, and the bytes that were no answer (keys typed
// meanwhile), which are read as input afterwards.
struct Detection {
    EscapeDecoder decoder;
    std::string current;   // bytes of the key or answer being decoded
    std::string kept;
    bool flags_answered = false;
    bool device_answered = false;
};

void take_byte(Detection& detection, uint8_t byte)
{
    detection.current += static_cast<char>(byte);
    DecodedKey key = decode_byte(detection.decoder, byte);
    if (key.event == EVENT_PENDING)
        return;
    bool pushed_back = key.pushback >= 0;
    if (pushed_back)
        detection.current.pop_back();
    if (key.event == EVENT_FLAGS_ANSWER)
        detection.flags_answered = !detection.device_answered;
    else if (key.event == EVENT_DEVICE_ANSWER)
        detection.device_answered = true;
    else
        detection.kept += detection.current;
    detection.current.clear();
    if (pushed_back)
        take_byte(detection, byte);
}

}  // namespace

void start_key_events_at_first_wait()
{
    local_source().ask_at_first_wait = true;
}

void start_key_events()
{
    start_key_events(local_source());
}

void start_key_events(KeySource& source)
{
    source.ask_at_first_wait = false;
    Detection detection;
    platform_write(KEY_EVENTS_QUERY);
    uint32_t start = tick_count();
    while (!detection.device_answered) {
        int left = KEY_EVENTS_ANSWER_LIMIT_MS - static_cast<int>(tick_count() - start);
        bool byte_waiting = left > 0 && platform_wait_input(left);
        clock_wake();
        if (!byte_waiting)
            break;
        int byte = terminal_byte(source);
        if (byte < 0)
            break;
        take_byte(detection, static_cast<uint8_t>(byte));
    }
    source.replayed += detection.kept + detection.current;
    if (!detection.flags_answered)
        return;
    source.key_events = true;
    platform_set_terminal_mode(KEY_EVENTS_ON, KEY_EVENTS_OFF);
    platform_write(KEY_EVENTS_ON);
}
