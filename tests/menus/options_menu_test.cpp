#include "menus/menus.h"
#include "menus/menus_internal.h"

#include "config/config.h"
#include "drawing/drawing.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Key bytes as the terminal delivers them (no bindings: A and B are the raw
// action codes 5 and 6).
constexpr char LEFT[] = "\x01";
constexpr char RIGHT[] = "\x02";
constexpr char DOWN[] = "\x04";
constexpr char A[] = "\x05";
constexpr char B[] = "\x06";
constexpr char ENTER[] = "\r";
constexpr char ESC[] = "\033";   // only ever the last key pushed, or it starts a sequence

constexpr int MENU_X = 1;
constexpr int MENU_Y = 4;

using Blocks = std::array<DrawChar, 2>;
constexpr DrawChar DARK = DRAWING_FLAG | 'a';    // ▒
constexpr DrawChar LIGHT = DRAWING_FLAG | 'h';   // ░
constexpr DrawChar LINE = DRAWING_FLAG | 'q';    // ─

// The options menu's items, in order; Down steps over the separator.
enum Item { INPUT_SETUP, TERM_BG = 2, COLOURS, LINE_DRAWING, BLOCK_STYLE, BOARD_BG, TETROMINO_COLOURS };

// Down presses from "Input Setup" to the item.
std::string to_item(Item item)
{
    std::string keys;
    for (int i = item == INPUT_SETUP ? 0 : item - 1; i > 0; --i)
        keys += DOWN;
    return keys;
}

std::string stored_text(const char* key)
{
    const char* text = get_text("term", key);
    return text ? text : "<none>";
}

bool has_term_option(const char* key) { return find_option("term", key) != nullptr; }

// Feeds the whole output to the model piece by piece (each escape sequence
// starts a piece) and tells whether the screen passed the test after some
// piece: what a menu showed before it cleared its rows.
bool ever_showed(ScreenModel& model, std::string_view output,
                 const std::function<bool(const ScreenModel&)>& test)
{
    bool seen = false;
    for (size_t start = 0; start < output.size();) {
        size_t next = std::min(output.find('\033', start + 1), output.size());
        model.feed(output.substr(start, next - start));
        seen = seen || test(model);
        start = next;
    }
    return seen;
}

class OptionsMenuTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        start_menus();
    }

    // As the main menu loop leaves things before the first menu.
    void start_menus()
    {
        drawing.bg_dot = DOT_CHAR;
        show_title();
    }

    // A fresh start for the next case of a table.
    void restart()
    {
        reset_all_subsystems();
        screen = ScreenModel{80, 25};
        start_menus();
    }

    // Terminal options as the file or the command line gives them, applied
    // as at start-up.
    void start_with(const std::vector<std::pair<const char*, int>>& options)
    {
        for (const auto& [key, value] : options)
            set_option("term", key, value, OPT_INT);
        apply_term_settings();
    }

    // Runs the options menu on the keys, which must leave it.
    void run_options(const std::string& keys)
    {
        fake_push_keys(keys);
        options_menu();
    }

    // Everything flushed so far, as the terminal shows it.
    ScreenModel& shown()
    {
        return show_drawn(screen);
    }

    // The screen column of an area column of the menus.
    int column(int x) const { return terminal.margin + x; }

    // Draws an item's value at (x, row) as the menu does, over a row of
    // '|' so that blanks written show, and returns the width cells from there.
    std::string value_shown(int (*draw)(int), int x, int row, int width)
    {
        move_to(x, row);
        put_repeat('|', width);
        move_to(x, row);
        draw(0);
        return shown().text(column(x), row, width);
    }

    // Whether the output of the run showed the test's screen at some point.
    bool run_showed(const std::function<bool(const ScreenModel&)>& test)
    {
        flush_output();
        return ever_showed(screen, fake_take_output(), test);
    }

    ScreenModel screen{80, 25};
};

int draw_term_bg(int key) { return terminal_option(key, TERMINAL_OPTIONS[0]); }
int draw_block_style(int key) { return block_style_selector(key); }
int draw_board_bg(int key)
{
    int16_t index = BOARD_BG;
    return bgdot_selector(key, index);
}

}  // namespace

using TerminalSwitches = OptionsMenuTest;

TEST_F(TerminalSwitches, KeysChangeTheFlagAndTheStoredValueAtOnce)
{
    struct Case {
        Item item;
        std::string keys;
        uint16_t flag;
        bool set;
        const char* key;
        int stored;
    };
    const Case cases[] = {
        {TERM_BG, RIGHT, TERM_LIGHT_BG, true, "bg", 1},
        {TERM_BG, std::string(RIGHT) + LEFT, TERM_LIGHT_BG, false, "bg", 0},
        {TERM_BG, A, TERM_LIGHT_BG, true, "bg", 1},
        {COLOURS, A, TERM_MONO, true, "color", 0},
        {COLOURS, std::string(A) + A, TERM_MONO, false, "color", 1},
        {COLOURS, LEFT, TERM_MONO, false, "color", 1},
        {LINE_DRAWING, LEFT, TERM_ASCII, false, "drawing", 0},
        {LINE_DRAWING, std::string(LEFT) + A, TERM_ASCII, true, "drawing", 1},
        {LINE_DRAWING, RIGHT, TERM_ASCII, true, "drawing", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " after " << testing::PrintToString(c.keys));
        restart();
        run_options(to_item(c.item) + c.keys + B);
        EXPECT_EQ(has_term_flag(c.flag), c.set);
        EXPECT_EQ(get_int("term", c.key), c.stored);
        EXPECT_EQ(find_option("term", c.key)->kind, OPT_INT);
    }
}

TEST_F(TerminalSwitches, OtherKeysChangeNothingAndStoreNothing)
{
    // Up, a letter that no caption starts with, and Tab are the engine's.
    run_options(to_item(TERM_BG) + "x\x03" + to_item(TERM_BG) + "\t" + B);
    EXPECT_FALSE(has_term_flag(TERM_LIGHT_BG));
    EXPECT_EQ(first_option("term"), nullptr);
}

TEST_F(TerminalSwitches, RightOnTermBgHighlightsWhiteInTheMenu)
{
    run_options(to_item(TERM_BG) + RIGHT + B);
    const int white = column(MENU_X + 10 + 6);   // behind " Term BG " and "black "
    EXPECT_TRUE(run_showed([&](const ScreenModel& s) {
        return s.text(white, MENU_Y + 2, 5) == "white" && s.cell(white, MENU_Y + 2).reverse;
    }));
}

TEST_F(TerminalSwitches, TheValueHighlightsTheWordOfTheFlag)
{
    EXPECT_EQ(value_shown(draw_term_bg, 11, 10, 11), "black white");
    EXPECT_TRUE(screen.cell(column(11), 10).reverse);
    EXPECT_FALSE(screen.cell(column(17), 10).reverse);

    terminal.flags |= TERM_LIGHT_BG;
    EXPECT_EQ(value_shown(draw_term_bg, 11, 11, 11), "black white");
    EXPECT_FALSE(screen.cell(column(11), 11).reverse);
    EXPECT_TRUE(screen.cell(column(17), 11).reverse);
    EXPECT_EQ(first_option("term"), nullptr);   // drawing stores nothing
}

TEST_F(TerminalSwitches, AChangeDrawsTheLogoAgainAndAMoveDoesNot)
{
    shown();
    const int logo_x = column(0);
    ASSERT_NE(screen.cell(logo_x, 0).glyph, " ");   // the D of the logo
    auto blank_logo = [&] {
        for (int row = 0; row < 3; ++row)
            for (int x = 0; x < 33; ++x)
                screen.grid[row][logo_x + x] = ScreenCell{};
    };

    blank_logo();
    run_options(to_item(LINE_DRAWING) + B);
    EXPECT_EQ(shown().text(logo_x, 0, 2), "  ");

    blank_logo();
    run_options(to_item(LINE_DRAWING) + LEFT + B);
    // Now in line drawing: the dark shade of the block look.
    EXPECT_EQ(shown().cell(logo_x, 0).glyph, "▒");
}

TEST_F(TerminalSwitches, ColourAndDrawingSwitchesPickTheDefaultShades)
{
    start_with({{"drawing", 0}});
    ASSERT_EQ(drawing.block_chars, (Blocks{DARK, LIGHT}));
    run_options(to_item(COLOURS) + A + B);
    EXPECT_EQ(drawing.block_chars, (Blocks{LIGHT, DARK}));   // mono with line drawing
    run_options(to_item(LINE_DRAWING) + RIGHT + B);
    EXPECT_EQ(drawing.block_chars, (Blocks{DARK, LIGHT}));   // mono in ASCII

    // A block option keeps its characters whatever the switches do.
    restart();
    set_option("term", "block", "[]b", OPT_TEXT4);
    apply_term_settings();
    run_options(to_item(COLOURS) + A + B);
    EXPECT_EQ(drawing.block_chars, (Blocks{'[', ']'}));
}

TEST_F(TerminalSwitches, EnterOnASwitchLeavesTheMenu)
{
    for (Item item : {TERM_BG, COLOURS, LINE_DRAWING}) {
        SCOPED_TRACE(item);
        restart();
        uint16_t flags = terminal.flags;
        fake_push_keys(to_item(item) + ENTER + "xyz");
        options_menu();
        EXPECT_EQ(fake_pending_keys(), 3u);   // the keys after Enter stay unread
        EXPECT_EQ(terminal.flags, flags);
        EXPECT_EQ(first_option("term"), nullptr);
    }
}

using ZkStyle = OptionsMenuTest;

TEST_F(ZkStyle, ALightBackgroundInColourSwitchesZkToZkBgAndBack)
{
    start_with({{"block", BLOCK_STYLE_ZK}});
    ASSERT_TRUE(has_term_flag(TERM_ZK));

    run_options(to_item(TERM_BG) + RIGHT + B);
    EXPECT_FALSE(has_term_flag(TERM_ZK));
    EXPECT_TRUE(has_term_flag(TERM_ZK_BG));
    EXPECT_EQ(get_int("term", "block"), BLOCK_STYLE_ZK);   // the choice stays zk
    EXPECT_EQ(get_int("term", "bg"), 1);

    run_options(to_item(TERM_BG) + LEFT + B);
    EXPECT_TRUE(has_term_flag(TERM_ZK));
    EXPECT_FALSE(has_term_flag(TERM_ZK_BG));

    // Mono on the light background brings zk back as well.
    run_options(to_item(TERM_BG) + RIGHT + B);
    ASSERT_TRUE(has_term_flag(TERM_ZK_BG));
    run_options(to_item(COLOURS) + A + B);
    EXPECT_TRUE(has_term_flag(TERM_ZK));
    EXPECT_FALSE(has_term_flag(TERM_ZK_BG));
}

TEST_F(ZkStyle, TheRuleKeepsEachStyleWhereItCanShow)
{
    struct Case {
        const char* what;
        uint16_t flags;     // besides TERM_ASCII
        int block;          // stored "block", 0 for none
        uint16_t expected;  // the zk flags afterwards
    };
    const Case cases[] = {
        {"zk on a light background in colour", TERM_LIGHT_BG | TERM_ZK, -1, TERM_ZK_BG},
        {"zk on a light background in mono", TERM_LIGHT_BG | TERM_MONO | TERM_ZK, -1, TERM_ZK},
        {"zk on a dark background", TERM_ZK, -1, TERM_ZK},
        {"zk-bg for a chosen zk, dark background", TERM_ZK_BG, -1, TERM_ZK},
        {"zk-bg for a chosen zk, mono", TERM_LIGHT_BG | TERM_MONO | TERM_ZK_BG, -1, TERM_ZK},
        {"zk-bg for a chosen zk, light colour", TERM_LIGHT_BG | TERM_ZK_BG, -1, TERM_ZK_BG},
        {"zk-bg chosen itself, dark background", TERM_ZK_BG, -2, TERM_ZK_BG},
        {"zk-bg without a block option", TERM_ZK_BG, 0, TERM_ZK_BG},
        {"neither", TERM_LIGHT_BG, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        terminal.flags = TERM_ASCII | c.flags;
        if (c.block != 0)
            set_option("term", "block", c.block, OPT_INT);
        keep_zk_style_consistent();
        EXPECT_EQ(terminal.flags & (TERM_ZK | TERM_ZK_BG), c.expected);
        EXPECT_EQ(get_int("term", "block"), c.block);
    }
}

using BlockStyleItem = OptionsMenuTest;

TEST_F(BlockStyleItem, TypedKeysDefineACustomBlock)
{
    struct Case {
        const char* what;
        int drawing;         // stored "drawing": 1 ASCII, 0 line drawing
        std::string keys;    // typed on "Block Style"
        std::string stored;
        Blocks blocks;
    };
    const Case cases[] = {
        {"one key", 1, "X", "X", {'X', ' '}},
        {"two keys", 1, "XY", "XY_", {'X', 'Y'}},
        {"a third key in ASCII starts again", 1, "qqa", "a _", {'a', ' '}},
        {"q q a with line drawing", 0, "qqa", "qqa", {LINE, LINE}},
        {"a fourth key starts again", 0, "qqaZ", "Z _", {'Z', ' '}},
        {"not an a after two keys starts again", 0, "qqb", "b _", {'b', ' '}},
        {"a blank first half", 1, " X", std::string("\x1F") + "X_", {' ', 'X'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        start_with({{"drawing", c.drawing}});
        run_options(to_item(BLOCK_STYLE) + c.keys + B);
        EXPECT_EQ(stored_text("block"), c.stored);
        EXPECT_EQ(drawing.block_chars, c.blocks);
        EXPECT_EQ(block_style_index(), STYLE_CUSTOM);
    }
}

TEST_F(BlockStyleItem, TypedKeysKeepTheBlockBackground)
{
    set_block_style(STYLE_BRACKETS, 0);
    run_options(to_item(BLOCK_STYLE) + "#" + B);
    EXPECT_TRUE(has_term_flag(TERM_BLOCK_BG));
    EXPECT_EQ(stored_text("block"), "# b");

    // In reverse video no 'a' follows the second key: a third key starts again.
    run_options(to_item(BLOCK_STYLE) + "=a" + B);
    EXPECT_EQ(stored_text("block"), "a b");
    EXPECT_EQ(drawing.block_chars, (Blocks{'a', ' '}));
}

TEST_F(BlockStyleItem, RightWalksThroughTheStyles)
{
    struct Step {
        const char* block;   // stored afterwards
        int style;
        uint16_t flags;      // of TERM_ZK, TERM_ZK_BG, TERM_BLOCK_BG
        DrawChar bg_dot;
    };
    const Step steps[] = {
        {"<none>", STYLE_DEFAULT, 0, DOT_CHAR},
        {"<int -1>", STYLE_ZK, TERM_ZK, ' '},
        {"<int -2>", STYLE_ZK_BG, TERM_ZK_BG, DOT_CHAR},   // leaving zk brings the dot back
        {"[]b", STYLE_BRACKETS, TERM_BLOCK_BG, DOT_CHAR},
        {"X", STYLE_CUSTOM, 0, DOT_CHAR},
        {"X", STYLE_CUSTOM, 0, DOT_CHAR},                  // Right on the last stays
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.block);
        if (i > 0)
            run_options(to_item(BLOCK_STYLE) + RIGHT + B);
        const ConfigOption* block = find_option("term", "block");
        std::string stored = !block                 ? "<none>"
                             : block->kind == OPT_INT ? "<int " + std::to_string(get_int("term", "block")) + ">"
                                                      : option_text(block);
        EXPECT_EQ(stored, step.block);
        EXPECT_EQ(block_style_index(), step.style);
        EXPECT_EQ(terminal.flags & (TERM_ZK | TERM_ZK_BG | TERM_BLOCK_BG), step.flags);
        EXPECT_EQ(drawing.bg_dot, step.bg_dot);
    }
    // zk stored an empty dot; leaving it removed the option again.
    EXPECT_FALSE(has_term_option("bgdot"));
    EXPECT_EQ(drawing.block_chars, (Blocks{'X', ' '}));

    // Back to the default style: the option goes and the shades return.
    run_options(to_item(BLOCK_STYLE) + LEFT + LEFT + LEFT + LEFT + B);
    EXPECT_FALSE(has_term_option("block"));
    EXPECT_EQ(drawing.block_chars, (Blocks{DARK, LIGHT}));
}

TEST_F(BlockStyleItem, ZkStoresAnEmptyDot)
{
    run_options(to_item(BLOCK_STYLE) + RIGHT + B);
    ASSERT_TRUE(has_term_option("bgdot"));
    EXPECT_EQ(stored_text("bgdot"), "");
    EXPECT_EQ(get_int("term", "bgdot"), 0);
}

TEST_F(BlockStyleItem, ThePopUpListChoosesAStyle)
{
    // Enter opens the list on "default"; three rows down is "brackets".
    run_options(to_item(BLOCK_STYLE) + ENTER + DOWN + DOWN + DOWN + ENTER + B);
    EXPECT_EQ(stored_text("block"), "[]b");
    EXPECT_EQ(drawing.block_chars, (Blocks{'[', ']'}));

    // Choosing "custom" there drops the reverse video and gives 'X'.
    run_options(to_item(BLOCK_STYLE) + ENTER + DOWN + ENTER + B);
    EXPECT_EQ(stored_text("block"), "X");
    EXPECT_FALSE(has_term_flag(TERM_BLOCK_BG));
}

TEST_F(BlockStyleItem, ALightBackgroundInColourLeavesZkOut)
{
    start_with({{"bg", 1}});
    EXPECT_EQ(value_shown(draw_block_style, 15, 10, 11), "[default ] ");
    run_options(to_item(BLOCK_STYLE) + RIGHT + B);
    EXPECT_TRUE(has_term_flag(TERM_ZK_BG));
    EXPECT_FALSE(has_term_flag(TERM_ZK));
    EXPECT_EQ(get_int("term", "block"), BLOCK_STYLE_ZK_BG);
    EXPECT_EQ(value_shown(draw_block_style, 15, 11, 11), "[zk-bg   ] ");

    run_options(to_item(BLOCK_STYLE) + RIGHT + B);
    EXPECT_EQ(block_style_index(), STYLE_BRACKETS);
    run_options(to_item(BLOCK_STYLE) + LEFT + LEFT + B);
    EXPECT_EQ(block_style_index(), STYLE_DEFAULT);

    // In mono the whole list is back.
    restart();
    start_with({{"bg", 1}, {"color", 0}});
    run_options(to_item(BLOCK_STYLE) + RIGHT + B);
    EXPECT_TRUE(has_term_flag(TERM_ZK));
}

TEST_F(BlockStyleItem, TheValueShowsTheStyleAndASample)
{
    EXPECT_EQ(value_shown(draw_block_style, 15, 10, 13), "[default ] # ");  // ASCII shades
    set_block_style(STYLE_BRACKETS, 0);
    EXPECT_EQ(value_shown(draw_block_style, 15, 11, 13), "[brackets] []");
    set_block_style(STYLE_ZK, 0);
    EXPECT_EQ(value_shown(draw_block_style, 15, 12, 14), "[zk      ]   |");  // two blanks
}

using BoardBackground = OptionsMenuTest;

TEST_F(BoardBackground, TheListAndTypedKeysSetTheDot)
{
    struct Case {
        const char* what;
        int drawing;
        DrawChar start;
        std::string keys;
        DrawChar bg_dot;
        std::string stored;
    };
    const Case cases[] = {
        {"Right from bullet gives blank", 0, DOT_CHAR, RIGHT, ' ', " "},
        {"Left from bullet gives dot", 0, DOT_CHAR, LEFT, '.', "."},
        {"Right from dot gives bullet", 0, '.', RIGHT, DOT_CHAR, "~"},
        {"in ASCII Right from the centred dot gives blank", 1, DOT_CHAR, RIGHT, ' ', " "},
        {"in ASCII Left from blank gives dot", 1, ' ', LEFT, '.', "."},
        {"'~' types the centred dot", 1, ' ', "~", DOT_CHAR, "~"},
        {"'0' types no dot", 0, DOT_CHAR, "0", ' ', " "},
        {"'q' types a q and does not quit", 0, DOT_CHAR, "q", 'q', "q"},
        {"the pop-up list", 0, DOT_CHAR, std::string(ENTER) + DOWN + ENTER, ' ', " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        start_with({{"drawing", c.drawing}});
        drawing.bg_dot = c.start;
        run_options(to_item(BOARD_BG) + c.keys + B);
        EXPECT_EQ(drawing.bg_dot, c.bg_dot);
        EXPECT_EQ(stored_text("bgdot"), c.stored);
    }
}

TEST_F(BoardBackground, LeftOnTheFirstEntryStoresNothing)
{
    drawing.bg_dot = '.';
    run_options(to_item(BOARD_BG) + LEFT + B);
    EXPECT_EQ(drawing.bg_dot, '.');
    EXPECT_FALSE(has_term_option("bgdot"));
}

TEST_F(BoardBackground, TheValueNamesTheDotAndShowsIt)
{
    EXPECT_EQ(value_shown(draw_board_bg, 12, 10, 8), "[dot  ] ");   // ASCII: no bullet
    drawing.bg_dot = ' ';
    EXPECT_EQ(value_shown(draw_board_bg, 12, 11, 8), "[blank] ");

    start_with({{"drawing", 0}});
    drawing.bg_dot = DOT_CHAR;
    EXPECT_EQ(value_shown(draw_board_bg, 12, 12, 10), "[bullet] ·");
    drawing.bg_dot = '+';
    EXPECT_EQ(value_shown(draw_board_bg, 12, 13, 10), "[dot   ] +");
}

using TetrominoColours = OptionsMenuTest;

TEST_F(TetrominoColours, DigitsAndAChangeThePieceOfTheHighlight)
{
    // Letters select within a column; Right crosses to S on the same row.
    const std::string keys = std::string(ENTER) + "l3" + "j" + A + "i" + RIGHT + "5" + "z" + A + ENTER;
    run_options(to_item(TETROMINO_COLOURS) + keys + B);
    // I J L O S T Z
    EXPECT_EQ(drawing.piece_colours, (std::array<uint8_t, PIECE_TYPES>{1, 1, 3, 4, 5, 3, 7}));
}

TEST_F(TetrominoColours, OtherKeysLeaveTheColours)
{
    const auto defaults = drawing.piece_colours;
    // '8' and '0' are no colours; Escape closes the box, and the menu stays
    // until B comes.
    fake_push_keys(to_item(TETROMINO_COLOURS) + ENTER + "80" + RIGHT + "9" + ESC);
    fake_push_keys_at(fake_now() + 1000, B);
    options_menu();
    EXPECT_EQ(drawing.piece_colours, defaults);
    EXPECT_EQ(fake_pending_keys(), 0u);
}

TEST_F(TetrominoColours, TheBoxShowsEveryPieceOnItsColour)
{
    for (int16_t piece = 0; piece < PIECE_TYPES; ++piece) {
        move_to(5, 10 + piece);
        piece_colour_handler(0, piece);
    }
    shown();
    for (int piece = 0; piece < PIECE_TYPES; ++piece) {
        int colour = drawing.piece_colours[piece];
        SCOPED_TRACE(piece);
        EXPECT_EQ(screen.text(column(5), 10 + piece, 3), " " + std::to_string(colour) + " ");
        EXPECT_EQ(screen.cell(column(6), 10 + piece).bg, colour);
    }
}

TEST_F(TetrominoColours, TheBoxOpensBelowTheMenuAndLeavesBlanks)
{
    shown();
    run_options(to_item(TETROMINO_COLOURS) + ENTER + ENTER + B);
    // The box stands from row 12: its corner, then I in the left column and
    // S in the right one, on the same row.
    constexpr int BOX_Y = MENU_Y + 8;
    EXPECT_TRUE(run_showed([&](const ScreenModel& s) {
        return s.text(column(1), BOX_Y, 19) == "+-----------------+"
               && s.text(column(3), BOX_Y + 1, 1) == "I" && s.text(column(12), BOX_Y + 1, 1) == "S"
               && s.text(column(12), BOX_Y + 3, 1) == "Z";
    }));
    for (int row = MENU_Y; row < BOX_Y + 6; ++row)
        EXPECT_EQ(screen.text(column(0), row, 20), std::string(20, ' ')) << row;
}

using OptionsMenu = OptionsMenuTest;

TEST_F(OptionsMenu, LeavingClearsTheMenusRows)
{
    for (const char* key : {B, "\b", ESC}) {
        SCOPED_TRACE(testing::PrintToString(key));
        restart();
        run_options(key);
        shown();
        for (int row = MENU_Y; row < MENU_Y + 8; ++row)
            EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << row;
        EXPECT_EQ(terminal.content_bottom, 8);
        EXPECT_EQ(first_option("term"), nullptr);
    }
}

TEST_F(OptionsMenu, CaptionsFollowTheLocale)
{
    struct Case {
        uint16_t locale;
        const char* colours;
        const char* tetromino;
    };
    const Case cases[] = {
        {LOCALE_BRITISH, "Colours ", "Tetromino Colours ->"},
        {0, "Colors ", "Tetromino Colors ->"},   // the submenu arrow behind the caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        restart();
        locale_flags = c.locale;
        run_options(B);
        std::string colours = c.colours;
        std::string tetromino = c.tetromino;
        EXPECT_TRUE(run_showed([&](const ScreenModel& s) {
            return s.text(column(MENU_X + 1), MENU_Y + 3, colours.size()) == colours
                   && s.text(column(MENU_X + 1), MENU_Y + 7, tetromino.size()) == tetromino;
        }));
    }
}

TEST_F(OptionsMenu, TheSeparatorChosenByItsShortcutKeepsTheMenu)
{
    fake_push_keys(std::string("-") + ENTER + "xyz" + B);
    options_menu();
    EXPECT_EQ(fake_pending_keys(), 0u);   // the keys after Enter went to the menu
}

TEST_F(OptionsMenu, InputSetupOpensTheChosenPlayersScreen)
{
    // The pop-up offers the single player, player1 and player2; Enter on
    // the input screen returns to the options.
    run_options(std::string(ENTER) + DOWN + DOWN + ENTER + ENTER + B);
    EXPECT_EQ(edit_player, 2);
    EXPECT_EQ(fake_pending_keys(), 0u);

    // Left closes the pop-up without a screen.
    restart();
    edit_player = 1;
    run_options(std::string(RIGHT) + LEFT + B);
    EXPECT_EQ(edit_player, 1);
}
