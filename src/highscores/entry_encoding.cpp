/*
 * Turns a HighscoreEntry into one text line and back. The line holds the name as 6-bit codes, then
 * the score in 7-bit groups, a terminator, two level bytes and the lines in 6-bit groups, each
 * number lowest group first. The score's lowest 3 bits choose the terminator and offset both level
 * bytes, so the first score byte tells the decoder where the score ends. decode_highscore_entry
 * runs the part decoders in line order, each from where the last stopped, and rejects the line on
 * any failure.
 */
#include "highscores/highscores.h"

#include <cstring>
#include <utility>

static_assert(NAME_CHARACTERS.size() == 45);
static_assert(NAME_END_CODE < 64);
// The escape byte lies above every score byte (SCORE_BYTE_BASE plus 0 to 127), so restoring it
// cannot alter a real score group.
static_assert(SCORE_ESCAPE_26 > SCORE_BYTE_BASE + 127);
// Every terminator lies below the score bytes, so the terminator search cannot stop inside the
// score.
static_assert(TERMINATOR_BASE + 7 < SCORE_BYTE_BASE);

namespace {

constexpr int NAME_CODE_BITS = 6;
constexpr uint8_t NAME_CODE_MASK = (1 << NAME_CODE_BITS) - 1;
constexpr size_t NAME_PACK_BYTES = 3;     // four codes fill three bytes, so escapes repeat
constexpr int SCORE_GROUP_BITS = 7;
constexpr uint32_t SCORE_GROUP_MASK = (1u << SCORE_GROUP_BITS) - 1;
constexpr int LINES_GROUP_BITS = 6;
constexpr uint16_t LINES_GROUP_MASK = (1u << LINES_GROUP_BITS) - 1;
// The score's lowest 3 bits pick the terminator and shift both level bytes.
constexpr uint32_t SCORE_LOW_BITS_MASK = 7;
constexpr int MAX_START_LEVEL = 10;

// Because byte_at reads NUL past the view's end, every scan that stops on a line end also stops at
// the end of the view.
bool is_line_end(uint8_t byte)
{
    return byte == 0 || byte == '\n' || byte == '\r';
}

// A byte of the line; past its end the line reads as NUL.
uint8_t byte_at(std::string_view line, size_t i)
{
    return i < line.size() ? static_cast<uint8_t>(line[i]) : 0;
}

// The escape for an unsafe byte depends on its position modulo three, and restore_name_byte must
// get the same position to undo it.
uint8_t escape_name_byte(uint8_t byte, size_t position)
{
    for (size_t k = 0; k < UNSAFE_BYTES.size(); ++k)
        if (byte == UNSAFE_BYTES[k])
            return NAME_ESCAPES[position % NAME_PACK_BYTES][k];
    return byte;
}

uint8_t restore_name_byte(uint8_t byte, size_t position)
{
    for (size_t k = 0; k < UNSAFE_BYTES.size(); ++k)
        if (byte == NAME_ESCAPES[position % NAME_PACK_BYTES][k])
            return UNSAFE_BYTES[k];
    return byte;
}

uint8_t restore_score_byte(uint8_t byte)
{
    return byte == SCORE_ESCAPE_26 ? DOS_END_OF_FILE : byte;
}

// line must be empty on entry, since escape positions are taken from line.size() and decode_name
// counts them from the line's start. With the end code, n characters take ceil(6(n+1)/8) bytes:
// three characters fill exactly three, one takes two.
void encode_name(const HighscoreEntry& entry, std::string& line)
{
    size_t length = strnlen(entry.name.data(), MAX_NAME_LENGTH);
    uint32_t bits = 0;
    int bit_count = 0;
    for (size_t i = 0; i <= length; ++i) {
        uint8_t code = i < length ? NAME_CODES[static_cast<uint8_t>(entry.name[i])] : NAME_END_CODE;
        bits |= uint32_t{code} << bit_count;
        bit_count += NAME_CODE_BITS;
        for (; bit_count >= 8; bit_count -= 8, bits >>= 8)
            line += static_cast<char>(escape_name_byte(bits & 0xFF, line.size()));
    }
    // The last code's leftover high bits, padded with zero bits.
    if (bit_count > 0)
        line += static_cast<char>(escape_name_byte(bits & 0xFF, line.size()));
}

// The name's characters into entry.name; the length of the name part, or 0
// when a code is no character or the eighth code is not the end code.
size_t decode_name(std::string_view line, HighscoreEntry& entry)
{
    uint32_t bits = 0;
    int bit_count = 0;
    size_t position = 0;
    for (int i = 0; i <= MAX_NAME_LENGTH; ++i) {
        // A byte is read only when fewer than six bits are buffered, so the returned position
        // counts just the name's bytes; padding bits after the end code are dropped.
        if (bit_count < NAME_CODE_BITS) {
            bits |= uint32_t{restore_name_byte(byte_at(line, position), position)} << bit_count;
            ++position;
            bit_count += 8;
        }
        uint8_t code = bits & NAME_CODE_MASK;
        bits >>= NAME_CODE_BITS;
        bit_count -= NAME_CODE_BITS;
        if (code == NAME_END_CODE)
            return position;
        if (i == MAX_NAME_LENGTH || code < FIRST_NAME_CODE || code >= NAME_END_CODE)
            return 0;
        entry.name[i] = NAME_CHARACTERS[code - FIRST_NAME_CODE];
    }
    return 0;
}

// A zero score still writes one byte. Example: 300 writes SCORE_BYTE_BASE+44, then
// SCORE_BYTE_BASE+2.
void encode_score(uint32_t score, std::string& line)
{
    do {
        uint8_t byte = SCORE_BYTE_BASE + (score & SCORE_GROUP_MASK);
        line += static_cast<char>(byte == DOS_END_OF_FILE ? SCORE_ESCAPE_26 : byte);
        score >>= SCORE_GROUP_BITS;
    } while (score != 0);
}

void encode_lines(uint16_t lines, std::string& line)
{
    do {
        line += static_cast<char>(LINES_BYTE_BASE + (lines & LINES_GROUP_MASK));
        lines >>= LINES_GROUP_BITS;
    } while (lines != 0);
}

// The score part that starts at first: the score and the position of its
// terminator, or nothing.
std::optional<std::pair<uint32_t, size_t>> decode_score(std::string_view line, size_t first)
{
    if (is_line_end(byte_at(line, first)))
        return std::nullopt;
    // The lowest bits of the first score byte tell which terminator closes the part.
    uint8_t terminator = TERMINATOR_BASE + ((restore_score_byte(byte_at(line, first)) - SCORE_BYTE_BASE) & SCORE_LOW_BITS_MASK);
    size_t end = first + 1;
    for (; byte_at(line, end) != terminator; ++end)
        if (is_line_end(byte_at(line, end)))
            return std::nullopt;

    uint32_t score = 0;
    // Walks back from the last group: for 300 the score becomes 2, then 2*128+44 = 300.
    for (size_t i = end; i-- > first;) {
        uint8_t byte = restore_score_byte(byte_at(line, i));
        if (byte < SCORE_BYTE_BASE)
            return std::nullopt;
        score = (score << SCORE_GROUP_BITS) + (byte - SCORE_BYTE_BASE);
    }
    return std::pair{score, end};
}

// The two level bytes at position at; false when they are missing or disagree
// with the score.
bool decode_levels(std::string_view line, size_t at, uint32_t score, HighscoreEntry& entry)
{
    uint8_t start_byte = byte_at(line, at);
    uint8_t end_byte = byte_at(line, at + 1);
    if (is_line_end(start_byte) || is_line_end(end_byte))
        return false;
    // Example: start 2, end 5, score 300 (low bits 4) gives bytes LEVEL_BYTE_BASE+6 and
    // LEVEL_BYTE_BASE+11, decoded as 6-4 = 2 and 11-6 = 5.
    int start_level = start_byte - LEVEL_BYTE_BASE - static_cast<int>(score & SCORE_LOW_BITS_MASK);
    auto end_level = static_cast<int8_t>(end_byte - start_byte);
    if (start_level < 0 || start_level > MAX_START_LEVEL || end_level < start_level)
        return false;
    entry.start_level = static_cast<int8_t>(start_level);
    entry.end_level = end_level;
    return true;
}

// The lines part from first to the line end: at least one byte, none below
// LINES_BYTE_BASE.
std::optional<uint16_t> decode_lines(std::string_view line, size_t first)
{
    size_t end = first;
    while (!is_line_end(byte_at(line, end)))
        ++end;
    if (end == first)
        return std::nullopt;
    uint16_t lines = 0;
    for (size_t i = end; i-- > first;) {
        uint8_t byte = byte_at(line, i);
        if (byte < LINES_BYTE_BASE)
            return std::nullopt;
        lines = static_cast<uint16_t>((lines << LINES_GROUP_BITS) + (byte - LINES_BYTE_BASE));
    }
    return lines;
}

}  // namespace

std::string encode_highscore_entry(const HighscoreEntry& entry)
{
    std::string line;
    encode_name(entry, line);
    encode_score(static_cast<uint32_t>(entry.score), line);
    uint8_t low_bits = entry.score & SCORE_LOW_BITS_MASK;
    // The end byte adds the end level to the start byte, which already carries the score's low
    // bits.
    auto start_byte = static_cast<uint8_t>(LEVEL_BYTE_BASE + entry.start_level + low_bits);
    line += static_cast<char>(TERMINATOR_BASE + low_bits);
    line += static_cast<char>(start_byte);
    line += static_cast<char>(start_byte + entry.end_level);
    encode_lines(static_cast<uint16_t>(entry.lines), line);
    return line;
}

std::optional<HighscoreEntry> decode_highscore_entry(std::string_view line)
{
    HighscoreEntry entry{};
    size_t name_bytes = decode_name(line, entry);
    if (name_bytes == 0)
        return std::nullopt;
    auto score = decode_score(line, name_bytes);
    if (!score)
        return std::nullopt;
    auto [score_bits, terminator_at] = *score;
    if (!decode_levels(line, terminator_at + 1, score_bits, entry))
        return std::nullopt;
    // After the terminator come the start and end level bytes, so the lines part begins three
    // bytes on.
    auto lines = decode_lines(line, terminator_at + 3);
    if (!lines)
        return std::nullopt;
    entry.score = static_cast<int32_t>(score_bits);
    entry.lines = static_cast<int16_t>(*lines);
    return entry;
}
