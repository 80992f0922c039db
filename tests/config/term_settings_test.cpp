/*
 * Tests apply_term_settings, which reads the "term" section into terminal.flags,
 * drawing.block_chars and drawing.bg_dot. It also tests set_default_blocks, which restores the
 * block pair from the flags, and take_terminal_background, which applies the background the
 * terminal reports. Options are stored in the order the file reader uses, and the locale or
 * environment is faked before settings are applied. Each case resets every subsystem, so flags and
 * blocks from one case do not carry over to the next.
 */
#include "config/config.h"
#include "drawing/drawing.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <array>
#include <vector>

namespace {

using TermSettings = BlokfallTest;
using Blocks = std::array<DrawChar, 2>;

constexpr DrawChar DARK = DRAWING_FLAG | 'a';    // ▒
constexpr DrawChar LIGHT = DRAWING_FLAG | 'h';   // ░
constexpr DrawChar LINE = DRAWING_FLAG | 'q';    // ─
// SHADES is the default pair in colour or in ASCII. MONO_SHADES is the default once the terminal
// is mono without TERM_ASCII.
constexpr Blocks SHADES = {DARK, LIGHT};
constexpr Blocks MONO_SHADES = {LIGHT, DARK};

struct TermOption {
    const char* key;
    OptionArg value;
    OptionKind kind;
};

// Options as the file reader adds them: each one at the front of "term".
void store_term(const std::vector<TermOption>& options)
{
    for (const TermOption& option : options)
        add_option(option.key, option.value, option.kind, get_section("term"));
}

TEST_F(TermSettings, OptionsBecomeFlagsBlocksAndDot)
{
    struct Case {
        const char* what;
        std::vector<TermOption> options;
        uint16_t flags;
        // A case that leaves these out expects the default shades and an unset dot.
        Blocks blocks = SHADES;
        DrawChar bg_dot = 0;   // 0: left unset
    };
    // In a block text, a third character 'b' adds TERM_BLOCK_BG and a third character 'a' flags
    // both characters as line-drawing letters. An integer block shows at most two characters of
    // its decimal form: 123 gives '1', '2' and 5 gives '5', ' '. An integer bgdot keeps its low
    // byte: 0x100 + '*' gives '*'. Block -1 becomes TERM_ZK_BG only on a light background in
    // colour.
    const Case cases[] = {
        {"no options: ASCII, colour, dark, shades", {}, TERM_ASCII},
        {"bg 1: light background", {{"bg", 1, OPT_INT}}, TERM_ASCII | TERM_LIGHT_BG},
        {"bg 2: no change", {{"bg", 2, OPT_INT}}, TERM_ASCII},
        {"drawing 0: line drawing", {{"drawing", 0, OPT_INT}}, 0},
        {"drawing 3: ASCII", {{"drawing", 3, OPT_INT}}, TERM_ASCII},
        {"color 0 in ASCII: mono, shades dark first", {{"color", 0, OPT_INT}}, TERM_ASCII | TERM_MONO},
        {"color 0 with line drawing: light shade first",
         {{"color", 0, OPT_INT}, {"drawing", 0, OPT_INT}}, TERM_MONO, MONO_SHADES},
        {"color 1: colour", {{"color", 1, OPT_INT}}, TERM_ASCII},
        {"block -1: zk keeps the blocks", {{"block", -1, OPT_INT}}, TERM_ASCII | TERM_ZK},
        {"block -2: zk-bg", {{"block", -2, OPT_INT}}, TERM_ASCII | TERM_ZK_BG},
        {"block -1 on a light background in colour becomes zk-bg",
         {{"block", -1, OPT_INT}, {"bg", 1, OPT_INT}}, TERM_ASCII | TERM_LIGHT_BG | TERM_ZK_BG},
        {"block -1 on a light background in mono stays zk",
         {{"block", -1, OPT_INT}, {"bg", 1, OPT_INT}, {"color", 0, OPT_INT}},
         TERM_ASCII | TERM_LIGHT_BG | TERM_MONO | TERM_ZK},
        {"block \"[]b\": brackets in reverse video", {{"block", "[]b", OPT_TEXT4}},
         TERM_ASCII | TERM_BLOCK_BG, {'[', ']'}},
        {"block \"qqa\": line-drawing letters", {{"block", "qqa", OPT_TEXT4}}, TERM_ASCII, {LINE, LINE}},
        {"block \"#\": one character and a space", {{"block", "#", OPT_TEXT4}}, TERM_ASCII, {'#', ' '}},
        {"block long text: its first three characters count", {{"block", "xyaz", OPT_TEXT4}},
         TERM_ASCII, {DRAWING_FLAG | 'x', DRAWING_FLAG | 'y'}},
        {"block unprintable characters become spaces", {{"block", "\x01\x7f", OPT_TEXT4}},
         TERM_ASCII, {' ', ' '}},
        {"block empty text: the defaults", {{"block", "", OPT_TEXT4}, {"color", 0, OPT_INT}, {"drawing", 0, OPT_INT}},
         TERM_MONO, MONO_SHADES},
        {"block integer 12", {{"block", 12, OPT_INT}}, TERM_ASCII, {'1', '2'}},
        {"block integer 123: two leading digits", {{"block", 123, OPT_INT}}, TERM_ASCII, {'1', '2'}},
        {"block integer 100: two leading digits", {{"block", 100, OPT_INT}}, TERM_ASCII, {'1', '0'}},
        {"block integer 5", {{"block", 5, OPT_INT}}, TERM_ASCII, {'5', ' '}},
        {"block integer -7", {{"block", -7, OPT_INT}}, TERM_ASCII, {'-', '7'}},
        {"block integer 0: the defaults", {{"block", 0, OPT_INT}, {"color", 0, OPT_INT}, {"drawing", 0, OPT_INT}},
         TERM_MONO, MONO_SHADES},
        {"bgdot \"~\": the centred dot", {{"bgdot", "~", OPT_TEXT4}}, TERM_ASCII, SHADES, DOT_CHAR},
        {"bgdot \".\"", {{"bgdot", ".", OPT_TEXT4}}, TERM_ASCII, SHADES, '.'},
        {"bgdot empty: no dots", {{"bgdot", "", OPT_TEXT4}}, TERM_ASCII, SHADES, ' '},
        {"bgdot unprintable: no dots", {{"bgdot", "\t", OPT_TEXT4}}, TERM_ASCII, SHADES, ' '},
        {"bgdot long text: its first character", {{"bgdot", "~dots", OPT_TEXT}}, TERM_ASCII, SHADES, DOT_CHAR},
        {"bgdot integer: its low byte", {{"bgdot", 0x100 + '*', OPT_INT}}, TERM_ASCII, SHADES, '*'},
        {"other keys are ignored", {{"width", 40, OPT_INT}, {"mode", 2, OPT_INT}}, TERM_ASCII},
        // Added drawing 0 then drawing 1: the list holds 1, 0, and 0 is applied last.
        {"a duplicated key: the one further down the list applies last",
         {{"drawing", 0, OPT_INT}, {"drawing", 1, OPT_INT}}, 0},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        store_term(c.options);
        SCOPED_TRACE(c.what);

        // Every case applies once, on fresh state, after its options are stored.
        apply_term_settings();
        EXPECT_EQ(terminal.flags, c.flags);
        EXPECT_EQ(drawing.block_chars, c.blocks);
        EXPECT_EQ(drawing.bg_dot, c.bg_dot);
    }
}

TEST_F(TermSettings, FlagsSetBeforeAreNeverCleared)
{
    // A height of 25 rows brings TERM_TALL into the expected flags.
    set_screen_height(25);
    terminal.flags |= TERM_MONO | TERM_LIGHT_BG;
    // color 1 and bg 0 would leave these flags unset on fresh state, but here they must not clear
    // what was already set.
    store_term({{"color", 1, OPT_INT}, {"bg", 0, OPT_INT}});
    apply_term_settings();
    EXPECT_EQ(terminal.flags, TERM_ASCII | TERM_TALL | TERM_MONO | TERM_LIGHT_BG);
}

TEST_F(TermSettings, Latin1BlockCharactersNeedTheLatin1Locale)
{
    // These bytes are above 127. Without a Latin-1 locale they are not printable, so each one
    // becomes a space.
    store_term({{"block", "\xB1\xB0", OPT_TEXT4}});
    apply_term_settings();
    EXPECT_EQ(drawing.block_chars, (Blocks{' ', ' '}));

    fake_set_env("LANG", "de_DE.ISO-8859-1");
    read_locale();
    apply_term_settings();
    // Bytes above 127 are kept as the negative DrawChars of plain bytes.
    EXPECT_EQ(drawing.block_chars, (Blocks{static_cast<int8_t>(0xB1), static_cast<int8_t>(0xB0)}));
}

// A stored block text wins over the defaults. Once it is removed, set_default_blocks picks the
// pair from the flags, and mono without ASCII gives the light shade first.
TEST_F(TermSettings, DefaultBlocksReturnOnlyWithoutABlockOption)
{
    set_option("term", "block", "[]b", OPT_TEXT4);
    apply_term_settings();
    set_default_blocks();
    EXPECT_EQ(drawing.block_chars, (Blocks{'[', ']'}));

    remove_option("term", "block");
    set_default_blocks();
    EXPECT_EQ(drawing.block_chars, SHADES);

    terminal.flags = TERM_MONO;
    set_default_blocks();
    EXPECT_EQ(drawing.block_chars, MONO_SHADES);
}

}  // namespace

// Without a stored "drawing", a UTF-8 locale gets the frame glyphs and any
// other locale the ASCII frames; a stored value wins either way.
TEST_F(TermSettings, LineDrawingDefaultFollowsTheLocaleUnlessStored)
{
    struct Case {
        const char* lang;   // null: LANG unset
        int stored;         // -1: no "drawing" option
        bool ascii;
    };
    const Case cases[] = {
        {"C.UTF-8", -1, false}, {"en_US.utf8", -1, false}, {"de_DE.UTF-8@euro", -1, false},
        {nullptr, -1, true}, {"C", -1, true}, {"de_DE.ISO-8859-1", -1, true}, {"pl_PL.ISO-8859-2", -1, true},
        {"C.UTF-8", 1, true}, {"C.UTF-8", 0, false}, {"C", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lang ? c.lang : "no LANG") << ", stored " << c.stored);
        reset_all_subsystems();
        fake_set_env("LANG", c.lang);
        read_locale();
        // -1 stores nothing, so the default depends on the locale alone.
        if (c.stored >= 0)
            set_option("term", "drawing", c.stored, OPT_INT);
        apply_term_settings();
        EXPECT_EQ(has_term_flag(TERM_ASCII), c.ascii);
        // Applying the locale default writes no option, so get_int still reads 0 when nothing is
        // stored.
        EXPECT_EQ(get_int("term", "drawing"), c.stored < 0 ? 0 : c.stored);
        EXPECT_EQ(find_option("term", "drawing") != nullptr, c.stored >= 0) << "nothing stored by default";
    }
}

// A stored "bg" wins over what the terminal tells; without one, COLORFGBG
// gives the start and the terminal's answer the last word.
TEST_F(TermSettings, TheBackgroundFromTheTerminalWhenNoneIsStored)
{
    struct Case {
        const char* name;
        const char* colorfgbg;   // null: not set
        int stored_bg;           // -1: none stored
        bool light_at_start;
        bool answer_light;
        bool changed;
        bool light_after;
    };
    // COLORFGBG decides the flag at the start, and a field that cannot be read leaves it dark.
    // take_terminal_background reports whether the flag changed: it is false when the answer
    // matches the start or when a stored "bg" keeps its value.
    const Case cases[] = {
        {"nothing told", nullptr, -1, false, false, false, false},
        {"a light answer", nullptr, -1, false, true, true, true},
        {"COLORFGBG light", "0;15", -1, true, true, false, true},
        {"COLORFGBG light, the answer dark", "0;15", -1, true, false, true, false},
        {"COLORFGBG dark, the answer light", "15;0", -1, false, true, true, true},
        {"unreadable COLORFGBG", "15", -1, false, false, false, false},
        {"stored dark", "0;15", 0, false, true, false, false},
        {"stored light", "15;0", 1, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_subsystems();
        fake_set_env("COLORFGBG", c.colorfgbg);
        if (c.stored_bg >= 0)
            store_term({{"bg", c.stored_bg, OPT_INT}});
        apply_term_settings();
        EXPECT_EQ(has_term_flag(TERM_LIGHT_BG), c.light_at_start);
        EXPECT_EQ(take_terminal_background(c.answer_light), c.changed);
        EXPECT_EQ(has_term_flag(TERM_LIGHT_BG), c.light_after);
    }
}

// A light answer turns TERM_ZK into TERM_ZK_BG, and a dark answer turns it back. Each switch
// counts as a change.
TEST_F(TermSettings, ALightAnswerTurnsZkIntoZkBgAndADarkOneBack)
{
    store_term({{"block", BLOCK_STYLE_ZK, OPT_INT}});
    apply_term_settings();
    EXPECT_TRUE(has_term_flag(TERM_ZK));
    EXPECT_TRUE(take_terminal_background(true));
    EXPECT_FALSE(has_term_flag(TERM_ZK));
    EXPECT_TRUE(has_term_flag(TERM_ZK_BG));
    EXPECT_TRUE(take_terminal_background(false));
    EXPECT_TRUE(has_term_flag(TERM_ZK));
    EXPECT_FALSE(has_term_flag(TERM_ZK_BG));
}
