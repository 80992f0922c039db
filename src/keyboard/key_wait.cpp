// The wait for a key: one loop serves every active source. It sleeps once
// until the first of its deadlines (the caller's limit, a key half read's
// escape timeout, a held key's next repeat, the limit of an answer about key
// events) or a byte, and on waking hands the bytes or the time that passed
// to the source that asked for them.

#include "clock/clock.h"
#include "keyboard/held_keys.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The caller's limit. It counts from the moment the keys may be read, so
// the question about key events costs the caller none of it.
struct WaitLimit {
    int ms;                 // as the caller gave it
    bool counting = false;
    uint32_t ends_at = 0;   // tick_count when it passes, once counting
};

bool question_open(const KeySource& source)
{
    return source.question.open;
}

void count_limit(WaitLimit& limit)
{
    if (limit.counting)
        return;
    limit.counting = true;
    limit.ends_at = tick_count() + static_cast<uint32_t>(std::max(0, limit.ms));
}

// A key begun within the limit is finished, however long its sequence takes.
bool limit_passed(const WaitLimit& limit)
{
    if (limit.ms == WAIT_NO_LIMIT || any_source(key_half_read))
        return false;
    return static_cast<int32_t>(tick_count() - limit.ends_at) >= 0;
}

int ms_to_limit(const WaitLimit& limit)
{
    if (!limit.counting || limit.ms == WAIT_NO_LIMIT || any_source(key_half_read))
        return -1;
    return std::max(0, static_cast<int>(static_cast<int32_t>(limit.ends_at - tick_count())));
}

// A source asking a question reads no keys until it is settled; a key half
// read holds back the repeats.
int ms_to_source_deadline(KeySource& source, int mode)
{
    if (source.question.open)
        return ms_to_answer_limit(source);
    if (key_half_read(source))
        return ms_to_escape_timeout(source);
    return mode & READ_GAME ? ms_to_next_repeat(source) : -1;
}

int earlier(int a_ms, int b_ms)
{
    if (a_ms < 0)
        return b_ms;
    return b_ms < 0 ? a_ms : std::min(a_ms, b_ms);
}

// Sleeps in the platform until the first deadline or a byte. Deadlines
// count from the last wake-up, so the time since then is taken off.
void sleep_until_next(const WaitLimit& limit, int mode)
{
    // A byte left for a capture would end a sleep at once, again and again,
    // so then sleep a millisecond at a time.
    if (leaves_keys_to_capture(mode)) {
        delay_ms(1);
        return;
    }
    // A stop or a new size not read by now waits for a key half read or
    // for the answers; left with the platform, it would end every sleep.
    keep_screen_change();
    int first_ms = ms_to_limit(limit);
    for (int source = 0; source < keyboard.active_sources; ++source)
        first_ms = earlier(first_ms, ms_to_source_deadline(keyboard.sources[source], mode));
    platform_wait_input(first_ms < 0 ? WAIT_NO_LIMIT : std::max(0, first_ms - clock_lag_ms()));
    clock_wake();
}

void ask_where_due()
{
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (keyboard.sources[source].ask_at_first_wait)
            ask_key_events(keyboard.sources[source]);
}

SourceKey take_unread_keys()
{
    for (int source = 0; source < keyboard.active_sources; ++source)
        if (KeyCode key = std::exchange(keyboard.sources[source].unread, 0))
            return {key, source};
    return {0, LOCAL_SOURCE};
}

// What ends the wait at this look, once the keys may be read: a stop or a
// new size, the limit, or a key.
std::optional<SourceKey> end_of_wait(WaitLimit& limit, int mode)
{
    // The time of a stop has passed by now: the redraw must come before the
    // timeout, or the caller takes that time for gravity.
    if (limit.counting)
        if (SourceKey changed = take_screen_change(mode); changed.key != 0)
            return changed;
    count_limit(limit);
    if (limit_passed(limit))
        return SourceKey{0, LOCAL_SOURCE};
    if (leaves_keys_to_capture(mode))
        return std::nullopt;
    if (SourceKey key = take_ready_key(mode); key.key != 0)
        return key;
    return std::nullopt;
}

}  // namespace

bool any_source(bool (*holds)(const KeySource&))
{
    return std::any_of(keyboard.sources.begin(), keyboard.sources.begin() + keyboard.active_sources, holds);
}

SourceKey wait_sources(int time_limit_ms, int mode)
{
    WaitLimit limit{time_limit_ms};
    for (;;) {
        for (int source = 0; source < keyboard.active_sources; ++source)
            hear_answers(keyboard.sources[source]);
        if (!any_source(question_open))
            if (std::optional<SourceKey> end = end_of_wait(limit, mode))
                return *end;
        sleep_until_next(limit, mode);
    }
}

SourceKey wait_source_key(int time_limit_ms, int mode)
{
    if (SourceKey unread = take_unread_keys(); unread.key != 0)
        return unread;
    ask_where_due();
    return wait_sources(time_limit_ms, mode);
}

KeyCode wait_key(int time_limit_ms, int mode)
{
    return wait_source_key(time_limit_ms, mode).key;
}

// No time is counted, so the wait sleeps until a key comes: a menu or a
// pause left alone wakes no one.
KeyCode wait_key_forever(int mode)
{
    return wait_key(WAIT_NO_LIMIT, mode);
}

KeyCode wait_key_repainting(int mode)
{
    KeyCode key = 0;
    while (is_redraw(key = wait_key_forever(mode)))
        repaint_screen();
    return key;
}
