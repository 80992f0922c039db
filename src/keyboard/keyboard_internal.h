#pragma once
// Inside keyboard/: the keyboard's globals and the steps that key reading,
// the bindings and the key capture share (a raw key read, a poll, the lookup
// of a key in the sets). Key reading uses the lookups; the capture uses both.

#include "keyboard/escape_decoder.h"
#include "keyboard/keyboard.h"
#include "terminal/terminal.h"

#include <array>
#include <cstdint>
#include <string>

// Held keys. On a terminal that reports key presses and releases, and has
// shown it by sending a repeat or a release, a game read (READ_GAME)
// remembers every key that is down and repeats it itself, each key on its
// own clock, so one player's held key goes on while the other player
// presses keys (the terminal repeats only the last key). The terminal's own
// repeats then only show that a key is still down. A press that moves one
// player sideways lets go of that player's key for the other way, so a lost
// release cannot undo the move. Every other read forgets the held keys, so a
// pause, the end of a game and the menus start from none; there presses and
// the terminal's repeats are keys.
struct HeldKey {
    uint32_t key_id = 0;          // the decoder's key_id; 0: a free entry
    uint16_t key = 0;             // its key bytes, first byte low
    uint32_t next_repeat_ms = 0;  // tick_count of its next repeat
    uint32_t last_event_ms = 0;   // tick_count of its last press or terminal repeat
};

constexpr int MAX_HELD_KEYS = 8;
// A release can get lost (the window lost focus unnoticed); a key with no
// event for this long is taken as released.
constexpr int HELD_KEY_SILENCE_MS = 5000;

// Switches key reporting on: disambiguated keys, event types, the shifted
// key, all keys as sequences (1 + 2 + 4 + 8), and focus reports; and off.
constexpr std::string_view KEY_EVENTS_ON = "\033[>15u\033[?1004h";
constexpr std::string_view KEY_EVENTS_OFF = "\033[<u\033[?1004l";
// Asks for the key reporting flags, then for the device attributes that
// every terminal answers; only a terminal that knows the first answers it.
constexpr std::string_view KEY_EVENTS_QUERY = "\033[?u\033[c";
constexpr int KEY_EVENTS_ANSWER_LIMIT_MS = 100;

// The question whether the terminal reports key events, while its answers
// are awaited. The answers are decoded apart from the keys; bytes that are no
// answer (keys typed meanwhile) are kept and read as input afterwards.
struct KeyEventQuestion {
    bool open = false;
    uint32_t asked_at = 0;        // tick_count when it went out
    EscapeDecoder decoder;
    std::string current;          // bytes of the key or answer being decoded
    std::string kept;             // bytes that were no answer
    bool flags_answered = false;  // the key reporting flags came before the device attributes
    bool device_answered = false;
    Background background = Background::UNKNOWN;   // the answer about the background colour
};

// One input: the keys of one terminal, decoded on their own, with their own
// held keys and their own answer to the key events question. Source 0 is the
// local terminal, the one the platform reads.
struct KeySource {
    EscapeDecoder decoder;       // the sequence being read
    uint32_t decoded_at = 0;     // tick_count when the decoder last heard a byte or the time
    int16_t pushback = -1;       // a byte read past the last key, decoded next; -1 none
    KeyCode unread = 0;          // a whole key handed back, read before anything else; 0 none
    std::string replayed;        // bytes read while asking that were no answer; read before new input
    bool key_events = false;     // the terminal reports presses and releases
    bool event_types_seen = false;   // it has sent a repeat or a release: presses may be held
    bool ask_at_first_wait = false;  // ask about key events when a key is first waited for
    BackgroundHeard background_heard = nullptr;  // asks for the background colour too, and is told the answer
    KeyEventQuestion question;
    std::array<HeldKey, MAX_HELD_KEYS> held{};
    int erase_byte = -1;         // the terminal's erase character as the platform last gave it; -1 none
};

// Room for a match of two terminals; only the local one is read today.
constexpr int MAX_KEY_SOURCES = 2;
constexpr int LOCAL_SOURCE = 0;

// Keyboard globals: the inputs, and what all of them share.
struct KeyboardState {
    std::array<KeySource, MAX_KEY_SOURCES> sources{};
    int active_sources = 1;      // sources 0 .. active_sources - 1 are read
    int16_t repeat_delay_ms = REPEAT_DELAY.default_ms;
    int16_t repeat_every_ms = REPEAT_EVERY.default_ms;
    BindingTable bindings{};     // all unbound at start
    bool capturing_general = false;     // capture_key for the general set is waiting: poll_key reads nothing
    bool screen_change_kept = false;    // a stop or a new size taken from the platform, not yet read
    std::array<char, 8> key_name_text{};  // the text key_name returned last
};

inline KeyboardState keyboard{};

inline KeySource& local_source()
{
    return keyboard.sources[LOCAL_SOURCE];
}

// A key's bytes as a slot holds them: the first in the low 8 bits.
inline uint16_t key_of(const uint8_t bytes[2])
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Reads of the keys waiting, without a wait except for a key half read,
// which ends at its escape timeout. A raw read (READ_RAW, for the input
// setup) gives a key's bytes, first byte low, unbound and unfiltered.
constexpr int READ_RAW = 0x1000;
int read_raw_key(uint8_t bytes[2]);            // 0 none waiting, else 1 or 2 key bytes
KeyCode read_key(int mode);                    // 0 when no key is waiting
KeyCode poll_key(int time_limit, int mode);    // read_key, or 0 while a capture for the general set waits
// What key bytes (first byte low) give in a read of mode: the bound action,
// or the key code where the read lets it through; 0 where it drops them.
KeyCode key_for_reader(uint16_t key, int mode);
void flush_source(KeySource& source);          // flush_keys for one input

// The one wait behind wait_source_key. The limit counts once no source
// waits for an answer about key events, and a key half read is finished
// first: a wait without time only hears the answers out and ends that key.
SourceKey wait_sources(int time_limit_ms, int mode);

// What the wait looks at and sleeps for.
bool any_source(bool (*holds)(const KeySource&));   // holds is true for an active source
int terminal_byte(KeySource& source);          // a byte waiting on the source's terminal, -1 none
bool key_half_read(const KeySource& source);   // an escape sequence is open
int ms_to_escape_timeout(const KeySource& source);  // -1 when no key is half read
bool leaves_keys_to_capture(int mode);         // a capture for the general set waits: a read in mode takes nothing
// A stop or a new size of the local terminal, as a key; none while a key is
// half read or an answer about key events is awaited: it is read once they
// are done. keep_screen_change takes it from the platform meanwhile, so
// that it no longer ends every sleep at once.
SourceKey take_screen_change(int mode);
void keep_screen_change();
SourceKey take_ready_key(int mode);            // the first key an active source has ready, without waiting

// The question about key events: asked at the first wait, its answers heard
// by the wait until the device attributes come or its limit passes.
void ask_key_events(KeySource& source);
void hear_answers(KeySource& source);
int ms_to_answer_limit(const KeySource& source);
// Asks the local terminal at once and hears the answers out (at most
// KEY_EVENTS_ANSWER_LIMIT_MS, less as soon as the device attributes come);
// a terminal that reports key events has them on until the platform puts
// the terminal back.
void start_key_events();

uint16_t& binding_slot(BindingCode code);
KeyCode find_binding(uint16_t key, int mode);      // the bound action, 0 when unbound
BindingCode find_in_part(uint16_t key, int part);  // part: set bits, plus 0x100 for the extra actions
void unbind(BindingCode code);
uint16_t bound_value(BindingCode code);
