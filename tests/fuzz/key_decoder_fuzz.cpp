// Feeds the key reader a terminal's bytes as they may come: arbitrary bytes
// mixed with whole key-event sequences (presses, repeats and releases of the
// kitty keyboard protocol) and the answers to the questions about key events
// and the background colour, at any times, with stops and new sizes in
// between. Every key read must be one a read can give, no wait may spin (the
// fake platform stops a run that waits again and again without taking what
// ended its waits), and once the input is over no key stays half read and no
// question open.
//
// Bytes: the first chooses the read mode, whether key events are asked
// about and whether the background colour is asked with them; then each
// byte is an input byte, except
//   0xFF n   the sequence SEQUENCES[n % count]
//   0xFE n   n ms pass before the next input
//   0xFD n   the terminal takes a new size (n columns)
//   0xFC n   a stop of n * 10 ms

#include "keyboard/keyboard_internal.h"
#include "support/fake_platform.h"
#include "support/fuzz_bytes.h"
#include "support/program_state.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 34> SEQUENCES = {
    "\x1b[D", "\x1b[1;1:1D", "\x1b[1;1:2D", "\x1b[1;1:3D", "\x1b[C", "\x1b[1;1:2C", "\x1b[1;1:3C",
    "\x1b[106u", "\x1b[106;1:2u", "\x1b[106;1:3u", "\x1b[108u", "\x1b[108;1:3u", "\x1b[97;2u",
    "\x1b[49:33;2:3u", "\x1b[99;5u", "\x1b[122;5u", "\x1b[27u", "\x1b[57417;1:2u", "\x1b[57441;2u",
    "\x1b[13;1:3~", "\x1b[I", "\x1b[O", "\x1b[?15u", "\x1b[?0u", "\x1b[?62;22c", "\x1b[?1;2c",
    "\x1b[[A", "\x1b", "\xff", "\x1b[1;1:", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", "\x1b]11;rgb:0/0/0\a",
    "\x1b]11;rgb:", "\x1b]",
};

constexpr std::array<int, 4> READ_MODES = {READ_GENERAL, READ_GAME | READ_GENERAL, READ_GAME, READ_RAW};
constexpr int READ_LIMIT_MS = 100;

// A light answer changes the look, a dark one does not.
bool look_changes(bool light)
{
    return light;
}

void bind_player_two_keys()
{
    const uint8_t j[2] = {'j', 0};
    const uint8_t l[2] = {'l', 0};
    bind_key(j, BIND_PLAYER2 | BIND_LEFT);
    bind_key(l, BIND_PLAYER2 | BIND_RIGHT);
}

// Puts the script's input on the fake platform's clock; the time of its end.
uint32_t script_input(FuzzBytes& bytes)
{
    uint32_t at = fake_now();
    while (!bytes.empty()) {
        uint8_t byte = bytes.next();
        switch (byte) {
        case 0xFF:
            fake_push_keys_at(at, SEQUENCES[bytes.next() % SEQUENCES.size()]);
            break;
        case 0xFE:
            at += bytes.next();
            break;
        case 0xFD:
            fake_resize_at(at, bytes.next(), 24);
            break;
        case 0xFC: {
            uint32_t stopped_ms = bytes.next() * 10u;
            fake_stop_at(at, stopped_ms);
            at += stopped_ms + 1;   // what comes next comes after the stop
            break;
        }
        default:
            fake_push_keys_at(at, std::string_view(reinterpret_cast<const char*>(&byte), 1));
        }
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes bytes{data, size};
    fake_reset();
    reset_program_state();
    bind_player_two_keys();
    uint8_t choice = bytes.next();
    int mode = READ_MODES[choice % READ_MODES.size()];
    if (choice & 0x20)
        ask_background_at_first_wait(look_changes);
    if (choice & 0x10)
        start_key_events_at_first_wait();
    // Held keys repeat meanwhile, so the reads go on by time, not by count.
    uint32_t input_ends_at = script_input(bytes);
    while (static_cast<int32_t>(fake_now() - input_ends_at) <= 0) {
        KeyCode key = wait_key(READ_LIMIT_MS, mode);
        if (key != 0 && mode != READ_RAW && !is_read_key(key))
            std::abort();
    }
    if (fake_pending_keys() > 0)
        std::abort();   // the reads stopped taking the input
    // A wait past every timeout ends a key half read and the question.
    wait_key(KEY_EVENTS_ANSWER_LIMIT_MS + ESCAPE_TIMEOUT_MS, mode);
    if (key_half_read(local_source()) || local_source().question.open)
        std::abort();
    return 0;
}
