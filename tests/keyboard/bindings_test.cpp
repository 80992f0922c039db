/*
 * Tests the keyboard bindings kept in the shared keyboard state. A binding code joins a set
 * (general, player 1, player 2) with an action, and BIND_EXTRA marks the extra part that follows
 * its base action. The tests cover how codes map to slots, which earlier bindings lose a key when
 * it is bound again, and how find_binding and find_in_part search for a key. They also cover how
 * key_name names bound keys or falls back to defaults, and how capture_key reads fake input to
 * bind a key or hand it back. Cases that need a clean table call reset_all_subsystems first.
 */
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"

#include <utility>
#include <vector>

using Bindings = BlokfallTest;
using KeyNames = BlokfallTest;
using KeyCapture = BlokfallTest;

namespace {

constexpr uint16_t F1_KEY = 0x3B00;  // bytes 0, 0x3B
constexpr BindingCode P1 = BIND_PLAYER1;
constexpr BindingCode P2 = BIND_PLAYER2;

// Joins a set with an action and casts the combined value back to BindingCode for the calls below.
BindingCode code(BindingCode set, BindingCode action)
{
    return static_cast<BindingCode>(set | action);
}

// Splits the 16-bit key into the two bytes bind_key takes, low byte first. F1_KEY 0x3B00 becomes
// {0, 0x3B}, as F1IsStoredAsItsTwoKeyBytes confirms, and 'j' becomes {'j', 0}.
void bind(BindingCode code, uint16_t key)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8)};
    bind_key(bytes, code);
}

using BindingList = std::vector<std::pair<BindingCode, uint16_t>>;

void bind_all(const BindingList& bindings)
{
    for (const auto& [code, key] : bindings)
        bind(code, key);
}

}  // namespace

// Each action has its own slot in its set's row, except START, which shares B's slot 5. Comparing
// addresses checks that binding_slot returns the slot in keyboard.bindings itself.
TEST_F(Bindings, EachActionHasItsOwnSlotAndStartSharesB)
{
    struct SlotCase {
        BindingCode code;
        int set;
        int slot;
    };
    const SlotCase cases[] = {
        {BIND_LEFT, 0, 0},       {BIND_RIGHT, 0, 1},      {BIND_UP, 0, 2},
        {BIND_DOWN, 0, 3},       {BIND_A, 0, 4},          {BIND_B, 0, 5},
        {BIND_START, 0, 5},      {BIND_ROT, 0, 6},        {BIND_SDROP, 0, 7},
        {BIND_ROT_A, 0, 8},      {BIND_ROT_B, 0, 9},      {BIND_HDROP, 0, 10},
        {code(P1, BIND_LEFT), 1, 0}, {code(P1, BIND_HDROP), 1, 10},
        {code(P2, BIND_START), 2, 5}, {code(P2, BIND_ROT_B), 2, 9},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(&binding_slot(c.code), &keyboard.bindings[c.set][c.slot]) << std::hex << c.code;
}

// Since START shares B's slot, binding START in any set stores the key for B, and key_name of B
// reports it.
TEST_F(Bindings, StartBindsTheKeyOfB)
{
    bind(BIND_START, 'z');
    bind(code(P1, BIND_START), 'y');
    EXPECT_EQ(bound_value(BIND_B), 'z');
    EXPECT_EQ(bound_value(code(P1, BIND_B)), 'y');
    EXPECT_STREQ(key_name(BIND_B), "z");
}

// A key bound to a second action: does the first action keep it?
TEST_F(Bindings, KeyStaysUniqueWhereItMust)
{
    struct UniqueCase {
        const char* name;
        BindingCode first;
        BindingCode second;
        bool first_keeps;
    };
    // Across the two player sets, a key always moves to the newer action. A general action and a
    // player action may hold the same key. Within one set it depends on the pair: rot and hdrop
    // may not share, but up and rot may, as may player 2's sdrop and a. Binding one action twice
    // keeps it.
    const UniqueCase cases[] = {
        {"p1 left, then p2 rot", code(P1, BIND_LEFT), code(P2, BIND_ROT), false},
        {"p1 rot, then p2 left", code(P1, BIND_ROT), code(P2, BIND_LEFT), false},
        {"p2 hdrop, then p1 hdrop", code(P2, BIND_HDROP), code(P1, BIND_HDROP), false},
        {"p1 left, then p1 right", code(P1, BIND_LEFT), code(P1, BIND_RIGHT), false},
        {"general rot, then general hdrop", BIND_ROT, BIND_HDROP, false},
        {"general up, then general rot", BIND_UP, BIND_ROT, true},
        {"p2 sdrop, then p2 a", code(P2, BIND_SDROP), code(P2, BIND_A), true},
        {"general left, then p1 left", BIND_LEFT, code(P1, BIND_LEFT), true},
        {"p2 left, then general rot", code(P2, BIND_LEFT), BIND_ROT, true},
        {"same action again", code(P1, BIND_DOWN), code(P1, BIND_DOWN), true},
    };
    // Each case starts from an empty table, so no binding from the previous case interferes.
    for (const UniqueCase& c : cases) {
        reset_all_subsystems();
        bind(c.first, 'j');
        bind(c.second, 'j');
        EXPECT_EQ(bound_value(c.second), 'j') << c.name;
        EXPECT_EQ(bound_value(c.first), c.first_keeps ? 'j' : 0) << c.name;
    }
}

// Rebinding a base action moves its extra action along only when the extra held the same key as
// the base. An extra with its own key, or with none, keeps what it had.
TEST_F(Bindings, ExtraActionFollowsOnlyTheKeyItShared)
{
    struct FollowCase {
        BindingCode base;
        uint16_t base_before;
        uint16_t extra_before;
        uint16_t extra_after;
    };
    const FollowCase cases[] = {
        {BIND_UP, 'u', 'u', 'k'},
        {BIND_UP, 'u', 'r', 'r'},
        {BIND_UP, 0, 0, 0},  // nothing shared while both are unbound
        {code(P1, BIND_DOWN), F1_KEY, F1_KEY, 'k'},
        {code(P2, BIND_A), 'u', 'u', 'k'},
        {code(P2, BIND_B), 'u', 0, 0},
    };
    for (const FollowCase& c : cases) {
        reset_all_subsystems();
        // The extra action of a base is the base code with BIND_EXTRA set.
        BindingCode extra = static_cast<BindingCode>(c.base | BIND_EXTRA);
        if (c.base_before != 0)
            bind(c.base, c.base_before);
        if (c.extra_before != 0)
            bind(extra, c.extra_before);
        bind(c.base, 'k');
        EXPECT_EQ(bound_value(c.base), 'k') << std::hex << c.base;
        EXPECT_EQ(bound_value(extra), c.extra_after) << std::hex << c.base << " " << c.extra_before;
    }
}

// Player 1's up and rot share u, and hdrop holds k. Rebinding up to k moves rot along to k, and
// rot then takes k away from hdrop.
TEST_F(Bindings, FollowingExtraTakesTheKeyFromAnotherExtra)
{
    bind(code(P1, BIND_UP), 'u');
    bind(code(P1, BIND_ROT), 'u');
    bind(code(P1, BIND_HDROP), 'k');
    bind(code(P1, BIND_UP), 'k');
    EXPECT_EQ(bound_value(code(P1, BIND_ROT)), 'k');
    EXPECT_EQ(bound_value(code(P1, BIND_HDROP)), 0);
}

// unbind clears the slot, so find_binding no longer finds the key. Unbinding an already empty slot
// changes nothing.
TEST_F(Bindings, UnbindEmptiesTheSlot)
{
    bind(BIND_HDROP, 'x');
    unbind(BIND_HDROP);
    unbind(BIND_LEFT);  // already empty
    EXPECT_EQ(bound_value(BIND_HDROP), 0);
    EXPECT_EQ(find_binding('x', READ_GAME | READ_GENERAL), 0);
}

TEST_F(Bindings, FindBindingSearchesTheSetsOfTheMode)
{
    bind(BIND_LEFT, 'g');
    bind(BIND_ROT, 'r');
    bind(code(P1, BIND_RIGHT), 'o');
    bind(code(P2, BIND_HDROP), 't');
    bind(code(P2, BIND_UP), 'r');  // the general "rot" key, in player 2's set
    struct FindCase {
        uint16_t key;
        int mode;
        KeyCode found;
    };
    // The result depends on the mode bits. The general 'r' is found only when READ_GAME is
    // present. The general 'g' is not found under READ_GAME alone. Player 2's 't' is found under
    // READ_PLAYER2 only together with READ_GAME. Zero means no searched slot holds the key.
    const FindCase cases[] = {
        {'g', READ_GENERAL, 1},
        {'r', READ_GENERAL, 0},                  // extra actions only in a game read
        {'r', READ_GAME | READ_GENERAL, 3},
        {'o', READ_GENERAL, 0},
        {'o', READ_PLAYER1, 2},
        {'o', 0, 0x202},
        {'t', READ_GAME, 0x420},
        {'t', READ_PLAYER2, 0},
        {'t', READ_GAME | READ_PLAYER2, 0x20},
        {'r', READ_GAME, 0x403},
        {'g', READ_GAME, 0},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(find_binding(c.key, c.mode), c.found) << char(c.key) << " mode " << std::hex << c.mode;
}

// find_in_part searches one part of one set, the base actions or the extras, and returns the base
// action's code. Player 1's sdrop on k is found as BIND_DOWN among the extras only, and searching
// another set finds nothing.
TEST_F(Bindings, FindInPartCountsOnlyThatPart)
{
    bind(code(P1, BIND_LEFT), 'j');
    bind(code(P1, BIND_SDROP), 'k');
    EXPECT_EQ(find_in_part('j', P1), BIND_LEFT);
    EXPECT_EQ(find_in_part('j', P1 | BIND_EXTRA), 0);
    EXPECT_EQ(find_in_part('k', P1 | BIND_EXTRA), BIND_DOWN);
    EXPECT_EQ(find_in_part('k', P1), 0);
    EXPECT_EQ(find_in_part('j', 0), 0);
    EXPECT_EQ(find_in_part('j', P2), 0);
}

// With nothing bound, general and player 1 actions are named by their default keys: arrows, rot
// taking up's name, sdrop taking down's, and space for hdrop. Player 2 and actions without a
// default get an empty name.
TEST_F(KeyNames, DefaultsWithNothingBound)
{
    struct NameCase {
        BindingCode code;
        const char* name;
    };
    const NameCase cases[] = {
        {BIND_LEFT, "LFT"},
        {BIND_RIGHT, "RGT"},
        {BIND_UP, "UP"},
        {BIND_DOWN, "DWN"},
        {BIND_A, ""},
        {BIND_B, ""},
        {BIND_ROT, "UP"},
        {BIND_SDROP, "DWN"},
        {BIND_ROT_A, ""},
        {BIND_ROT_B, ""},
        {BIND_HDROP, "SPACE"},
        {code(P1, BIND_LEFT), "LFT"},
        {code(P1, BIND_ROT), "UP"},
        {code(P1, BIND_HDROP), "SPACE"},
        {code(P2, BIND_LEFT), ""},
        {code(P2, BIND_ROT), ""},
        {code(P2, BIND_HDROP), ""},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(key_name(c.code), c.name) << std::hex << c.code;
}

// A default key gives way once another action holds it: left, hdrop and rot go blank, while the
// action holding the key is named by it. Up keeps its arrow even when sdrop holds it. An unbound
// extra such as rot or rot-a shows its base's key. A player 2 binding takes player 1's defaults,
// but a player 1 binding leaves the general defaults alone.
TEST_F(KeyNames, DefaultKeyGivesWayToABindingElsewhere)
{
    struct DefaultCase {
        const char* name;
        BindingList bindings;
        BindingCode code;
        const char* key_name;
    };
    const DefaultCase cases[] = {
        {"left arrow bound to right: left", {{BIND_RIGHT, KEY_LEFT}}, BIND_LEFT, ""},
        {"left arrow bound to right: right", {{BIND_RIGHT, KEY_LEFT}}, BIND_RIGHT, "LFT"},
        {"space bound to rot: hdrop", {{BIND_ROT, ' '}}, BIND_HDROP, ""},
        {"space bound to rot: rot", {{BIND_ROT, ' '}}, BIND_ROT, "SPACE"},
        {"up arrow bound to sdrop: rot", {{BIND_SDROP, KEY_UP}}, BIND_ROT, ""},
        {"up arrow bound to sdrop: up", {{BIND_SDROP, KEY_UP}}, BIND_UP, "UP"},
        {"rot takes up's key", {{BIND_UP, 'k'}}, BIND_ROT, "k"},
        {"p2 rot takes p2 up's key", {{code(P2, BIND_UP), 'w'}}, code(P2, BIND_ROT), "w"},
        {"p1 rot-a takes p1 a's key", {{code(P1, BIND_A), 'a'}}, code(P1, BIND_ROT_A), "a"},
        {"p1 hdrop loses space to p2", {{code(P2, BIND_LEFT), ' '}}, code(P1, BIND_HDROP), ""},
        {"p1 left loses the arrow to p2", {{code(P2, BIND_LEFT), KEY_LEFT}}, code(P1, BIND_LEFT), ""},
        {"player sets leave the general defaults", {{code(P1, BIND_DOWN), KEY_UP}}, BIND_UP, "UP"},
    };
    for (const DefaultCase& c : cases) {
        reset_all_subsystems();
        bind_all(c.bindings);
        EXPECT_STREQ(key_name(c.code), c.key_name) << c.name;
    }
}

// Keys with a zero low byte print as "0+" and the high byte in hex. Space, DEL and the left arrow
// have names, as do codes 5 and 7 to 9. Codes 10, 27 and 31 print in decimal, and printable
// characters print as themselves.
TEST_F(KeyNames, NamesOfBoundKeys)
{
    struct BoundCase {
        uint16_t key;
        const char* name;
    };
    const BoundCase cases[] = {
        {F1_KEY, "0+3B"},
        {0x8600, "0+86"},  // F12
        {0x0300, "0+3"},   // Ctrl+@
        {' ', "SPACE"},
        {127, "DEL"},
        {KEY_LEFT, "LFT"},
        {5, "(A)"},
        {7, "BEL"},
        {8, "BS"},
        {9, "HT"},
        {10, "10"},
        {27, "27"},
        {31, "31"},
        {'j', "j"},
        {'~', "~"},
    };
    for (const BoundCase& c : cases) {
        // The same slot is rebound for each case, and the name follows only the current key.
        bind(code(P1, BIND_A), c.key);
        EXPECT_STREQ(key_name(code(P1, BIND_A)), c.name) << std::hex << c.key;
    }
}

// bind_key stores the bytes {0, SCAN_F1} as 0x3B00. bound_key with defaults off writes the same
// two bytes back and returns their count, 2.
TEST_F(KeyNames, F1IsStoredAsItsTwoKeyBytes)
{
    const uint8_t f1[2] = {0, SCAN_F1};
    bind_key(f1, BIND_A);
    EXPECT_EQ(bound_value(BIND_A), 0x3B00);
    uint8_t bytes[2] = {0, 0};
    EXPECT_EQ(bound_key(BIND_A, bytes, false), 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0x3B);
}

// bound_key returns how many key bytes it wrote. Unbound up gives 0 unless defaults are asked for,
// and then it gives its default arrow; once up is bound, the binding is returned.
TEST_F(KeyNames, BoundKeyWithoutDefaultsGivesOnlyBindings)
{
    uint8_t bytes[2] = {0, 0};
    EXPECT_EQ(bound_key(BIND_UP, bytes, false), 0);
    EXPECT_EQ(bound_key(BIND_UP, bytes, true), 1);
    EXPECT_EQ(bytes[0], KEY_UP);
    bind(BIND_UP, 'w');
    EXPECT_EQ(bound_key(BIND_UP, bytes, false), 1);
    EXPECT_EQ(bytes[0], 'w');
}

// key_name returns a pointer into keyboard.key_name_text, so each call overwrites the previous
// name: first and second are the same buffer, now holding SPACE. reset_keyboard empties it.
TEST_F(KeyNames, TextLivesInTheKeyboardState)
{
    bind(BIND_A, 'a');
    const char* first = key_name(BIND_A);
    const char* second = key_name(BIND_HDROP);
    EXPECT_EQ(first, keyboard.key_name_text.data());
    EXPECT_EQ(second, first);
    EXPECT_STREQ(second, "SPACE");
    reset_keyboard();
    EXPECT_STREQ(keyboard.key_name_text.data(), "");
}

TEST_F(KeyCapture, BindsOrReturnsTheKeyForNavigation)
{
    struct CaptureCase {
        const char* name;
        int player;
        BindingCode code;
        uint16_t bound_before;
        const char* input;
        KeyCode result;
        uint16_t bound_after;
    };
    // Enter and Tab come back as themselves and never bind. A key that binds makes capture_key
    // return KEY_DOWN. Whether an arrow binds or is handed back for navigation depends on the
    // action and what it holds, e.g. the down arrow binds to down and rot but not to a. Escape
    // clears the slot.
    const CaptureCase cases[] = {
        {"Enter never binds", 0, BIND_A, 0, "\r", KEY_ENTER, 0},
        {"Tab never binds", 1, code(P1, BIND_HDROP), 0, "\t", KEY_TAB, 0},
        {"left arrow binds to left", 0, BIND_LEFT, 0, "\x1b[D", KEY_DOWN, KEY_LEFT},
        {"left arrow moves from right", 0, BIND_RIGHT, 'r', "\x1b[D", KEY_LEFT, 'r'},
        {"right arrow binds to right", 2, code(P2, BIND_RIGHT), 0, "\x1b[C", KEY_DOWN, KEY_RIGHT},
        {"right arrow moves from rot", 0, BIND_ROT, 0, "\x1b[C", KEY_RIGHT, 0},
        {"down arrow binds to down", 0, BIND_DOWN, 0, "\x1b[B", KEY_DOWN, KEY_DOWN},
        {"down arrow moves from a", 0, BIND_A, 0, "\x1b[B", KEY_DOWN, 0},
        {"up arrow moves from down", 1, code(P1, BIND_DOWN), 0, "\x1b[A", KEY_UP, 0},
        {"down arrow binds to rot", 0, BIND_ROT, 0, "\x1b[B", KEY_DOWN, KEY_DOWN},
        {"up arrow binds to sdrop", 1, code(P1, BIND_SDROP), 0, "\x1b[A", KEY_DOWN, KEY_UP},
        {"up arrow to an empty up", 0, BIND_UP, 0, "\x1b[A", KEY_UP, KEY_UP},
        {"up arrow to player 1's empty up", 1, code(P1, BIND_UP), 0, "\x1b[A", KEY_UP, KEY_UP},
        {"up arrow to player 2's empty up", 2, code(P2, BIND_UP), 0, "\x1b[A", KEY_DOWN, KEY_UP},
        {"up arrow to up that holds it", 0, BIND_UP, KEY_UP, "\x1b[A", KEY_UP, KEY_UP},
        {"up arrow to up that holds w", 0, BIND_UP, 'w', "\x1b[A", KEY_DOWN, KEY_UP},
        {"space binds to hdrop", 0, BIND_HDROP, 0, " ", KEY_DOWN, ' '},
        {"F1 binds as two bytes", 2, code(P2, BIND_A), 0, "\x1bOP", KEY_DOWN, F1_KEY},
        {"q is an ordinary key", 0, BIND_B, 0, "q", KEY_DOWN, 'q'},
        {"Escape unbinds", 1, code(P1, BIND_ROT_A), 'x', "\x1b", KEY_DOWN, 0},
    };
    for (const CaptureCase& c : cases) {
        reset_all_subsystems();
        if (c.bound_before != 0)
            bind(c.code, c.bound_before);
        fake_push_keys(c.input);
        EXPECT_EQ(capture_key(c.player, c.code), c.result) << c.name;
        EXPECT_EQ(bound_value(c.code), c.bound_after) << c.name;
        // Every case must use up all its input; a multi-byte sequence such as F1's or an arrow's
        // is taken whole.
        EXPECT_EQ(fake_pending_keys(), 0u) << c.name;
    }
}

// Capturing a key frees it from any other action that held it, here across player sets, just as
// binding does.
TEST_F(KeyCapture, FreesTheKeyFromOtherActions)
{
    bind(code(P1, BIND_LEFT), 'j');
    fake_push_keys("j");
    EXPECT_EQ(capture_key(2, code(P2, BIND_ROT)), KEY_DOWN);
    EXPECT_EQ(bound_value(code(P2, BIND_ROT)), 'j');
    EXPECT_EQ(bound_value(code(P1, BIND_LEFT)), 0);
}

TEST_F(KeyCapture, WaitsForAKeyPressAndThenLetsReadsThrough)
{
    // Keys arrive at set times on the fake clock, k after 300 and a after 400.
    uint32_t start = fake_now();
    fake_push_keys_at(start + 300, "k");
    fake_push_keys_at(start + 400, "a");
    EXPECT_EQ(capture_key(0, BIND_UP), KEY_DOWN);
    // Taken as it comes, after one sleep: a setup screen waiting for a key
    // wakes no one before.
    EXPECT_EQ(fake_now() - start, 300u);
    EXPECT_EQ(fake_wait_marks().size(), 1u);
    EXPECT_EQ(bound_value(BIND_UP), 'k');
    // Capture mode ends after the key, so the later a reaches wait_key instead of being captured.
    EXPECT_FALSE(keyboard.capturing_general);
    EXPECT_EQ(wait_key(1000, READ_GENERAL), 'a');
}
