#pragma once
// Inside keyboard/: the decoder that turns a terminal's escape sequences into
// the key bytes of a PC console (see keyboard.h).

#include "keyboard/keyboard.h"

#include <array>
#include <cstdint>

// Escape-sequence decoder. It is fed one byte at a time and told how much
// time passed without a byte; it never reads or waits itself.
enum class EscapeStage : uint8_t {
    IDLE,          // no sequence open
    ESCAPE,        // ESC seen
    CSI,           // ESC [ and parameters
    SS3,           // ESC O and parameters
    CONSOLE_FKEY,  // ESC [ [ of the Linux console's F1..F5
};

struct EscapeDecoder {
    EscapeStage stage = EscapeStage::IDLE;
    uint8_t length = 0;          // bytes after ESC [ or ESC O so far
    uint16_t first_param = 0;    // first number of the sequence (1 in ESC [ 1;5A)
    bool param_ended = false;    // a ';' came: later digits are modifiers
    int quiet_ms = 0;            // time without a byte since the last one
};

// One decoder step: a finished key of 1 or 2 key bytes, or length 0 while a
// sequence is still open. A byte that ended the key without belonging to it
// comes back as pushback (-1: none) and is the start of the next key.
struct DecodedKey {
    std::array<uint8_t, 2> bytes;
    int length;
    int pushback;
};

DecodedKey decode_byte(EscapeDecoder& decoder, uint8_t byte);
DecodedKey decode_time_passed(EscapeDecoder& decoder, int ms);  // gives up at ESCAPE_TIMEOUT_MS
