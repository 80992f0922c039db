/*
 * Checks the replay text form in both directions. replay_text writes a GameRecord one item per
 * line, and parse_replay must read it back into a record that same_record finds equal and that
 * writes the same text again. For damaged text, parse_replay must return no record, the 1-based
 * line of the first fault (0 for a whole-file fault) and a message. The helpers build variants of
 * MATCH_TEXT by replacing, removing or cutting lines, so each case damages one known line. Further
 * tests push the wake-up count and file size to their limits and keep a ten-minute match small.
 */
#include "replay/replay_format.h"
#include "replay/same_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Bound actions as the game reads them: the player's bit and the action.
constexpr KeyCode P1_LEFT = KeyCode{READ_PLAYER1} | KEY_LEFT;
constexpr KeyCode P1_UP = KeyCode{READ_PLAYER1} | KEY_UP;
constexpr KeyCode P2_UP = KeyCode{READ_PLAYER2} | KEY_UP;
constexpr KeyCode P2_DOWN = KeyCode{READ_PLAYER2} | KEY_DOWN;

// A B-type game of one player, with keys read at one wake-up and a pause.
GameRecord one_player_record()
{
    GameRecord record{};
    // B-type is written as mode 4; the second player's settings stay zero and are still written.
    record.settings = GameSettings{GAME_B_TYPE, 3, {PlayerSettings{5, 2, 25, 1}, {}}, {0, 0}};
    record.random_state = 123456789;
    // Two wake-ups may share a time, and one that reads nothing is written as its time alone, as
    // the "0" and "500" lines show.
    record.wake_ups = {{0, 0}, {16, P1_LEFT}, {16, P1_UP}, {500, 0}, {1200, KEY_PAUSE}};
    // A finished result is written as "result finished", and NO_WINNER as winner 0.
    record.result = GameResult{true, 4321, 25, 7, {3, 4, 5, 6, 7, 8, 9}, NO_WINNER, {0, 0}};
    return record;
}

// The third game of a match, cut off while player 2 had won it.
GameRecord match_record()
{
    GameRecord record{};
    record.settings =
        GameSettings{GAME_TWO_PLAYERS, 10, {PlayerSettings{3, 1, 20, 1}, {4, 0, 20, 2}}, {1, 2}};
    record.random_state = 42;
    record.wake_ups = {{0, 0}, {40, P1_UP}, {40, P2_UP}};
    record.result = GameResult{false, 900, 12, 2, {1, 2, 3, 4, 5, 6, 7}, PLAYER2_WON, {1, 3}};
    return record;
}

// Every field at the far end of its range.
GameRecord extreme_record()
{
    GameRecord record{};
    // Flags 15, garbage height 5, line target 127 and settings wins 2 are each the top of a range
    // the parser accepts, as the error cases show.
    record.settings = GameSettings{15, 255, {PlayerSettings{9, 5, 127, 3}, {0, 0, 0, 0}}, {2, 2}};
    record.random_state = UINT32_MAX;
    // Equal times in a row are allowed; only a smaller time is refused.
    record.wake_ups = {{0, KEY_SCREEN_CHANGED}, {UINT32_MAX, 1}, {UINT32_MAX, 0}};
    record.result = GameResult{true, INT32_MAX, INT16_MIN, 127, {255, 0, 255, 0, 255, 0, 255},
                               MATCH_DRAW, {3, 3}};
    return record;
}

// getline drops the empty piece after the final newline, so joined(lines_of(t)) gives t back for
// text that ends in one.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The match text's lines are: 1 header, 2 mode, 3 softdrop, 4 player1, 5 player2, 6 wins, 7
// random, 8 keys, 9 to 11 wake-ups, 12 end, 13 result, 14 score, 15 lines, 16 level, 17 pieces, 18
// winner, 19 wins. The damage cases rely on these numbers.
const std::string MATCH_TEXT = replay_text(match_record());

// The match's text with line n (1-based) replaced.
std::string with_line(size_t n, std::string_view replacement)
{
    std::vector<std::string> lines = lines_of(MATCH_TEXT);
    // n must be from 1 to 19; nothing checks it.
    lines[n - 1] = replacement;
    return joined(lines);
}

std::string without_line(size_t n)
{
    std::vector<std::string> lines = lines_of(MATCH_TEXT);
    // Later lines move up one, so errors name the line where the removed line's successor now
    // sits.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(n - 1));
    return joined(lines);
}

std::string first_lines(size_t n)
{
    std::vector<std::string> lines = lines_of(MATCH_TEXT);
    lines.resize(n);
    return joined(lines);
}

TEST(ReplayFormat, WritesOneItemALineInItsOrder)
{
    EXPECT_EQ(replay_text(one_player_record()), "blokfall replay 2\n"
                                                "mode 4\n"
                                                "softdrop 3\n"
                                                "player1 5 2 25 1\n"
                                                "player2 0 0 0 0\n"
                                                "wins 0 0\n"
                                                "random 123456789\n"
                                                "keys\n"
                                                "0\n"
                                                "16 513\n"
                                                "16 515\n"
                                                "500\n"
                                                "1200 112\n"
                                                "end\n"
                                                "result finished\n"
                                                "score 4321\n"
                                                "lines 25\n"
                                                "level 7\n"
                                                "pieces 3 4 5 6 7 8 9\n"
                                                "winner 0\n"
                                                "wins 0 0\n");
}

TEST(ReplayFormat, ReadsBackTheRecordItWrote)
{
    GameRecord no_keys{};
    for (const GameRecord& record :
         {one_player_record(), match_record(), extreme_record(), no_keys}) {
        std::string text = replay_text(record);
        ParsedReplay parsed = parse_replay(text);
        ASSERT_TRUE(parsed.record) << text << "line " << parsed.error.line << ": "
                                   << parsed.error.message;
        EXPECT_TRUE(same_record(*parsed.record, record)) << text;
        // Writing the parsed record again must give the same bytes, so every value has only one
        // written form.
        EXPECT_EQ(replay_text(*parsed.record), text);
    }
}

TEST(ReplayFormat, NamesTheLineAndTheFaultOfDamagedText)
{
    std::string crlf;
    for (char c : MATCH_TEXT)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", 0, "the file is empty"},
        {"hello\n", 1, "not a blokfall replay"},
        {"\x89PNG\r\n", 1, "not a blokfall replay"},
        {with_line(1, "blokfall replay 1"), 1, "replay version 1 is not known"},
        {with_line(1, "blokfall replay 3"), 1, "replay version 3 is not known"},
        {with_line(1, "blokfall replay x"), 1, "not a blokfall replay"},
        {with_line(1, "blokfall replay 2 "), 1, "not a blokfall replay"},
        {crlf, 1, "line ends in \\r\\n"},
        {with_line(3, std::string("softdrop 1\0", 11)), 3, "binary byte 0x00"},
        {with_line(17, "pieces 1 2 3 4 5 6 \xff"), 17, "binary byte 0xff"},
        {with_line(4, "player1\t3 1 20 1"), 4, "binary byte 0x09"},
        {MATCH_TEXT.substr(0, MATCH_TEXT.size() - 1), 19, "the last line has no line end"},
        {without_line(2), 2, "expected mode"},
        {with_line(2, "mode 16"), 2, "mode is out of range 0..15"},
        {with_line(2, "mode  2"), 2, "mode takes 1 number"},
        {with_line(2, "mode"), 2, "mode takes 1 number"},
        {with_line(3, "softdrop 07"), 3, "softdrop has a leading zero"},
        {with_line(3, "softdrop +7"), 3, "softdrop is not a number"},
        {with_line(3, "softdrop "), 3, "softdrop is not a number"},
        {with_line(4, "player1 3 1 20"), 4, "player1 takes 4 numbers"},
        {with_line(4, "player1 3 1 20 1 "), 4, "player1 takes 4 numbers"},
        {with_line(4, "player1 3 6 20 1"), 4, "garbage height is out of range 0..5"},
        {with_line(5, "player2 -1 0 20 2"), 5, "start level is not a number"},
        {with_line(5, "player2 4 0 128 2"), 5, "line target is out of range 0..127"},
        {without_line(5), 5, "expected player2"},
        {with_line(6, "wins 3 0"), 6, "player 1's wins is out of range 0..2"},
        {with_line(7, "random 4294967296"), 7, "random state is out of range 0..4294967295"},
        {with_line(7, "random 99999999999999999999999"), 7,
         "random state is out of range 0..4294967295"},
        {with_line(8, "keys 3"), 8, "keys takes 0 numbers"},
        {with_line(10, "50 515"), 11, "times go backwards"},
        {with_line(10, "40 0"), 10, "key is out of range 1..8191"},
        {with_line(10, "40 8192"), 10, "key is out of range 1..8191"},
        {with_line(10, "40 x"), 10, "key is not a number"},
        {with_line(10, "40 768"), 10, "no key has the code 768"},     // both players' bits
        {with_line(10, "40 4096"), 10, "no key has the code 4096"},
        {with_line(10, "40 1280"), 10, "no key has the code 1280"},
        {with_line(10, "40 515 1"), 10, "a wake-up takes a time and a key"},
        {with_line(10, "4294967296"), 10, "time is out of range 0..4294967295"},
        {with_line(10, "040"), 10, "time has a leading zero"},
        {with_line(10, "-40"), 10, "expected a wake-up or end"},
        {without_line(12), 12, "expected a wake-up or end"},
        {first_lines(11), 12, "missing end"},
        {first_lines(12), 13, "missing result"},
        {with_line(13, "result won"), 13, "result is neither finished nor unfinished"},
        {with_line(13, "score 900"), 13, "expected result"},
        {with_line(14, "score 2147483648"), 14, "score is out of range 0..2147483647"},
        {with_line(14, "score -1"), 14, "score is not a number"},
        {with_line(15, "lines -0"), 15, "lines is written -0"},
        {with_line(15, "lines -32769"), 15, "lines is out of range -32768..32767"},
        {with_line(15, "lines 32768"), 15, "lines is out of range -32768..32767"},
        {with_line(16, "level 128"), 16, "level is out of range 0..127"},
        {with_line(17, "pieces 1 2 3 4 5 6 256"), 17, "piece count is out of range 0..255"},
        {with_line(17, "pieces 1 2 3 4 5 6"), 17, "pieces takes 7 numbers"},
        {with_line(18, "winner 4"), 18, "winner is out of range 0..3"},
        {with_line(19, "wins 1 4"), 19, "player 2's wins is out of range 0..3"},
        {first_lines(18), 19, "missing wins"},
        {MATCH_TEXT + "\n", 20, "text after the last line"},
        {MATCH_TEXT + "wins 1 3\n", 20, "text after the last line"},
    };
    for (const Case& c : cases) {
        ParsedReplay parsed = parse_replay(c.text);
        EXPECT_FALSE(parsed.record) << c.message;
        EXPECT_EQ(parsed.error.line, c.line) << c.message;
        EXPECT_EQ(parsed.error.message, c.message);
    }
}

// The match's text with count wake-ups that all read nothing at time 0.
std::string with_wake_ups(size_t count)
{
    std::string text = first_lines(8);
    for (size_t i = 0; i < count; ++i)
        text += "0\n";
    std::vector<std::string> lines = lines_of(MATCH_TEXT);
    return text + joined({lines.begin() + 11, lines.end()});
}

TEST(ReplayFormat, TakesAtMostTheWakeUpLimit)
{
    ParsedReplay full = parse_replay(with_wake_ups(MAX_WAKE_UPS));
    ASSERT_TRUE(full.record) << full.error.message;
    EXPECT_EQ(full.record->wake_ups.size(), MAX_WAKE_UPS);

    ParsedReplay over = parse_replay(with_wake_ups(MAX_WAKE_UPS + 1));
    EXPECT_FALSE(over.record);
    // The first wake-up past the limit is the one named.
    EXPECT_EQ(over.error.line, static_cast<int>(8 + MAX_WAKE_UPS + 1));
    EXPECT_EQ(over.error.message, "more than 1000000 wake-ups");
}

TEST(ReplayFormat, RefusesATextOverTheSizeLimitAsAWhole)
{
    std::string at_limit = MATCH_TEXT + std::string(REPLAY_FILE_LIMIT - MATCH_TEXT.size(), 'x');
    ParsedReplay read = parse_replay(at_limit);
    EXPECT_EQ(read.error.line, 20);
    EXPECT_EQ(read.error.message, "text after the last line");

    // One byte more is refused before any line is read, so the line is 0.
    ParsedReplay over = parse_replay(at_limit + "x");
    EXPECT_FALSE(over.record);
    EXPECT_EQ(over.error.line, 0);
    EXPECT_EQ(over.error.message, "the file is larger than 16 MiB");
}

TEST(ReplayFormat, TenMinuteMatchStaysWellUnder100KB)
{
    // About five wake-ups a second, half of them keys of the wider kind.
    GameRecord record = match_record();
    record.wake_ups.clear();
    // 3000 wake-ups 200 ms apart span 600 s, ten minutes. Odd ones read player 2's down key, even
    // ones read nothing.
    for (uint32_t i = 0; i < 3000; ++i) {
        KeyCode key = i % 2 ? P2_DOWN : 0;
        record.wake_ups.push_back(WakeUp{i * 200, key});
    }
    std::string text = replay_text(record);
    // 100u * 1024 bytes is the limit the test name calls 100KB.
    EXPECT_LT(text.size(), 100u * 1024);
    ParsedReplay parsed = parse_replay(text);
    ASSERT_TRUE(parsed.record);
    EXPECT_TRUE(same_record(*parsed.record, record));
}

}  // namespace
