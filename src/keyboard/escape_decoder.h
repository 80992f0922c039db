#pragma once
// Inside keyboard/: the decoder that turns a terminal's escape sequences into
// the key bytes of a PC console (see keyboard.h).

#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>

constexpr uint8_t CARRIAGE_RETURN = 13;   // what Enter sends in raw mode

// Escape-sequence decoder. It is fed one byte at a time and told how much
// time passed without a byte; it never reads or waits itself.
enum class EscapeStage : uint8_t {
    IDLE,          // no sequence open
    ESCAPE,        // ESC seen
    CSI,           // ESC [ and parameters
    SS3,           // ESC O and parameters
    CONSOLE_FKEY,  // ESC [ [ of the Linux console's F1..F5
    OSC,           // ESC ] and the command's text
    OSC_ESCAPE,    // ESC inside it: the first byte of ST (ESC \)
};

// Terminals that report key events send every key as ESC [ code ; modifiers
// : event u (or the arrow and function key forms with 1 ; modifiers : event
// before their final byte). The decoder keeps the numbers that name the key:
// the first number, the shifted key after a ':' in the first field, and the
// modifiers and event type of the second field.
struct EscapeDecoder {
    EscapeStage stage = EscapeStage::IDLE;
    uint8_t length = 0;          // bytes after ESC [ or ESC O so far
    uint8_t marker = 0;          // '?' when it follows ESC [ at once (an answer, not a key)
    uint8_t field = 0;           // ';'-separated parameter being read
    uint8_t part = 0;            // ':'-separated part of that parameter
    uint32_t first_param = 0;    // first number of the sequence (1 in ESC [ 1;5A, 97 in ESC [ 97u)
    uint32_t shifted = 0;        // the shifted key's code (ESC [ 97:65;2u), 0 when not given
    uint32_t modifiers = 0;      // 1 + the modifier bits; 0 when not given
    uint32_t event_type = 0;     // 1 press, 2 repeat, 3 release; 0 when not given
    int quiet_ms = 0;            // time without a byte since the last one
};

// What a finished sequence or byte means.
enum KeyEvent : uint8_t {
    EVENT_PENDING,        // a sequence is still open
    EVENT_TYPED,          // a key from a byte (or a lone Escape): no release follows
    EVENT_PRESS,          // a key from a sequence; a terminal reporting key events sends its release later
    EVENT_REPEAT,         // the terminal's own repeat of a held key
    EVENT_RELEASE,
    EVENT_NO_KEY,         // a key that is no key here (Shift or Num Lock alone)
    EVENT_FOCUS_GAINED,   // ESC [ I
    EVENT_FOCUS_LOST,     // ESC [ O: releases may never come
    EVENT_FLAGS_ANSWER,   // ESC [ ? flags u: the terminal reports key events on request
    EVENT_DEVICE_ANSWER,  // ESC [ ? ... c: the primary device attributes, which every terminal sends
    EVENT_COLOUR_ANSWER,  // ESC ] ... BEL or ST: an operating system command, the answer about a colour
};

// One decoder step: a finished key of 1 or 2 key bytes, or length 0 while a
// sequence is still open or when the sequence was no key (see event). A byte
// that ended the key without belonging to it comes back as pushback (-1:
// none) and is the start of the next key. key_id names the physical key of a
// sequence whatever the modifiers, so a release finds its press; 0 for a byte.
struct DecodedKey {
    std::array<uint8_t, 2> bytes;
    int length;
    int pushback;
    KeyEvent event = EVENT_TYPED;
    uint32_t key_id = 0;
};

DecodedKey decode_byte(EscapeDecoder& decoder, uint8_t byte);
DecodedKey decode_time_passed(EscapeDecoder& decoder, int ms);  // gives up at ESCAPE_TIMEOUT_MS
