#include "keyboard/keyboard.h"
#include "support/test_fixture.h"

#include <string_view>
#include <utility>
#include <vector>

using KeyReading = BlokfallTest;

namespace {

constexpr int MENU_READ = READ_GENERAL;
constexpr int GAME_READ = READ_GAME | READ_GENERAL;

// Bytes that become readable some milliseconds after the start.
using TimedInput = std::vector<std::pair<uint32_t, std::string_view>>;

void push_input(const TimedInput& input)
{
    uint32_t start = fake_now();
    for (const auto& [after_ms, bytes] : input)
        fake_push_keys_at(start + after_ms, bytes);
}

// Every key code the reads give until none comes within a second.
std::vector<KeyCode> read_all(int mode)
{
    std::vector<KeyCode> keys;
    while (KeyCode key = wait_key(1000, mode))
        keys.push_back(key);
    return keys;
}

struct ReadCase {
    const char* name;
    TimedInput input;
    std::vector<KeyCode> menu;
    std::vector<KeyCode> game;
};

const std::vector<ReadCase> READ_CASES = {
    {"csi arrows", {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}}, {3, 4, 2, 1}, {3, 4, 2, 1}},
    {"ss3 arrows", {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}}, {3, 4, 2, 1}, {3, 4, 2, 1}},
    {"delete", {{0, "\x1b[3~"}}, {127}, {}},
    {"F1", {{0, "\x1bOP"}}, {28}, {}},
    {"F12", {{0, "\x1b[24~"}}, {28}, {}},
    {"home", {{0, "\x1b[H"}}, {28}, {}},
    {"unknown sequence", {{0, "\x1b[99~"}}, {28}, {}},
    {"escape alone", {{0, "\x1b"}}, {27}, {27}},
    {"escape then p at once", {{0, "\x1bp"}}, {27, 'p'}, {27, 'p'}},
    {"escape then x at once", {{0, "\x1bx"}}, {27, 'x'}, {27}},
    {"sequence bytes within the timeout",
     {{0, "\x1b"}, {ESCAPE_TIMEOUT_MS, "[A"}}, {3}, {3}},
    {"sequence bytes after the timeout",
     {{0, "\x1b"}, {ESCAPE_TIMEOUT_MS + 1, "[A"}}, {27, '[', 'A'}, {27}},
    {"escape then q after the timeout",
     {{0, "\x1b"}, {ESCAPE_TIMEOUT_MS + 1, "q"}}, {27, 'q'}, {27, 'q'}},
    {"carriage return", {{0, "\r"}}, {10}, {10}},
    {"game keys", {{0, " \b\npq"}}, {32, 8, 10, 'p', 'q'}, {32, 8, 10, 'p', 'q'}},
    {"x is no game key", {{0, "xq"}}, {'x', 'q'}, {'q'}},
};

}  // namespace

TEST_F(KeyReading, KeyCodesInMenuAndGameReads)
{
    for (const ReadCase& c : READ_CASES) {
        reset_all_subsystems();
        push_input(c.input);
        EXPECT_EQ(read_all(MENU_READ), c.menu) << c.name << " in a menu read";
        reset_all_subsystems();
        push_input(c.input);
        EXPECT_EQ(read_all(GAME_READ), c.game) << c.name << " in a game read";
    }
}

TEST_F(KeyReading, RawKeyBytesOfAnExtendedKey)
{
    fake_push_keys("\x1bOP" "\x1b[3~");
    uint8_t bytes[2] = {0, 0};
    ASSERT_EQ(read_raw_key(bytes), 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0x3B);
    ASSERT_EQ(read_raw_key(bytes), 1);
    EXPECT_EQ(bytes[0], 127);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(read_raw_key(bytes), 0);
}

TEST_F(KeyReading, LoneEscapeTakesExactlyTheTimeout)
{
    fake_push_keys("\x1b");
    uint32_t start = fake_now();
    EXPECT_EQ(read_key(MENU_READ), KEY_ESC);
    EXPECT_EQ(fake_now() - start, static_cast<uint32_t>(ESCAPE_TIMEOUT_MS));
}

TEST_F(KeyReading, GameReadSkipsDroppedKeysToTheNextWaitingOne)
{
    fake_push_keys("x\x1bOPp");
    EXPECT_EQ(read_key(GAME_READ), 'p');

    fake_push_keys("x\x1b[3~");
    EXPECT_EQ(read_key(GAME_READ), 0);
    EXPECT_EQ(fake_pending_keys(), 0u);
}

TEST_F(KeyReading, WaitWithoutTimeReadsNothing)
{
    fake_push_keys("a");
    uint32_t start = fake_now();
    EXPECT_EQ(wait_key(0, MENU_READ), 0);
    EXPECT_EQ(wait_key(-5, MENU_READ), 0);
    EXPECT_EQ(fake_pending_keys(), 1u);
    EXPECT_EQ(fake_now(), start);
}

TEST_F(KeyReading, WaitReturnsAsSoonAsTheKeyArrives)
{
    uint32_t start = fake_now();
    fake_push_keys_at(start + 300, "a");
    EXPECT_EQ(wait_key(1000, MENU_READ), 'a');
    EXPECT_EQ(fake_now() - start, 300u);
}

TEST_F(KeyReading, KeyArrivingAsTheLimitEndsIsLeftForTheNextRead)
{
    uint32_t start = fake_now();
    fake_push_keys_at(start + 300, "a");
    EXPECT_EQ(wait_key(300, MENU_READ), 0);
    EXPECT_EQ(fake_now() - start, 300u);
    EXPECT_EQ(wait_key(1, MENU_READ), 'a');
    EXPECT_EQ(fake_now() - start, 300u);
}

TEST_F(KeyReading, WaitWithoutKeyLastsTheWholeLimit)
{
    // Longer than the 10 s a time stamp can measure in one interval.
    uint32_t start = fake_now();
    fake_push_keys_at(start + 15001, "a");
    EXPECT_EQ(wait_key(15000, MENU_READ), 0);
    EXPECT_EQ(fake_now() - start, 15000u);
    EXPECT_EQ(fake_pending_keys(), 1u);
}

TEST_F(KeyReading, WaitForeverAnswersAtOnce)
{
    uint32_t start = fake_now();
    fake_push_keys_at(start + 2500, "x");
    EXPECT_EQ(wait_key_forever(MENU_READ), 'x');
    EXPECT_EQ(fake_now() - start, 2500u);
}

TEST_F(KeyReading, FlushDropsEveryWaitingByteButNotLaterOnes)
{
    fake_push_keys("\x1bx");
    ASSERT_EQ(read_key(MENU_READ), KEY_ESC);  // 'x' is now held back
    fake_push_keys("ab\x1b[A");
    fake_push_keys_at(fake_now() + 100, "c");
    flush_keys();
    EXPECT_EQ(read_key(MENU_READ), 0);
    EXPECT_EQ(wait_key(1000, MENU_READ), 'c');
}
