#include "config/config.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// ---- Decoding ---------------------------------------------------------------

struct Decoded {
    int key;        // key bytes, first byte low; 0 for an event that is no key
    KeyEvent event;
    bool operator==(const Decoded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Decoded& d)
{
    return out << "{" << d.key << ", event " << static_cast<int>(d.event) << "}";
}

std::vector<Decoded> decode_events(std::string_view bytes)
{
    EscapeDecoder decoder;
    std::vector<Decoded> decoded;
    for (char c : bytes) {
        DecodedKey key = decode_byte(decoder, static_cast<uint8_t>(c));
        if (key.event != EVENT_PENDING)
            decoded.push_back({key.bytes[0] | key.bytes[1] << 8, key.event});
    }
    return decoded;
}

struct EventCase {
    const char* name;
    std::string_view bytes;
    std::vector<Decoded> decoded;
};

const EventCase EVENT_CASES[] = {
    {"letter press, both forms", "\x1b[97u\x1b[97;1:1u", {{'a', EVENT_PRESS}, {'a', EVENT_PRESS}}},
    {"letter repeat and release", "\x1b[97;1:2u\x1b[97;1:3u", {{'a', EVENT_REPEAT}, {'a', EVENT_RELEASE}}},
    {"shift or caps lock makes a letter upper case", "\x1b[97;2u\x1b[97;65u\x1b[97;66u\x1b[49;65u",
     {{'A', EVENT_PRESS}, {'A', EVENT_PRESS}, {'a', EVENT_PRESS}, {'1', EVENT_PRESS}}},
    {"shift takes the shifted key when given", "\x1b[49:33;2u\x1b[49:33;2:3u",
     {{'!', EVENT_PRESS}, {'!', EVENT_RELEASE}}},
    {"ctrl gives the control byte", "\x1b[106;5u\x1b[91;5u\x1b[32;5u",
     {{10, EVENT_PRESS}, {27, EVENT_PRESS}, {0x0300, EVENT_PRESS}}},
    {"ctrl and shift", "\x1b[97;6:3u", {{1, EVENT_RELEASE}}},
    {"enter, tab, backspace, escape, space", "\x1b[13u\x1b[9u\x1b[127u\x1b[27u\x1b[32u",
     {{KEY_ENTER, EVENT_PRESS}, {KEY_TAB, EVENT_PRESS}, {KEY_BACKSPACE, EVENT_PRESS}, {KEY_ESC, EVENT_PRESS},
      {' ', EVENT_PRESS}}},
    {"ctrl backspace", "\x1b[127;5u", {{KEY_BACKSPACE, EVENT_PRESS}}},
    {"latin-1 letter", "\x1b[233u", {{233, EVENT_PRESS}}},
    {"character beyond latin-1", "\x1b[8364u", {{0xFF00, EVENT_PRESS}}},
    {"arrows: press without and with the event", "\x1b[D\x1b[1;1:1D", {{1, EVENT_PRESS}, {1, EVENT_PRESS}}},
    {"arrows: repeat and release", "\x1b[1;1:2A\x1b[1;1:3B\x1b[1;5:3C",
     {{3, EVENT_REPEAT}, {4, EVENT_RELEASE}, {2, EVENT_RELEASE}}},
    {"home and end", "\x1b[1;1:3H\x1b[1;2F", {{0x4700, EVENT_RELEASE}, {0x4F00, EVENT_PRESS}}},
    {"F1 and F3 forms", "\x1b[1;1:3P\x1b[13;1:2~\x1b[13~",
     {{0x3B00, EVENT_RELEASE}, {0x3D00, EVENT_REPEAT}, {0x3D00, EVENT_PRESS}}},
    {"delete, page down, F12", "\x1b[3;1:3~\x1b[6;5~\x1b[24;1:2~",
     {{127, EVENT_RELEASE}, {0x5100, EVENT_PRESS}, {0x8600, EVENT_REPEAT}}},
    {"keypad digits and signs", "\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57413;1:3u",
     {{'0', EVENT_PRESS}, {'9', EVENT_PRESS}, {'.', EVENT_PRESS}, {'+', EVENT_RELEASE}}},
    {"keypad enter and arrows", "\x1b[57414u\x1b[57417u\x1b[57420;1:2u",
     {{KEY_ENTER, EVENT_PRESS}, {KEY_LEFT, EVENT_PRESS}, {KEY_DOWN, EVENT_REPEAT}}},
    {"keypad home and delete", "\x1b[57423u\x1b[57426u", {{0x4700, EVENT_PRESS}, {127, EVENT_PRESS}}},
    {"shift, ctrl and num lock alone are no keys", "\x1b[57441;2u\x1b[57442;5:3u\x1b[57360u",
     {{0, EVENT_NO_KEY}, {0, EVENT_NO_KEY}, {0, EVENT_NO_KEY}}},
    {"focus", "\x1b[I\x1b[O", {{0, EVENT_FOCUS_GAINED}, {0, EVENT_FOCUS_LOST}}},
    {"answers", "\x1b[?15u\x1b[?62;22c\x1b[?1;2c\x1b]11;rgb:ffff/ffff/ffff\x1b\\",
     {{0, EVENT_FLAGS_ANSWER}, {0, EVENT_DEVICE_ANSWER}, {0, EVENT_DEVICE_ANSWER}, {0, EVENT_COLOUR_ANSWER}}},
    {"plain bytes are typed", "a\r", {{'a', EVENT_TYPED}, {KEY_ENTER, EVENT_TYPED}}},
};

// ---- Reading ----------------------------------------------------------------

constexpr int GAME_READ = READ_GAME | READ_GENERAL;
constexpr int TWO_PLAYER_READ = READ_GAME;

constexpr char LEFT_PRESS[] = "\x1b[D";
constexpr char LEFT_REPEAT[] = "\x1b[1;1:2D";
constexpr char LEFT_RELEASE[] = "\x1b[1;1:3D";
constexpr char FOCUS_LOST[] = "\x1b[O";

using TimedKeys = std::vector<std::pair<uint32_t, KeyCode>>;   // ms after the start, key

class KeyEvents : public BlokfallTest {
protected:
    uint32_t start = 0;

    void SetUp() override
    {
        BlokfallTest::SetUp();
        start_anew();
    }
    // Every subsystem as at start, on a terminal that reports key events and
    // has shown it with a repeat or a release.
    void start_anew()
    {
        reset_all_subsystems();
        local_source().key_events = true;
        local_source().event_types_seen = true;
        start = fake_now();
    }
    void push_at(uint32_t after_ms, std::string_view bytes) { fake_push_keys_at(start + after_ms, bytes); }

    // Every key the reads give, with its time, until `until_ms` after the start.
    TimedKeys read_until(uint32_t until_ms, int mode)
    {
        TimedKeys keys;
        while (fake_now() - start < until_ms) {
            if (KeyCode key = wait_key(static_cast<int>(until_ms - (fake_now() - start)), mode))
                keys.push_back({fake_now() - start, key});
        }
        return keys;
    }
};

// Player 2's left and right keys for the two-player reads.
void bind_player_two_keys()
{
    const uint8_t j[2] = {'j', 0};
    const uint8_t l[2] = {'l', 0};
    bind_key(j, BIND_PLAYER2 | BIND_LEFT);
    bind_key(l, BIND_PLAYER2 | BIND_RIGHT);
}

}  // namespace

TEST(KeyEventDecoder, DecodesPressRepeatAndReleaseIntoConsoleKeys)
{
    for (const EventCase& c : EVENT_CASES)
        EXPECT_EQ(decode_events(c.bytes), c.decoded) << c.name;
}

TEST(KeyEventDecoder, ReleaseNamesTheKeyItsPressNamed)
{
    auto key_id = [](std::string_view bytes) {
        EscapeDecoder decoder;
        DecodedKey key{};
        for (char c : bytes)
            key = decode_byte(decoder, static_cast<uint8_t>(c));
        return key.key_id;
    };
    // Shift let go before the letter, an arrow pressed without its 1.
    EXPECT_EQ(key_id("\x1b[97;2u"), key_id("\x1b[97;1:3u"));
    EXPECT_EQ(key_id("\x1b[D"), key_id("\x1b[1;1:3D"));
    EXPECT_EQ(key_id("\x1b[57417u"), key_id("\x1b[57417;1:3u"));
    EXPECT_NE(key_id("\x1b[D"), key_id("\x1b[C"));
    EXPECT_NE(key_id("\x1b[97u"), key_id("\x1b[98u"));
    EXPECT_NE(key_id("\x1b[5~"), key_id("\x1b[6~"));
    EXPECT_NE(key_id("\x1b[D"), 0u);
}

TEST_F(KeyEvents, HeldKeyRepeatsAfterTheDelayThenAtItsRateUntilReleased)
{
    push_at(0, LEFT_PRESS);
    push_at(400, LEFT_RELEASE);
    EXPECT_EQ(read_until(1000, GAME_READ),
              (TimedKeys{{0, 1}, {250, 1}, {283, 1}, {316, 1}, {349, 1}, {382, 1}}));
}

TEST_F(KeyEvents, ReleaseEndsTheRepeatAtOnce)
{
    for (uint32_t release : {1u, 249u, 250u, 282u}) {
        start_anew();
        push_at(0, LEFT_PRESS);
        push_at(release, LEFT_RELEASE);
        TimedKeys keys = read_until(1000, GAME_READ);
        ASSERT_FALSE(keys.empty());
        EXPECT_LE(keys.back().first, release) << release;
        EXPECT_EQ(keys.size(), release <= 250 ? 1u : 2u) << release;   // a release and a repeat due together: no repeat
    }
}

TEST_F(KeyEvents, RepeatTimesComeFromTheSettings)
{
    set_option(TERM_SECTION, REPEAT_DELAY.key, 100, OPT_INT);
    set_option(TERM_SECTION, REPEAT_EVERY.key, 50, OPT_INT);
    apply_key_repeat_settings();
    push_at(0, "\x1b[A");
    push_at(260, "\x1b[1;1:3A");
    EXPECT_EQ(read_until(500, GAME_READ), (TimedKeys{{0, 3}, {100, 3}, {150, 3}, {200, 3}, {250, 3}}));
}

TEST_F(KeyEvents, OutOfRangeSettingsGiveTheDefaults)
{
    struct Case {
        int delay;
        int every;
        int16_t delay_ms;
        int16_t every_ms;
    };
    const Case cases[] = {
        {50, 10, 50, 10}, {1000, 250, 1000, 250}, {49, 9, 250, 33}, {1001, 251, 250, 33}, {0, 0, 250, 33},
    };
    for (const Case& c : cases) {
        set_option(TERM_SECTION, REPEAT_DELAY.key, c.delay, OPT_INT);
        set_option(TERM_SECTION, REPEAT_EVERY.key, c.every, OPT_INT);
        apply_key_repeat_settings();
        EXPECT_EQ(keyboard.repeat_delay_ms, c.delay_ms) << c.delay;
        EXPECT_EQ(keyboard.repeat_every_ms, c.every_ms) << c.every;
    }
}

TEST_F(KeyEvents, RepeatSettingsComeFromTheFileAndGoBackIntoIt)
{
    LineSource source = text_source("[term]\r\nrepeatdelay=180\r\nrepeatevery=20\r\n");
    read_config_lines(source);
    apply_term_settings();
    EXPECT_EQ(keyboard.repeat_delay_ms, 180);
    EXPECT_EQ(keyboard.repeat_every_ms, 20);
    std::string text = config_file_text();
    EXPECT_NE(text.find("repeatdelay=180"), std::string::npos) << text;
    EXPECT_NE(text.find("repeatevery=20"), std::string::npos) << text;
}

// The terminal sends nothing for a key held while another is pressed: only
// its release comes, later. Each held key goes on repeating on its own.
TEST_F(KeyEvents, TwoPlayersHoldKeysAtOnceAndEachRepeats)
{
    bind_player_two_keys();
    push_at(0, LEFT_PRESS);            // player 1 holds left
    push_at(100, "\x1b[106u");         // player 2 holds j (left)
    push_at(500, "\x1b[106;1:3u");
    push_at(530, "\x1b[108u");         // and taps l (right)
    push_at(540, "\x1b[108;1:3u");
    push_at(600, LEFT_RELEASE);
    EXPECT_EQ(read_until(1000, TWO_PLAYER_READ),
              (TimedKeys{{0, 1}, {100, 0x401}, {250, 1}, {283, 1}, {316, 1}, {349, 1}, {350, 0x401},
                         {382, 1}, {383, 0x401}, {415, 1}, {416, 0x401}, {448, 1}, {449, 0x401}, {481, 1},
                         {482, 0x401}, {514, 1}, {530, 0x402}, {547, 1}, {580, 1}}));
}

TEST_F(KeyEvents, TerminalRepeatsAreIgnoredInGamesAndAreKeysInMenus)
{
    for (int mode : {GAME_READ, int{READ_GENERAL}}) {
        start_anew();
        push_at(0, LEFT_PRESS);
        push_at(30, LEFT_REPEAT);
        push_at(60, LEFT_REPEAT);
        push_at(100, LEFT_RELEASE);
        TimedKeys expected = mode == GAME_READ ? TimedKeys{{0, 1}} : TimedKeys{{0, 1}, {30, 1}, {60, 1}};
        EXPECT_EQ(read_until(1000, mode), expected) << mode;
    }
}

TEST_F(KeyEvents, KeyHeldSinceBeforeTheGameReadRepeatsFromItsTerminalRepeat)
{
    push_at(0, LEFT_PRESS);
    EXPECT_EQ(read_until(10, READ_GENERAL), (TimedKeys{{0, 1}}));
    push_at(40, LEFT_REPEAT);
    push_at(400, LEFT_RELEASE);
    EXPECT_EQ(read_until(1000, GAME_READ), (TimedKeys{{40, 1}, {290, 1}, {323, 1}, {356, 1}, {389, 1}}));
}

TEST_F(KeyEvents, LostFocusDropsHeldKeys)
{
    bind_player_two_keys();
    push_at(0, LEFT_PRESS);
    push_at(10, "\x1b[106u");
    push_at(100, FOCUS_LOST);
    EXPECT_EQ(read_until(2000, TWO_PLAYER_READ), (TimedKeys{{0, 1}, {10, 0x401}}));
}

TEST_F(KeyEvents, HeldKeyWithoutEventsStopsAfterTheSilenceBound)
{
    push_at(0, LEFT_PRESS);
    TimedKeys keys = read_until(8000, GAME_READ);
    ASSERT_FALSE(keys.empty());
    // 250 + 33 * 143 = 4969 is the last repeat before 5000 ms of silence.
    EXPECT_EQ(keys.back().first, 4969u);
    EXPECT_EQ(keys.size(), 145u);
}

TEST_F(KeyEvents, TerminalRepeatsKeepAHeldKeyAlive)
{
    push_at(0, LEFT_PRESS);
    for (uint32_t at = 500; at <= 6000; at += 500)
        push_at(at, LEFT_REPEAT);
    push_at(6001, LEFT_RELEASE);
    TimedKeys keys = read_until(8000, GAME_READ);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back().first, 250u + 33 * 174);   // the last repeat before the release
}

TEST_F(KeyEvents, ReadOutsideAGameForgetsHeldKeys)
{
    push_at(0, LEFT_PRESS);
    EXPECT_EQ(read_until(300, GAME_READ), (TimedKeys{{0, 1}, {250, 1}, {283, 1}}));
    EXPECT_EQ(wait_key(10, READ_GENERAL), 0);   // a pause, or the screen after a game
    start = fake_now();
    EXPECT_EQ(read_until(1000, GAME_READ), TimedKeys{});
}

TEST_F(KeyEvents, FlushDropsKeysButKeepsReleases)
{
    push_at(0, LEFT_PRESS);
    EXPECT_EQ(read_key(GAME_READ), KEY_LEFT);
    push_at(100, std::string(LEFT_RELEASE) + "p");
    fake_advance(100);
    flush_keys();
    EXPECT_EQ(fake_pending_keys(), 0u);
    EXPECT_EQ(read_until(1000, GAME_READ), TimedKeys{});
}

TEST_F(KeyEvents, EscapeIsReadAtOnce)
{
    push_at(0, "\x1b[27u");
    EXPECT_EQ(read_key(GAME_READ), KEY_ESC);
    EXPECT_EQ(fake_now(), start);
}

TEST_F(KeyEvents, SuspendKeyForgetsHeldKeys)
{
    push_at(0, LEFT_PRESS);
    push_at(100, "\x1b[122;5u");
    EXPECT_EQ(read_until(1000, GAME_READ), (TimedKeys{{0, 1}}));
    EXPECT_EQ(fake_signal_bytes(), "\x1a");
}

TEST_F(KeyEvents, InterruptAndSuspendKeysRaiseTheirSignals)
{
    push_at(0, "\x1b[99;5u\x1b[99;5:3u\x1b[122;5u\x1b[97;5u\x1b[A");
    EXPECT_EQ(read_key(READ_GENERAL), KEY_LEFT);   // Ctrl+A is byte 1, as it always was
    EXPECT_EQ(read_key(READ_GENERAL), KEY_UP);     // byte 3 too, but no Ctrl+C
    EXPECT_EQ(fake_signal_bytes(), "\x03\x1a");
}

// A terminal that answers the question about key events but sends no event
// types (no repeat, no release) gets no held keys: its own repeats, which
// come as presses, move the piece. The first release it sends shows them.
TEST_F(KeyEvents, PressesAreHeldOnlyOnceTheTerminalHasShownEventTypes)
{
    local_source().event_types_seen = false;
    push_at(0, LEFT_PRESS);
    push_at(500, LEFT_PRESS);    // the terminal's repeat
    push_at(1000, std::string(LEFT_PRESS) + LEFT_RELEASE);
    EXPECT_EQ(read_until(1500, GAME_READ), (TimedKeys{{0, 1}, {500, 1}, {1000, 1}}));
    start = fake_now();
    push_at(0, LEFT_PRESS);
    push_at(300, LEFT_RELEASE);
    EXPECT_EQ(read_until(500, GAME_READ), (TimedKeys{{0, 1}, {250, 1}, {283, 1}}));
}

// Left held, its release lost; Right pressed at 1000 and released at 1050,
// and again at 3000: each Right moves once, and Left never comes back.
TEST_F(KeyEvents, APressTheOtherWayLetsGoOfTheHeldDirectionOfThatPlayer)
{
    struct Case {
        const char* name;
        int mode;
        std::string_view left_press;
        std::string_view right_press;
        std::string_view right_release;
        KeyCode left;
        KeyCode right;
    };
    const Case cases[] = {
        {"one player", GAME_READ, LEFT_PRESS, "\x1b[C", "\x1b[1;1:3C", KEY_LEFT, KEY_RIGHT},
        {"player 2", TWO_PLAYER_READ, "\x1b[106u", "\x1b[108u", "\x1b[108;1:3u", 0x401, 0x402},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_anew();
        bind_player_two_keys();
        push_at(0, c.left_press);
        for (uint32_t at : {1000u, 3000u}) {
            push_at(at, c.right_press);
            push_at(at + 50, c.right_release);
        }
        TimedKeys keys = read_until(4000, c.mode);
        auto first_right = std::find(keys.begin(), keys.end(), std::pair<uint32_t, KeyCode>{1000, c.right});
        ASSERT_NE(first_right, keys.end());
        EXPECT_EQ(TimedKeys(first_right, keys.end()), (TimedKeys{{1000, c.right}, {3000, c.right}}));
        EXPECT_EQ(keys.front(), (std::pair<uint32_t, KeyCode>{0, c.left}));
        EXPECT_EQ(std::count(keys.begin(), first_right, std::pair<uint32_t, KeyCode>{0, c.right}), 0);
    }
}

// ---- Detection --------------------------------------------------------------

using KeyEventDetection = BlokfallTest;

TEST_F(KeyEventDetection, FlagsAnswerBeforeTheDeviceAnswerSwitchesKeyEventsOn)
{
    uint32_t start = fake_now();
    fake_push_keys_at(start + 3, "\x1b[?0u\x1b[?62;22c");
    term_start();
    fake_take_output();   // the terminal's own start bytes
    start_key_events();
    EXPECT_TRUE(local_source().key_events);
    EXPECT_EQ(fake_now() - start, 3u);
    EXPECT_EQ(fake_take_output(), std::string(KEY_EVENTS_QUERY) + std::string(KEY_EVENTS_ON));
    term_stop();
    EXPECT_NE(fake_output().find(KEY_EVENTS_OFF), std::string::npos);
}

TEST_F(KeyEventDetection, OtherTerminalsChangeNothing)
{
    struct Case {
        const char* name;
        std::string_view answer;
        uint32_t answer_at;
        uint32_t waited_ms;
    };
    const Case cases[] = {
        {"device attributes only", "\x1b[?62;22c", 7, 7},
        {"flags answer after the device attributes", "\x1b[?1;2c\x1b[?0u", 7, 7},
        {"no answer", "", 0, KEY_EVENTS_ANSWER_LIMIT_MS},
        {"answer too late", "\x1b[?0u\x1b[?62c", KEY_EVENTS_ANSWER_LIMIT_MS + 1, KEY_EVENTS_ANSWER_LIMIT_MS},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        uint32_t start = fake_now();
        fake_push_keys_at(start + c.answer_at, c.answer);
        term_start();
        fake_take_output();
        start_key_events();
        EXPECT_FALSE(local_source().key_events) << c.name;
        EXPECT_EQ(fake_now() - start, c.waited_ms) << c.name;
        EXPECT_EQ(fake_take_output(), KEY_EVENTS_QUERY) << c.name;
        term_stop();
        EXPECT_EQ(fake_output().find("\x1b[<u"), std::string::npos) << c.name;
    }
}

// Asked at the first wait for a key, not before: the first screen goes out
// before the wait for the answer, and a run that ends before any wait never
// asks, so it leaves no answer behind for the shell to read.
TEST_F(KeyEventDetection, AskedAtTheFirstWaitOnceTheFirstScreenIsOut)
{
    term_start();
    fake_take_output();
    start_key_events_at_first_wait();
    put_string("first screen");
    flush_output();   // held by the terminal until the program blocks
    EXPECT_EQ(fake_output(), "") << "nothing asked before a key is waited for";
    uint32_t start = fake_now();
    fake_push_keys_at(start + 3, "\x1b[?0u\x1b[?62;22c");
    fake_push_keys_at(start + 10, "x");
    EXPECT_EQ(wait_key(1000, READ_GENERAL), 'x');
    EXPECT_TRUE(local_source().key_events);
    const std::string& out = fake_output();
    ASSERT_FALSE(fake_wait_marks().empty());
    EXPECT_EQ(fake_wait_marks().front().at_ms, start);
    EXPECT_EQ(out.substr(0, fake_wait_marks().front().output_size),
              std::string(KEY_EVENTS_QUERY) + "first screen")
        << "the screen was out when the wait for the answer began";
    fake_take_output();
    EXPECT_EQ(wait_key(10, READ_GENERAL), 0);
    EXPECT_EQ(fake_output().find(KEY_EVENTS_QUERY), std::string::npos) << "asked once";
    term_stop();
}

// The answers' limit is a deadline of the first wait for a key: a terminal
// that never answers costs exactly that limit, in sleeps that a byte ends,
// and the caller's own limit counts from there.
TEST_F(KeyEventDetection, NoAnswerCostsTheAnswerLimitOfTheFirstWait)
{
    struct Case {
        const char* name;
        std::string_view typed;   // at 50 ms
        int limit_ms;
        KeyCode key;
        uint32_t at_ms;
        size_t sleeps;
    };
    const Case cases[] = {
        {"a key typed meanwhile is read after the limit", "x", 1000, 'x', KEY_EVENTS_ANSWER_LIMIT_MS, 2},
        {"the caller's limit counts after it", "", 1000, 0, KEY_EVENTS_ANSWER_LIMIT_MS + 1000, 2},
        {"a wait without time waits for it", "", 0, 0, KEY_EVENTS_ANSWER_LIMIT_MS, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        uint32_t start = fake_now();
        fake_push_keys_at(start + 50, c.typed);
        start_key_events_at_first_wait();
        EXPECT_EQ(wait_key(c.limit_ms, READ_GENERAL), c.key);
        EXPECT_EQ(fake_now() - start, c.at_ms);
        EXPECT_EQ(fake_wait_marks().size(), c.sleeps);
        EXPECT_FALSE(local_source().key_events);
        EXPECT_EQ(fake_output(), KEY_EVENTS_QUERY);
    }
}

// A new size while the answers are awaited is kept: the wait sleeps on
// until they come, key events go on, and the new size is read after them.
TEST_F(KeyEventDetection, NewSizeWhileAskingCostsNoKeyEvents)
{
    uint32_t start = fake_now();
    fake_resize_at(start + 10, 90, 30);
    fake_push_keys_at(start + 30, "\x1b[?0u\x1b[?62;22c");
    start_key_events_at_first_wait();
    EXPECT_EQ(wait_key(1000, READ_GENERAL), KEY_SCREEN_CHANGED);
    EXPECT_TRUE(local_source().key_events);
    EXPECT_EQ(fake_now() - start, 30u);
    EXPECT_LE(fake_wait_marks().size(), 3u);
}

TEST_F(KeyEventDetection, KeysTypedWhileAskingAreKept)
{
    fake_push_keys("x\x1b[?0u\x1b[A\x1b[?62c");
    fake_push_keys("q");
    start_key_events();
    EXPECT_TRUE(local_source().key_events);
    EXPECT_EQ(read_key(READ_GENERAL), 'x');
    EXPECT_EQ(read_key(READ_GENERAL), KEY_UP);
    EXPECT_EQ(read_key(READ_GENERAL), 'q');
    EXPECT_EQ(read_key(READ_GENERAL), 0);
}

// ---- Screen events while a key or an answer is awaited -----------------------

// A new size that comes inside an escape sequence waits for the key's end,
// and the wait sleeps on meanwhile: few wake-ups, and none in vain.
TEST_F(KeyEvents, NewSizeInsideASequenceIsReadAfterTheKey)
{
    struct Case {
        const char* name;
        std::string_view rest;   // the sequence's end, at 10 ms; none: it times out
        KeyCode key;
        uint32_t key_at;
    };
    const Case cases[] = {
        {"the sequence ends", "A", KEY_UP, 10},
        {"the sequence times out", "", KEY_EXTENDED, ESCAPE_TIMEOUT_MS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_anew();
        push_at(0, "\x1b[");
        push_at(10, c.rest);
        fake_resize_at(start + 5, 90, 30);
        EXPECT_EQ(read_until(100, READ_GENERAL),
                  (TimedKeys{{c.key_at, c.key}, {c.key_at, KEY_SCREEN_CHANGED}}));
        EXPECT_LE(fake_wait_marks().size(), 5u);
    }
}

// ---- The background colour --------------------------------------------------

namespace {

// What the program is told of the background; true: the look changes.
std::vector<bool> heard_backgrounds;
bool hear_background(bool light)
{
    heard_backgrounds.push_back(light);
    return light;
}

}  // namespace

class BackgroundQuestion : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        heard_backgrounds.clear();
    }
};

// The question goes out with the key events question and shares its wait:
// the answers end it together, however many come.
TEST_F(BackgroundQuestion, AskedInTheSameWriteAndHeardWithinTheSameWait)
{
    struct Case {
        const char* name;
        std::string_view answer;   // at 3 ms
        uint32_t waited_ms;
        std::vector<bool> heard;
        std::vector<KeyCode> keys;   // read afterwards
    };
    const Case cases[] = {
        {"light, the screen drawn again before the keys typed", "x\x1b]11;rgb:ffff/ffff/ffff\x1b\\\x1b[?62c",
         3, {true}, {KEY_REDRAW, 'x'}},
        {"dark, nothing to draw again", "\x1b]11;rgb:0000/0000/0000\a\x1b[?62c", 3, {false}, {}},
        {"an answer that is no colour", "\x1b]11;?\a\x1b[?62c", 3, {}, {}},
        {"no answer about the colour", "\x1b[?62c", 3, {}, {}},
        {"no answer at all", "", KEY_EVENTS_ANSWER_LIMIT_MS, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        heard_backgrounds.clear();
        uint32_t start = fake_now();
        fake_push_keys_at(start + 3, c.answer);
        ask_background_at_first_wait(hear_background);
        start_key_events();
        EXPECT_EQ(fake_now() - start, c.waited_ms);
        EXPECT_EQ(fake_take_output(), std::string(BACKGROUND_QUERY) + std::string(KEY_EVENTS_QUERY));
        EXPECT_EQ(heard_backgrounds, c.heard);
        std::vector<KeyCode> keys;
        for (KeyCode key; (key = read_key(READ_GENERAL)) != 0;)
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(BackgroundQuestion, NotAskedUnlessWanted)
{
    fake_push_keys("\x1b]11;rgb:ffff/ffff/ffff\a\x1b[?62c");
    start_key_events();
    EXPECT_EQ(fake_take_output(), KEY_EVENTS_QUERY);
    EXPECT_EQ(read_key(READ_GENERAL), 0);
    EXPECT_TRUE(heard_backgrounds.empty());
}
