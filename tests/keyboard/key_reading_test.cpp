/*
 * Checks how the keyboard layer turns terminal bytes into key codes. The fake platform's clock and
 * key queue let each byte become readable at a chosen millisecond. Table cases queue bytes with
 * push_input or fake_push_keys and drain them with read_all. They compare what a menu read and a
 * game read give, and which bound keys pass. The remaining tests cover wait_key timing, the escape
 * timeout as a wait deadline, flushing, raw key bytes, the erase character and a second input
 * source. Each case begins with reset_all_subsystems, so bindings, held-back bytes and scheduled
 * input from one case never reach the next.
 */
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"

#include <string_view>
#include <utility>
#include <vector>

using KeyReading = BlokfallTest;

namespace {

// A menu read asks for the general set only; the tables show it passes keys such as 'x', Delete
// (127) and the extended code 28 that a game read drops.
constexpr int MENU_READ = READ_GENERAL;
// A game read asks for both sets, so in the cases below a key kept by either set survives, e.g.
// 'p' and 'q' in both reads.
constexpr int GAME_READ = READ_GAME | READ_GENERAL;

// Bytes that become readable some milliseconds after the start.
using TimedInput = std::vector<std::pair<uint32_t, std::string_view>>;

// Every offset counts from one start taken before the loop, not from the previous entry, so {{0,
// "\x1b"}, {25, "[A"}} makes Escape readable now and "[A" 25 ms later.
void push_input(const TimedInput& input)
{
    uint32_t start = fake_now();
    for (const auto& [after_ms, bytes] : input)
        fake_push_keys_at(start + after_ms, bytes);
}

// Every key code the reads give until none comes within a second.
std::vector<KeyCode> read_all(int mode)
{
    // The loop ends on the first 0 from wait_key, i.e. a second with no key, so no case can expect
    // a key code of 0 in its list.
    std::vector<KeyCode> keys;
    while (KeyCode key = wait_key(1000, mode))
        keys.push_back(key);
    return keys;
}

// One input with the codes a menu read and a game read each give from it; an empty list means the
// read drops every key.
struct ReadCase {
    const char* name;
    TimedInput input;
    std::vector<KeyCode> menu;
    std::vector<KeyCode> game;
};

// Arrows read 3, 4, 2, 1 for up, down, right, left in both sets. Delete reads 127 and the other
// unknown sequences read 28, but only in a menu read. Bytes of a sequence arriving
// ESCAPE_TIMEOUT_MS after Escape still join it; one millisecond later they fall apart into 27, '['
// and 'A', of which a game read keeps only 27.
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
    // The fake terminal's erase character is 0x7F, as on nearly every terminal.
    {"erase character is Backspace", {{0, "\x7f"}}, {8}, {8}},
    {"erase character right after escape", {{0, "\x1b\x7f"}}, {27, 8}, {27, 8}},
    {"erase character cutting a sequence short", {{0, "\x1b[\x7f"}}, {28, 8}, {8}},
};

using BindingList = std::vector<std::pair<BindingCode, uint16_t>>;

// The 16-bit key is split low byte first, the same two-byte form read_raw_key gives: F1_KEY 0x3B00
// becomes {0x00, 0x3B} and 'k' becomes {'k', 0}.
void bind_all(const BindingList& bindings)
{
    for (const auto& [code, key] : bindings) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)};
        bind_key(bytes, code);
    }
}

// Without READ_GENERAL the cases below use the player bindings and drop general ones: "jq" with
// 'j' bound only generally reads just 'q'.
constexpr int TWO_PLAYER_READ = READ_GAME;
// The raw pair read_raw_key gives for F1 is {0, 0x3B}, which bind_all rebuilds from this value.
constexpr uint16_t F1_KEY = 0x3B00;
constexpr BindingCode P1 = BIND_PLAYER1;
constexpr BindingCode P2 = BIND_PLAYER2;

struct BoundReadCase {
    const char* name;
    BindingList bindings;
    int mode;
    std::string_view input;
    std::vector<KeyCode> keys;
};

// A player-2 binding gives its action plus 0x400 (rotate 3 gives 0x403, hard drop 32 gives 0x420).
// A player-1 binding gives its action plus 0x200 ('j' bound left gives 0x201). An unbound arrow
// keeps its plain code until player 1 binds that action, after which the arrow is dropped.
const std::vector<BoundReadCase> BOUND_READ_CASES = {
    {"single game: bound keys give their actions",
     {{BIND_ROT, 'k'}, {BIND_LEFT, 'j'}, {BIND_HDROP, F1_KEY}}, GAME_READ, "kj\x1bOP", {3, 1, 32}},
    {"single game: p bound to down is no pause", {{BIND_DOWN, 'p'}}, GAME_READ, "p", {4}},
    {"single game: arrows work beside the bindings",
     {{BIND_LEFT, 'j'}, {BIND_UP, 'i'}}, GAME_READ, "\x1b[D\x1b[A", {1, 3}},
    {"single game: unbound letter dropped", {{BIND_ROT, 'k'}}, GAME_READ, "xk", {3}},
    {"single game: arrow bound to another action",
     {{BIND_RIGHT, KEY_LEFT}}, GAME_READ, "\x1b[D", {2}},
    {"single game: player bindings unused",
     {{BIND_PLAYER1 | BIND_LEFT, 'j'}}, GAME_READ, "j\x1b[D", {1}},
    {"menu: extra actions unused", {{BIND_ROT, 'k'}}, MENU_READ, "k", {'k'}},
    {"menu: F1 bound to a", {{BIND_A, F1_KEY}}, MENU_READ, "\x1bOP", {5}},
    {"menu: key bound for player 2 only", {{P2 | BIND_LEFT, 'j'}}, MENU_READ, "j", {'j'}},
    {"two players: unbound arrow without player bit", {}, TWO_PLAYER_READ, "\x1b[D", {1}},
    {"two players: left arrow dropped once p1 bound left",
     {{P1 | BIND_LEFT, 'j'}}, TWO_PLAYER_READ, "\x1b[D\x1b[Cj", {2, 0x201}},
    {"two players: up arrow dropped once p1 bound up",
     {{P1 | BIND_UP, 'i'}}, TWO_PLAYER_READ, "\x1b[A\x1b[B", {4}},
    {"two players: p2 binding leaves the arrow to p1",
     {{P2 | BIND_LEFT, 'j'}}, TWO_PLAYER_READ, "\x1b[Dj", {1, 0x401}},
    {"two players: p2 keys carry 0x400",
     {{P2 | BIND_ROT, 'k'}, {P2 | BIND_HDROP, F1_KEY}}, TWO_PLAYER_READ, "k\x1bOP", {0x403, 0x420}},
    {"two players: p2 bound the left arrow",
     {{P2 | BIND_LEFT, KEY_LEFT}}, TWO_PLAYER_READ, "\x1b[D", {0x401}},
    {"two players: general bindings unused", {{BIND_LEFT, 'j'}}, TWO_PLAYER_READ, "jq", {'q'}},
};

}  // namespace

// Resetting first clears the bindings of the previous case, so each case sees only its own list.
TEST_F(KeyReading, BoundKeysInGameAndMenuReads)
{
    for (const BoundReadCase& c : BOUND_READ_CASES) {
        reset_all_subsystems();
        bind_all(c.bindings);
        fake_push_keys(c.input);
        EXPECT_EQ(read_all(c.mode), c.keys) << c.name;
    }
}

// While a general capture runs, reads return 0 without taking the queued 'a'. The clock moves
// exactly 10 ms over both calls, so poll_key spent none of its 100 ms, and the key reads normally
// once capturing ends.
TEST_F(KeyReading, CaptureForTheGeneralSetLeavesKeysWaiting)
{
    fake_push_keys("a");
    keyboard.capturing_general = true;
    uint32_t start = fake_now();
    EXPECT_EQ(poll_key(100, MENU_READ), 0);
    EXPECT_EQ(wait_key(10, MENU_READ), 0);
    EXPECT_EQ(fake_now() - start, 10u);
    EXPECT_EQ(fake_pending_keys(), 1u);
    keyboard.capturing_general = false;
    EXPECT_EQ(poll_key(100, MENU_READ), 'a');
}

// Reading consumes the queued bytes, so the game read needs a second reset and fresh input.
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

// Only the byte the fake terminal reports as erase reads as Backspace (8); Ctrl+H is 8 anyway.
// With erase set to 0 or with no terminal (-1), 0x7F stays Delete (127). Escape and carriage
// return keep their own codes even when chosen as erase.
TEST_F(KeyReading, OnlyTheTerminalsOwnEraseCharacterReadsAsBackspace)
{
    struct Case {
        const char* name;
        int erase_byte;
        std::string_view input;
        std::vector<KeyCode> keys;
    };
    const std::vector<Case> cases = {
        {"0x7F erases, Ctrl+H too", 0x7F, "\x7f\b", {8, 8}},
        {"Ctrl+H erases, 0x7F stays Delete", 8, "\x7f\b", {127, 8}},
        {"a printable erase character stays itself", '#', "#", {'#'}},
        {"escape cannot be Backspace", 27, "\x1b", {27}},
        {"carriage return cannot be Backspace", 13, "\r", {10}},
        {"a disabled erase character", 0, "\x7f", {127}},
        {"no terminal", -1, "\x7f", {127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        fake_set_erase_byte(c.erase_byte);
        fake_push_keys(c.input);
        EXPECT_EQ(read_all(MENU_READ), c.keys);
    }
}

// read_raw_key returns how many bytes it filled: 2 for the extended F1, 1 for Delete's single 127,
// and 0 once the queue is empty.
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

// A lone Escape costs the full ESCAPE_TIMEOUT_MS of fake time, since the reader waits that long
// for more bytes of a sequence.
TEST_F(KeyReading, LoneEscapeTakesExactlyTheTimeout)
{
    fake_push_keys("\x1b");
    uint32_t start = fake_now();
    EXPECT_EQ(read_key(MENU_READ), KEY_ESC);
    EXPECT_EQ(fake_now() - start, static_cast<uint32_t>(ESCAPE_TIMEOUT_MS));
}

// A game read passes over 'x' and F1 to return 'p'. When only dropped keys wait, it returns 0
// having consumed them all, so none linger for a later read.
TEST_F(KeyReading, GameReadSkipsDroppedKeysToTheNextWaitingOne)
{
    fake_push_keys("x\x1bOPp");
    EXPECT_EQ(read_key(GAME_READ), 'p');

    fake_push_keys("x\x1b[3~");
    EXPECT_EQ(read_key(GAME_READ), 0);
    EXPECT_EQ(fake_pending_keys(), 0u);
}

// A limit of zero or below returns 0 at once, reading nothing and leaving the clock alone.
TEST_F(KeyReading, WaitWithoutTimeReadsNothing)
{
    fake_push_keys("a");
    uint32_t start = fake_now();
    EXPECT_EQ(wait_key(0, MENU_READ), 0);
    EXPECT_EQ(wait_key(-5, MENU_READ), 0);
    EXPECT_EQ(fake_pending_keys(), 1u);
    EXPECT_EQ(fake_now(), start);
}

// The wait ends when the key arrives, at 300 ms, not when its 1000 ms limit runs out.
TEST_F(KeyReading, WaitReturnsAsSoonAsTheKeyArrives)
{
    uint32_t start = fake_now();
    fake_push_keys_at(start + 300, "a");
    EXPECT_EQ(wait_key(1000, MENU_READ), 'a');
    EXPECT_EQ(fake_now() - start, 300u);
}

// A key readable exactly when the limit ends is not taken by that wait; the next wait returns it
// without advancing the clock.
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
    // The key becomes readable one millisecond after the 15000 ms limit, so the wait must run its
    // whole length and leave the key queued.
    fake_push_keys_at(start + 15001, "a");
    EXPECT_EQ(wait_key(15000, MENU_READ), 0);
    EXPECT_EQ(fake_now() - start, 15000u);
    EXPECT_EQ(fake_pending_keys(), 1u);
}

// Longer than time stamps can measure, in one sleep: a menu left alone
// wakes no one.
TEST_F(KeyReading, WaitForeverAnswersAtOnceAfterOneSleep)
{
    // The fake platform records one wait mark per sleep, so a size of 1 shows that 35 seconds
    // passed in a single sleep.
    uint32_t start = fake_now();
    fake_push_keys_at(start + 35000, "x");
    EXPECT_EQ(wait_key_forever(MENU_READ), 'x');
    EXPECT_EQ(fake_now() - start, 35000u);
    EXPECT_EQ(fake_wait_marks().size(), 1u);
}

// The 'x' held back after Escape, the queued letters and the arrow sequence are all dropped; the
// 'c' scheduled 100 ms later is not yet readable and survives the flush.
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

// Escape must not lag behind the key press: a lone Escape is read 25 ms
// after it arrived, and the rest of a sequence arriving within those 25 ms
// still belongs to it.
TEST_F(KeyReading, EscapeAloneIsReadAfter25Ms)
{
    // The second half shows that "[A" arriving exactly 25 ms after Escape still joins it into the
    // up arrow.
    fake_push_keys("\x1b");
    uint32_t start = fake_now();
    EXPECT_EQ(wait_key(1000, GAME_READ), KEY_ESC);
    EXPECT_EQ(fake_now() - start, 25u);

    fake_push_keys("\x1b");
    fake_push_keys_at(fake_now() + 25, "[A");
    EXPECT_EQ(wait_key(1000, GAME_READ), KEY_UP);
}

// A second terminal has no platform of its own yet: its bytes are given as
// bytes read already, and the wait serves both inputs.
TEST_F(KeyReading, TheWaitSaysWhichInputAKeyCameFrom)
{
    // Source 1 has replayed bytes and a single unread byte of its own. The wait reports the source
    // index with each key, and returns 0 once both sources and the queue are empty.
    keyboard.active_sources = 2;
    keyboard.sources[1].replayed = "b";
    fake_push_keys("a");
    auto wait_whose = [] {
        SourceKey key = wait_source_key(100, MENU_READ);
        return std::pair<KeyCode, int>{key.key, key.source};
    };
    EXPECT_EQ(wait_whose(), (std::pair<KeyCode, int>{'a', 0}));
    EXPECT_EQ(wait_whose(), (std::pair<KeyCode, int>{'b', 1}));
    keyboard.sources[1].unread = 'c';
    EXPECT_EQ(wait_whose(), (std::pair<KeyCode, int>{'c', 1}));
    EXPECT_EQ(wait_whose().first, 0);
}

// The escape timeout is a deadline of the wait: it counts from the last byte
// of the key, the caller's limit does not cut the key short, and the wait
// sleeps once for each deadline.
TEST_F(KeyReading, EscapeTimeoutIsADeadlineOfTheWait)
{
    // sleeps is the number of wait marks the fake platform records during the wait.
    struct Case {
        const char* name;
        int limit_ms;
        TimedInput input;
        KeyCode key;
        uint32_t at_ms;
        size_t sleeps;
    };
    // A 10 ms limit still waits out the whole timeout once Escape has arrived. Escape at 5 ms
    // takes two sleeps: one until it arrives, one for its deadline. The '[' at 20 ms moves the
    // deadline to 20 + ESCAPE_TIMEOUT_MS. A sequence completed one millisecond early ends in a
    // single sleep.
    const std::vector<Case> cases = {
        {"a limit shorter than the timeout", 10, {{0, "\x1b"}}, KEY_ESC, ESCAPE_TIMEOUT_MS, 1},
        {"escape after the wait began", 1000, {{5, "\x1b"}}, KEY_ESC, 5 + ESCAPE_TIMEOUT_MS, 2},
        {"a byte of the sequence starts it again", 1000, {{0, "\x1b"}, {20, "["}}, KEY_EXTENDED,
         20 + ESCAPE_TIMEOUT_MS, 2},
        {"a byte one before the timeout", 1000, {{0, "\x1b"}, {ESCAPE_TIMEOUT_MS - 1, "[B"}}, KEY_DOWN,
         ESCAPE_TIMEOUT_MS - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        uint32_t start = fake_now();
        push_input(c.input);
        EXPECT_EQ(wait_key(c.limit_ms, MENU_READ), c.key);
        EXPECT_EQ(fake_now() - start, c.at_ms);
        EXPECT_EQ(fake_wait_marks().size(), c.sleeps);
    }
}
