// Finding out at start-up whether the terminal reports key presses and
// releases, and what colour its background has. The questions go out in one
// write; every terminal answers the last, so a terminal that does not know
// the others costs no more time than one answer takes to come back. The
// wait for a key hears the answers: their limit is one of its deadlines.

#include "clock/clock.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"

#include <algorithm>
#include <string>

namespace {

void take_answer_byte(KeyEventQuestion& question, uint8_t byte)
{
    question.current += static_cast<char>(byte);
    DecodedKey key = decode_byte(question.decoder, byte);
    if (key.event == EVENT_PENDING)
        return;
    bool pushed_back = key.pushback >= 0;
    if (pushed_back)
        question.current.pop_back();
    if (key.event == EVENT_FLAGS_ANSWER)
        question.flags_answered = !question.device_answered;
    else if (key.event == EVENT_DEVICE_ANSWER)
        question.device_answered = true;
    else if (key.event == EVENT_COLOUR_ANSWER)
        question.background = background_of_colour_answer(question.current);
    else
        question.kept += question.current;
    question.current.clear();
    if (pushed_back)
        take_answer_byte(question, byte);
}

// A background answer that changes the look draws the screen again, as
// Ctrl+L does, before the keys typed meanwhile.
void tell_background(KeySource& source)
{
    Background background = source.question.background;
    if (!source.background_heard || background == Background::UNKNOWN)
        return;
    if (source.background_heard(background == Background::LIGHT))
        source.replayed += static_cast<char>(KEY_REDRAW);
}

// The bytes that were no answer are read as keys afterwards.
void settle_question(KeySource& source)
{
    KeyEventQuestion& question = source.question;
    question.open = false;
    tell_background(source);
    source.replayed += question.kept + question.current;
    if (!question.flags_answered)
        return;
    source.key_events = true;
    platform_set_terminal_mode(KEY_EVENTS_ON, KEY_EVENTS_OFF);
    platform_write(KEY_EVENTS_ON);
}

}  // namespace

void start_key_events_at_first_wait()
{
    local_source().ask_at_first_wait = true;
}

void ask_background_at_first_wait(BackgroundHeard heard)
{
    local_source().background_heard = heard;
}

void ask_key_events(KeySource& source)
{
    source.ask_at_first_wait = false;
    source.question = KeyEventQuestion{};
    source.question.open = true;
    source.question.asked_at = tick_count();
    std::string questions(source.background_heard ? BACKGROUND_QUERY : "");
    platform_write(questions.append(KEY_EVENTS_QUERY));
}

void start_key_events()
{
    ask_key_events(local_source());
    // A wait without time reads no key: it only hears the answers out.
    wait_sources(0, READ_GENERAL);
}

int ms_to_answer_limit(const KeySource& source)
{
    int waited_ms = static_cast<int>(tick_count() - source.question.asked_at);
    return std::max(0, KEY_EVENTS_ANSWER_LIMIT_MS - waited_ms);
}

// A stop or a new size meanwhile is kept by the wait, which sleeps on: the
// answers still count until the limit.
void hear_answers(KeySource& source)
{
    KeyEventQuestion& question = source.question;
    if (!question.open)
        return;
    for (int byte = -1; !question.device_answered && (byte = terminal_byte(source)) >= 0;)
        take_answer_byte(question, static_cast<uint8_t>(byte));
    if (question.device_answered || ms_to_answer_limit(source) == 0)
        settle_question(source);
}
