/*
 * Tests the escape-sequence decoder by feeding bytes one at a time and checking the console keys
 * it gives. A table of cases runs through a helper that feeds every byte, re-feeds any byte handed
 * back, then lets the escape timeout pass to flush an unfinished sequence. The later tests call
 * decode_byte and decode_time_passed by hand to pin down the timeout's timing. Keys compare as
 * ints: a one-byte key as its byte, a two-byte key with its second byte high.
 */
#include "keyboard/escape_decoder.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// A key as a binding stores it: first byte low, second byte high.
int key_value(const DecodedKey& key)
{
    // For example, bytes {0, 0x3B} with length 2 give 0x3B00; for a one-byte key bytes[1] is
    // ignored.
    return key.length == 2 ? key.bytes[0] | key.bytes[1] << 8 : key.bytes[0];
}

// Recursive so that a byte handed back can itself end a sequence and hand back another.
void feed(EscapeDecoder& decoder, uint8_t byte, std::vector<int>& keys)
{
    DecodedKey key = decode_byte(decoder, byte);
    // Length 0 means the byte went into a pending sequence or into an answer that is no key.
    if (key.length != 0)
        keys.push_back(key_value(key));
    // A non-negative pushback is a byte the decoder did not consume; it is decoded again as a
    // fresh byte.
    if (key.pushback >= 0)
        feed(decoder, static_cast<uint8_t>(key.pushback), keys);
}

// All keys in bytes that arrive at once, then silence.
std::vector<int> decode_all(std::string_view bytes)
{
    EscapeDecoder decoder;
    std::vector<int> keys;
    for (char c : bytes)
        feed(decoder, static_cast<uint8_t>(c), keys);
    // A full timeout of silence ends whatever is pending, so "\x1b" alone yields 27 and "\x1b[1"
    // yields 0xFF00.
    DecodedKey last = decode_time_passed(decoder, ESCAPE_TIMEOUT_MS);
    if (last.length != 0)
        keys.push_back(key_value(last));
    return keys;
}

struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::vector<int> keys;
};

// Arrows come out as 1 left, 2 right, 3 up and 4 down; any unrecognised sequence comes out as
// 0xFF00.
const DecodeCase DECODE_CASES[] = {
    {"csi arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {3, 4, 2, 1}},
    {"ss3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {3, 4, 2, 1}},
    {"arrows with modifiers", "\x1b[1;5A\x1b[1;2D", {3, 1}},
    {"rxvt shifted and ctrl arrows", "\x1b[a\x1bOd", {3, 1}},
    {"delete", "\x1b[3~", {127}},
    {"delete with ctrl", "\x1b[3;5~", {127}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"shifted F1", "\x1b[1;2P", {0x3B00}},
    {"vt F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"F11 F12", "\x1b[23~\x1b[24~", {0x8500, 0x8600}},
    {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"home forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {0x4700, 0x4700, 0x4700, 0x4700}},
    {"end forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {0x4F00, 0x4F00, 0x4F00, 0x4F00}},
    {"page keys and insert", "\x1b[5~\x1b[6~\x1b[2~", {0x4900, 0x5100, 0x5200}},
    {"rxvt ctrl and shift insert", "\x1b[2^\x1b[2$", {0x5200, 0x5200}},
    {"unknown numbered key", "\x1b[99~", {0xFF00}},
    {"unknown final", "\x1b[E", {0xFF00}},
    {"unknown long sequence taken whole", "\x1b[?1;2u", {0xFF00}},
    {"unknown console key", "\x1b[[Z", {0xFF00}},
    {"sequence ends at its final byte", "\x1b[15;2~x", {0x3F00, 'x'}},
    {"carriage return is enter", "\r\n", {10, 10}},
    {"plain bytes", "a\x7f\b ", {'a', 127, 8, ' '}},
    {"zero byte is ctrl-at", std::string_view("\0", 1), {0x0300}},
    {"escape then a letter", "\x1bx", {27, 'x'}},
    {"escape then a digit", "\x1b" "5", {27, '5'}},
    {"escape then a sequence", "\x1b\x1b[A", {27, 3}},
    {"escape alone", "\x1b", {27}},
    {"sequence cut by the next one", "\x1b[1\x1b[A", {0xFF00, 3}},
    {"sequence cut by silence", "\x1b[1", {0xFF00}},
    {"colour answers end at BEL or ST and are no key", "\x1b]11;rgb:0/0/0\a\x1b]11;rgb:f/f/f\x1b\\x", {'x'}},
    {"a colour answer cut by the next sequence", "\x1b]11;rgb\x1b[A", {3}},
    {"a colour answer cut by escape and a letter", "\x1b]11\x1bq", {27, 'q'}},
    {"a colour answer cut by a control byte", "\x1b]11\tq", {0xFF00, 9, 'q'}},
    {"a colour answer cut by silence", "\x1b]11;rgb:", {0xFF00}},
};

}  // namespace

TEST(EscapeDecoder, DecodesTerminalSequencesIntoConsoleKeys)
{
    for (const DecodeCase& c : DECODE_CASES)
        EXPECT_EQ(decode_all(c.bytes), c.keys) << c.name;
}

TEST(EscapeDecoder, EscapeWaitsUpToTheTimeoutForTheSequence)
{
    EscapeDecoder decoder;
    EXPECT_EQ(decode_byte(decoder, 27).length, 0);
    // One millisecond short of the timeout, the escape is still held as the start of a sequence.
    EXPECT_EQ(decode_time_passed(decoder, ESCAPE_TIMEOUT_MS - 1).length, 0);
    EXPECT_EQ(decode_byte(decoder, '[').length, 0);
    DecodedKey up = decode_byte(decoder, 'A');
    EXPECT_EQ(up.length, 1);
    EXPECT_EQ(up.bytes[0], KEY_UP);
}

TEST(EscapeDecoder, EscapeAloneAtTheTimeout)
{
    EscapeDecoder decoder;
    decode_byte(decoder, 27);
    EXPECT_EQ(decode_time_passed(decoder, 10).length, 0);
    // Time adds up across calls: 10 plus the timeout minus 11 is one millisecond short.
    EXPECT_EQ(decode_time_passed(decoder, ESCAPE_TIMEOUT_MS - 11).length, 0);
    // The last millisecond reaches the timeout exactly, releasing the escape on its own.
    DecodedKey escape = decode_time_passed(decoder, 1);
    EXPECT_EQ(escape.length, 1);
    EXPECT_EQ(escape.bytes[0], KEY_ESC);
    // Nothing was read past the escape, so no byte is handed back.
    EXPECT_EQ(escape.pushback, -1);
    // The decoder is idle again: the next byte is a key of its own.
    EXPECT_EQ(decode_byte(decoder, 'A').bytes[0], 'A');
}

TEST(EscapeDecoder, EachByteRestartsTheTimeout)
{
    EscapeDecoder decoder;
    decode_byte(decoder, 27);
    decode_time_passed(decoder, ESCAPE_TIMEOUT_MS - 1);
    decode_byte(decoder, '[');
    // The '[' restarted the count, so almost two timeouts have passed since the escape and the
    // sequence still waits.
    EXPECT_EQ(decode_time_passed(decoder, ESCAPE_TIMEOUT_MS - 1).length, 0);
    DecodedKey down = decode_byte(decoder, 'B');
    EXPECT_EQ(down.length, 1);
    EXPECT_EQ(down.bytes[0], KEY_DOWN);
}

TEST(EscapeDecoder, TimeDoesNothingWithoutASequence)
{
    EscapeDecoder decoder;
    // With nothing pending, any amount of time yields no key and leaves the decoder idle.
    EXPECT_EQ(decode_time_passed(decoder, 1000).length, 0);
    EXPECT_EQ(decode_byte(decoder, 'q').bytes[0], 'q');
}
