#include <string>

#include "highscore_fixture.h"

namespace {

using HighscoreEncoding = BlokfallTest;

// A message naming the first unsafe byte of an encoded line, or empty.
std::string unsafe_byte_in(const std::string& line)
{
    for (size_t i = 0; i < line.size(); ++i)
        for (uint8_t unsafe : UNSAFE_BYTES)
            if (static_cast<uint8_t>(line[i]) == unsafe)
                return "byte " + std::to_string(unsafe) + " at " + std::to_string(i);
    return {};
}

// Encodes the entry and decodes it again, checking the line on the way.
void expect_round_trip(const HighscoreEntry& entry)
{
    std::string line = encode_highscore_entry(entry);
    SCOPED_TRACE("name \"" + name_of(entry) + "\" score " + std::to_string(entry.score));
    EXPECT_EQ(unsafe_byte_in(line), "");
    EXPECT_LE(line.size(), size_t{MAX_ENCODED_ENTRY});
    std::optional<HighscoreEntry> back = decode_highscore_entry(line + "\n");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(name_of(*back), name_of(entry));
    EXPECT_EQ(back->name, entry.name);
    EXPECT_EQ(back->score, entry.score);
    EXPECT_EQ(back->start_level, entry.start_level);
    EXPECT_EQ(back->end_level, entry.end_level);
    EXPECT_EQ(back->lines, entry.lines);
}

// Each packed byte depends on at most two neighbouring codes, so every pair of
// characters at every position of every length covers every byte the name
// part can produce (the last character is followed by the end code).
TEST_F(HighscoreEncoding, EveryNameCharacterSurvivesAtEveryPosition)
{
    for (size_t length = 1; length <= MAX_NAME_LENGTH; ++length) {
        for (size_t i = 0; i < length; ++i) {
            for (char first : NAME_CHARACTERS) {
                std::string name(length, 'K');
                name[i] = first;
                if (i + 1 == length) {
                    expect_round_trip(make_entry(name, 12000 + int(i), 1, 4, 30));
                    continue;
                }
                for (char second : NAME_CHARACTERS) {
                    name[i + 1] = second;
                    expect_round_trip(make_entry(name, 12000 + int(i), 1, 4, 30));
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

TEST_F(HighscoreEncoding, EveryFieldSurvivesAtItsLimits)
{
    // The score's bits as int32_t, so that groups may reach bit 31.
    auto bits = [](uint64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); };
    const uint32_t g = 26 - SCORE_BYTE_BASE;  // the group that would give the byte 26
    const HighscoreEntry cases[] = {
        make_entry("A", 1),
        make_entry("A", bits(g)),
        make_entry("ANNA", bits(g << 7)),
        make_entry("ANNA", bits(g << 14), 9, 9),
        make_entry("ANNA", bits(g << 21), 0, 127),
        make_entry("ANNA", bits(g << 28), 10, 10),
        make_entry("ANNA", bits(g * 0x10204081u), 10, 127),  // in every group
        make_entry("ANNA", 26),
        make_entry("ANNA", 26 << 7 | 26, 3, 50),
        make_entry("ANNA", 26 << 21, 2, 2),
        make_entry("\xC5\xC4\xD6\xDC", 0x7FFFFFFF, 0, 0, 32767),
        make_entry("V923-91", bits(0x7FFFFF80u | g), 10, 127, 32767),  // the longest line
        make_entry("Z", 99999, 7, 7, 0),
        make_entry("Z", 99999, 7, 7, 63),
        make_entry("Z", 99999, 7, 7, 64),
        make_entry("Z", 99999, 7, 7, 4095),
        make_entry("Z", 99999, 7, 7, 4096),
        make_entry("Z", 99999, 7, 7, -1),
    };
    for (const HighscoreEntry& entry : cases)
        expect_round_trip(entry);
    EXPECT_EQ(encode_highscore_entry(cases[11]).size(), size_t{MAX_ENCODED_ENTRY});
}

TEST_F(HighscoreEncoding, UnsafeBytesOfTheNameAndScoreAreEscaped)
{
    // Packed as they are, the codes of "V923-91" give 26, 26, 138, 42, 10, 198.
    std::string line = encode_highscore_entry(make_entry("V923-91", 26 - SCORE_BYTE_BASE));
    ASSERT_GE(line.size(), 7u);
    EXPECT_EQ(uint8_t(line[0]), NAME_ESCAPES[0][3]);
    EXPECT_EQ(uint8_t(line[1]), NAME_ESCAPES[1][3]);
    EXPECT_EQ(uint8_t(line[2]), 138);
    EXPECT_EQ(uint8_t(line[3]), 42);
    EXPECT_EQ(uint8_t(line[4]), NAME_ESCAPES[1][1]);
    EXPECT_EQ(uint8_t(line[5]), 198);
    EXPECT_EQ(uint8_t(line[6]), SCORE_ESCAPE_26);
}

// "ANNA" takes 4 name bytes and 12345 two score bytes: the terminator is at 6,
// the level bytes at 7 and 8, the lines byte at 9.
class EditedLine : public BlokfallTest {
protected:
    static constexpr size_t TERMINATOR_AT = 6;
    static constexpr size_t START_AT = 7;
    static constexpr size_t END_AT = 8;
    const std::string line = encode_highscore_entry(make_entry("ANNA", 12345, 3, 120, 40));

    uint8_t byte(size_t at) const { return static_cast<uint8_t>(line[at]); }

    std::string with_byte(size_t at, int value) const
    {
        std::string edited = line;
        edited[at] = static_cast<char>(value);
        return edited;
    }
};

TEST_F(EditedLine, ChecksRejectHandEdits)
{
    ASSERT_EQ(line.size(), 10u);
    ASSERT_TRUE(decode_highscore_entry(line));
    struct Case {
        const char* what;
        std::string line;
        bool valid;
    };
    const Case cases[] = {
        {"terminator changed", with_byte(TERMINATOR_AT, byte(TERMINATOR_AT) + 1), false},
        {"terminator changed down", with_byte(TERMINATOR_AT, byte(TERMINATOR_AT) - 1), false},
        {"start level raised to 10", with_byte(START_AT, byte(START_AT) + 7), true},
        {"start level raised past 10", with_byte(START_AT, byte(START_AT) + 8), false},
        {"start level lowered below 0", with_byte(START_AT, byte(START_AT) - 4), false},
        {"end level lowered to the start level", with_byte(END_AT, byte(END_AT) - 117), true},
        {"end level lowered below the start level", with_byte(END_AT, byte(END_AT) - 118), false},
        {"score byte below the base", with_byte(5, SCORE_BYTE_BASE - 5), false},
        {"lines byte below the base", with_byte(9, LINES_BYTE_BASE - 1), false},
        {"no lines byte", line.substr(0, 9), false},
        {"no end-level byte", line.substr(0, 8), false},
        {"no terminator", line.substr(0, 6), false},
        {"name only", line.substr(0, 4), false},
        {"empty", "", false},
        {"line feed in the score", line.substr(0, 5) + "\n" + line.substr(6), false},
        {"carriage return ends the lines", line + "\r\n", true},
        {"NUL ends the lines", line + std::string(1, '\0') + "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_highscore_entry(c.line).has_value(), c.valid) << c.what;
}

TEST_F(HighscoreEncoding, NamePartMustHoldKnownCodesAndEnd)
{
    // Code 63 is no character.
    EXPECT_FALSE(decode_highscore_entry("\xFF\xFF\xFF\xFF"));
    HighscoreEntry seven = make_entry("ABCDEFG", 5000);
    std::string line = encode_highscore_entry(seven);
    ASSERT_TRUE(decode_highscore_entry(line));
    // The eighth code sits in the top 6 bits of byte 5; make it a letter.
    std::string eight = line;
    eight[5] = static_cast<char>((uint8_t(eight[5]) & 3) | NAME_CODES['A'] << 2);
    EXPECT_FALSE(decode_highscore_entry(eight));
}

TEST_F(HighscoreEncoding, DecodedScoreAndLinesKeepTheirLowBits)
{
    // More groups than the fields hold: the high bits fall away without harm.
    std::string line = encode_highscore_entry(make_entry("A", 5));
    std::string name_part = line.substr(0, 2);
    std::string long_score = name_part + std::string(1, char(SCORE_BYTE_BASE + 5)) +
                             std::string(9, char(SCORE_BYTE_BASE + 127)) + line.substr(3);
    std::optional<HighscoreEntry> entry = decode_highscore_entry(long_score);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->score, int32_t(0xFFFFFF85));
    std::string long_lines = line + std::string(6, char(LINES_BYTE_BASE + 63));
    entry = decode_highscore_entry(long_lines);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->lines, -64);
}

}  // namespace
