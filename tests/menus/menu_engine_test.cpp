/*
 * Tests the menu engine: `run_menu` over a `Menu` record, the single-step functions `menu_step`
 * and `menu_step_two_columns`, item drawing, word choice lists, the pop-up list and the bracket
 * selector. Keys are queued in the fake terminal before each call. The flushed output is then fed
 * to a `ScreenModel`, so the tests can read text, highlight colour, reverse video and the cursor.
 * Item handlers are plain functions, so they record what they saw in the global `handler_log`.
 * `SetUp` and `restart` reset that log, so no test or table case sees another's calls.
 */
#include "menus/menu_engine.h"

#include "keyboard/keyboard.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// Key bytes as the terminal delivers them (no bindings: A and B are the raw
// action codes 5 and 6).
constexpr char LEFT[] = "\x01";
constexpr char RIGHT[] = "\x02";
constexpr char UP[] = "\x03";
constexpr char DOWN[] = "\x04";
constexpr char A[] = "\x05";
constexpr char B[] = "\x06";
constexpr char BACKSPACE[] = "\b";
constexpr char TAB[] = "\t";
constexpr char ENTER[] = "\r";
constexpr char ESC[] = "\033";   // only ever the last key pushed, or it starts a sequence

constexpr int HIGHLIGHT_BG = 4;  // blue background of the selected caption in colour

// The fourth entry is a separator, which selection steps over. The first letters '1', '2', 'M',
// 'O' and 'H' are what letter selection matches.
const char* const MAIN_ITEMS[] = {
    "1-Player Game", "2-Player Game", "Mode", "-------------", "Options", "Highscores",
};
// Must equal the length of MAIN_ITEMS, because `Menu` and `highlighted_items` take the count
// separately from the array.
constexpr int16_t MAIN_COUNT = 6;
constexpr int MENU_X = 1;
constexpr int MENU_Y = 4;

// The longest choice, "bullet", is six characters. That sets the pop-up's inner width and the
// bracket selector's value width.
const char* const DOT_CHOICES[] = {"dot", "bullet", "blank"};

// What the test handlers saw; handlers are plain functions, so they report here.
struct HandlerLog {
    std::vector<int> keys;                  // every key a handler was called with
    std::vector<int16_t> indices;           // the index it was given
    std::set<uintptr_t> draw_frames;        // addresses of a local while drawing (key 0)
    std::set<uintptr_t> key_frames;         // addresses of a local while handling a key
    int redraws_left = 0;
    int dot_choice = 0;                     // the value of a bracketed test item
};

// Global because handlers get only a key and an index; it is reset before each test and each table
// case.
HandlerLog handler_log;

void log_call(int key, int16_t index)
{
    handler_log.keys.push_back(key);
    handler_log.indices.push_back(index);
}

// Shows its value "<n>" and uses A (steps a colour) and 'q' (types a dot).
int uses_a_and_q(int key, int16_t& index)
{
    log_call(key, index);
    // Key 0 is the request to draw. The handler prints its value right after the caption and
    // reports it handled.
    if (key == 0) {
        put_string("<n>");
        return MENU_HANDLED;
    }
    // Returning 0 hands the key back to the menu. Claiming A keeps the item from being chosen by
    // it, and claiming 'q' keeps the menu from ending the program.
    return key == MENU_KEY_A || key == 'q' ? MENU_HANDLED : 0;
}

int leaves_on_x(int key, int16_t& index)
{
    log_call(key, index);
    // MENU_LEAVE makes `run_menu` return 0 at once, leaving any later keys queued.
    return key == 'x' ? MENU_LEAVE : 0;
}

// Asks for a redraw on 'r' as long as redraws_left lasts.
int redraws_on_r(int key, int16_t&)
{
    // The address of this local marks the stack depth the handler was called from. If redraws were
    // nested calls, each would record a different address and the sets would grow past one entry.
    volatile int16_t local = 0;
    auto frame = reinterpret_cast<uintptr_t>(&local);
    if (key == 0) {
        handler_log.draw_frames.insert(frame);
        return MENU_HANDLED;
    }
    handler_log.key_frames.insert(frame);
    // Keys other than 'r', and 'r' once the budget is spent, go back to the menu, so the final
    // Enter still chooses the item.
    if (key != 'r' || handler_log.redraws_left == 0)
        return 0;
    --handler_log.redraws_left;
    return MENU_REDRAW;
}

class MenuTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        // The base fixture's `SetUp` runs first; the global log must be cleared by hand because
        // the fixture does not own it.
        handler_log = HandlerLog{};
    }

    // A fresh start for the next case of a table.
    void restart()
    {
        reset_all_subsystems();
        handler_log = HandlerLog{};
        screen = ScreenModel{80, 25};
    }

    int run_main_items(int16_t selected, const ItemHandler* handlers = nullptr)
    {
        // The record is kept in the fixture so a test can read `menu.selected` after `run_menu`
        // has returned.
        menu = Menu{MAIN_ITEMS, MAIN_COUNT, selected, MENU_X, MENU_Y, handlers};
        return run_menu(menu);
    }

    int run_with_keys(const std::string& keys, int16_t selected,
                      const ItemHandler* handlers = nullptr)
    {
        // All keys are queued at once with no spacing, which is why ESC may only come last:
        // anything after it would read as part of a sequence.
        fake_push_keys(keys);
        return run_main_items(selected, handlers);
    }

    // Everything flushed so far, as the terminal shows it.
    ScreenModel& shown()
    {
        return show_flushed(screen);
    }

    // The rows of the main items whose caption shows the highlight colour.
    std::vector<int> highlighted_items()
    {
        std::vector<int> items;
        // Column MENU_X + 1 is a caption's first letter, because each item is drawn with one
        // leading blank.
        for (int i = 0; i < MAIN_COUNT; ++i)
            if (screen.cell(MENU_X + 1, MENU_Y + i).bg == HIGHLIGHT_BG)
                items.push_back(i);
        return items;
    }


    Menu menu{};
    ScreenModel screen{80, 25};
};

}  // namespace

using MenuKeys = MenuTest;

TEST_F(MenuKeys, MoveTheHighlightOverSeparatorsAndByFirstLetter)
{
    struct Case {
        const char* name;
        int16_t start;
        std::string keys;
        int chosen;   // index + 1 after the final Enter
    };
    const std::vector<Case> cases = {
        {"Down on the last item", 5, DOWN, 6},
        {"Tab on the last item wraps", 5, TAB, 1},
        {"Up on the first item", 0, UP, 1},
        {"Down steps over the separator", 2, DOWN, 5},
        {"Up steps back over it", 4, UP, 3},
        {"Tab steps over it like Down", 2, TAB, 5},
        {"Down then Up", 0, std::string(DOWN) + DOWN + UP, 2},
        {"'2' selects 2-Player Game", 0, "2", 2},
        {"'h' selects Highscores", 0, "h", 6},
        {"'m' wraps from Options to Mode", 4, "m", 3},
        {"upper case works as well", 0, "O", 5},
        {"a letter no caption starts with", 2, "x", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // An Enter is always appended, so the result is the final index plus one. For example,
        // Down from Mode (2) skips the separator (3) to Options (4), and Enter returns 5.
        EXPECT_EQ(run_with_keys(c.keys + ENTER, c.start), c.chosen);
        flush_output();
        shown();
        // After the Enter, only the chosen row keeps the highlight colour, so the previous row
        // must have been redrawn plain.
        EXPECT_EQ(highlighted_items(), std::vector<int>{c.chosen - 1});
    }
}

TEST_F(MenuKeys, LeaveWithZeroOrChooseTheSelectedItem)
{
    struct Case {
        const char* key;
        int result;
    };
    const std::vector<Case> cases = {
        {ESC, 0}, {B, 0}, {BACKSPACE, 0}, {A, 2}, {ENTER, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        restart();
        fake_push_keys(c.key);
        // The Enter is queued a second later, so a lone Escape ends as a key by itself and the
        // Enter is still waiting when the menu returns.
        fake_push_keys_at(fake_now() + 1000, ENTER);
        EXPECT_EQ(run_main_items(1), c.result);
        // The menu returned on the first key; the next one is still waiting.
        EXPECT_EQ(fake_pending_keys(), 1u);
        EXPECT_EQ(menu.selected, 1);
    }
}

TEST_F(MenuKeys, TheRecordKeepsTheSelectionWhenTheMenuIsLeft)
{
    // Two Downs move from 0 to 2 before Escape leaves with 0; the record keeps index 2.
    EXPECT_EQ(run_with_keys(std::string(DOWN) + DOWN + ESC, 0), 0);
    EXPECT_EQ(menu.selected, 2);
}

TEST_F(MenuKeys, AHandlerThatUsesAKeepsTheItemFromBeingChosenByIt)
{
    // Handlers are matched to MAIN_ITEMS by index, so only "Mode" has one here.
    const ItemHandler handlers[] = {nullptr, nullptr, uses_a_and_q, nullptr, nullptr, nullptr};
    // A is the handler's; Down then moves on and Enter chooses "Options".
    EXPECT_EQ(run_with_keys(std::string(A) + DOWN + ENTER, 2, handlers), 5);
    // Drawn once (key 0, its own position), then A and Down with the selected index.
    EXPECT_EQ(handler_log.keys, (std::vector<int>{0, MENU_KEY_A, KEY_DOWN}));
    EXPECT_EQ(handler_log.indices, (std::vector<int16_t>{2, 2, 2}));
}

TEST_F(MenuKeys, AHandlerThatUsesQKeepsTheProgramRunning)
{
    const ItemHandler handlers[] = {uses_a_and_q, nullptr, nullptr, nullptr, nullptr, nullptr};
    // The handler claims 'q', so the program keeps running and Enter then chooses item 0, which
    // returns 1.
    EXPECT_EQ(run_with_keys(std::string("q") + ENTER, 0, handlers), 1);
}

TEST_F(MenuKeys, AHandlerResultOf27LeavesTheMenu)
{
    const ItemHandler handlers[] = {nullptr, leaves_on_x, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(run_with_keys(std::string("x") + ENTER, 1, handlers), 0);
    // The Enter after 'x' was never read, because the handler's result ended the menu first.
    EXPECT_EQ(fake_pending_keys(), 1u);
}

TEST_F(MenuKeys, TheHandlerValueStandsOneCellRightOfTheCaption)
{
    const ItemHandler handlers[] = {nullptr, nullptr, uses_a_and_q, nullptr, nullptr, nullptr};
    run_with_keys(ESC, 0, handlers);
    flush_output();
    shown();
    // The caption starts at MENU_X after a leading blank, and the value "<n>" starts two cells
    // after it; the ten-column read cuts off the '>'.
    EXPECT_EQ(screen.text(0, MENU_Y + 2, 10), "  Mode  <n");
    // The separator has no handler, so nothing follows its caption but a blank.
    EXPECT_EQ(screen.text(0, MENU_Y + 3, 16), "  ------------- ");
}

TEST_F(MenuKeys, MovingTheHighlightRedrawsOnlyTheTwoCaptions)
{
    // The whole menu is drawn and flushed first, so the output of the step alone can be checked
    // for which captions it rewrote.
    draw_menu(MAIN_ITEMS, MAIN_COUNT, 0, MENU_X, MENU_Y, nullptr);
    move_to(MENU_X, MENU_Y);
    flush_output();
    shown();

    int16_t selected = 0;
    // The step itself reports MENU_HANDLED and only writes the old and new captions; the other
    // four must not appear in its bytes.
    EXPECT_EQ(menu_step(MAIN_ITEMS, MAIN_COUNT, selected, MENU_X, MENU_Y, nullptr, KEY_DOWN),
              MENU_HANDLED);
    flush_output();
    std::string step = fake_take_output();
    EXPECT_EQ(selected, 1);
    EXPECT_NE(step.find("1-Player Game"), std::string::npos);
    EXPECT_NE(step.find("2-Player Game"), std::string::npos);
    for (int i = 2; i < MAIN_COUNT; ++i)
        EXPECT_EQ(step.find(MAIN_ITEMS[i]), std::string::npos) << MAIN_ITEMS[i];
    // The step's bytes are fed on top of the full drawing, so the model shows the menu as it would
    // stand after the move.
    screen.feed(step);
    EXPECT_EQ(highlighted_items(), std::vector<int>{1});
}

TEST_F(MenuKeys, SubmenuArrowStandsBehindTheCaptionAndRightChooses)
{
    const char* const items[] = {"Input Setup", "Rotate"};
    const ItemHandler handlers[] = {submenu_arrow, nullptr};
    fake_push_keys(RIGHT);
    menu = Menu{items, 2, 0, MENU_X, MENU_Y, handlers};
    // Right on an item whose handler is `submenu_arrow` chooses it, so `run_menu` returns 1 for
    // item 0.
    EXPECT_EQ(run_menu(menu), 1);
    flush_output();
    shown();
    EXPECT_EQ(screen.text(0, MENU_Y, 17), "  Input Setup -> ");
    // Column 14 is where the arrow starts. It keeps the default background even though its item is
    // selected.
    EXPECT_EQ(screen.cell(14, MENU_Y).bg, DEFAULT_COLOUR);
}

TEST_F(MenuKeys, AThousandRedrawsRepeatRatherThanNest)
{
    const ItemHandler handlers[] = {redraws_on_r, nullptr, nullptr, nullptr, nullptr, nullptr};
    handler_log.redraws_left = 1000;
    // Each 'r' asks for a redraw; after 1000 of them the budget is spent, and Enter chooses item
    // 0.
    EXPECT_EQ(run_with_keys(std::string(1000, 'r') + ENTER, 0, handlers), 1);
    EXPECT_EQ(handler_log.redraws_left, 0);
    // Every drawing and every key reached the handler from the same depth.
    EXPECT_EQ(handler_log.draw_frames.size(), 1u);
    EXPECT_EQ(handler_log.key_frames.size(), 1u);
}

using MenuQuitDeathTest = MenuTest;

TEST_F(MenuQuitDeathTest, QEndsTheProgramWithStatusZero)
{
    // Each statement runs in a child process, so keys pushed inside the second block are that
    // child's own. An unclaimed 'q' ends the program with status 0 from both `run_menu` and
    // `run_popup_list`.
    EXPECT_EXIT(run_with_keys("q", 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            fake_push_keys("q");
            run_popup_list(DOT_CHOICES, 3, 0, 10, 4);
        },
        testing::ExitedWithCode(0), "");
}

using MenuDrawing = MenuTest;

TEST_F(MenuDrawing, ItemLooksByTerminalMode)
{
    struct Case {
        const char* name;
        uint16_t flags;
        const char* caption;
        bool selected;
        const char* text;   // from column 0, the value start included
        int bg;             // of the caption's first letter
        bool reverse;
    };
    // In colour the selection is a blue background and in mono it is reverse video. ZK mode puts a
    // '*' in place of the caption's leading blank, and ZK with mono falls back to reverse video
    // without the star.
    const std::vector<Case> cases = {
        {"colour, selected", 0, "Mode", true, " Mode  ", HIGHLIGHT_BG, false},
        {"colour, not selected", 0, "Mode", false, " Mode  ", DEFAULT_COLOUR, false},
        {"mono, selected", TERM_MONO, "Mode", true, " Mode  ", DEFAULT_COLOUR, true},
        {"zk, selected", TERM_ZK, " Up", true, " *Up  ", DEFAULT_COLOUR, false},
        {"zk, not selected", TERM_ZK, " Up", false, "  Up  ", DEFAULT_COLOUR, false},
        {"zk mono, selected", TERM_ZK | TERM_MONO, " Up", true, "  Up  ", DEFAULT_COLOUR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Set before drawing; 0 selects colour with no ZK marker.
        terminal.flags = c.flags;
        draw_menu_item(c.caption, c.selected);
        // The cursor ends after the caption's padding, where a handler's value would start.
        EXPECT_EQ(terminal.cursor_x, static_cast<int>(std::string(c.text).size()));
        put_char('|');
        flush_output();
        shown();
        const std::string text = c.text;
        const int width = static_cast<int>(text.size());
        EXPECT_EQ(screen.text(0, 0, width + 1), text + "|");
        // The star and blanks are skipped so the attribute check lands on the caption's first
        // letter.
        int letter = static_cast<int>(text.find_first_not_of(" *"));
        EXPECT_EQ(screen.cell(letter, 0).bg, c.bg);
        EXPECT_EQ(screen.cell(letter, 0).reverse, c.reverse);
        // Attributes are back to normal where the value starts.
        EXPECT_EQ(screen.cell(width, 0).bg, DEFAULT_COLOUR);
        EXPECT_FALSE(screen.cell(width, 0).reverse);
    }
}

TEST_F(MenuDrawing, SeparatorsAreDrawnPlain)
{
    draw_menu_item("-", true);
    new_line(0);
    draw_menu_item("-------------", false);
    flush_output();
    std::string bytes = fake_take_output();
    // The output is compared byte for byte, so a separator carries no attribute codes. A single
    // "-" is widened to SEPARATOR_WIDTH dashes even when selected, while a longer one is printed
    // as given.
    EXPECT_EQ(bytes, " " + std::string(SEPARATOR_WIDTH, '-') + "\n -------------");
}

TEST_F(MenuDrawing, ChoiceListHighlightsOneWord)
{
    draw_choice_list("left right -handed", 1);
    flush_output();
    shown();
    EXPECT_EQ(screen.text(0, 0, 19), "left right -handed ");
    for (int column = 0; column < 18; ++column) {
        SCOPED_TRACE(column);
        // Word 1, "right", covers columns 5 to 9; only those are in reverse.
        EXPECT_EQ(screen.cell(column, 0).reverse, column >= 5 && column < 10);
    }
}

TEST_F(MenuDrawing, ChoiceListBeyondItsWordsHighlightsNothing)
{
    // Index 6 is past the six words, so the list is printed with nothing reversed.
    draw_choice_list("0 1 2 3 4 5", 6);
    flush_output();
    shown();
    EXPECT_EQ(screen.text(0, 0, 12), "0 1 2 3 4 5 ");
    for (int column = 0; column < 12; ++column)
        EXPECT_FALSE(screen.cell(column, 0).reverse) << column;
}

TEST_F(MenuDrawing, ChoiceListStopsAtTheScreenEdge)
{
    move_to(74, 0);
    // The cursor-move bytes are dropped so only the list's own output is compared.
    terminal.output.clear();
    draw_choice_list("0 1 2 3 4 5 6 7 8 9", 9);
    // From column 74 on an 80-column line, only "0 1 2 " fits. The rest is not printed, and the
    // cursor stops at 80.
    EXPECT_EQ(terminal.output, "0 1 2 ");
    EXPECT_EQ(terminal.cursor_x, 80);
}

using MenuColumns = MenuTest;

TEST_F(MenuColumns, CrossingsBetweenSixAndFiveItems)
{
    const char* const items[] = {
        " Up", "Left", "Right", "Down", "  A", "  B",
        "Rotate", "Softdrop", "Hard", "RotA", "RotB",
    };
    struct Case {
        const char* name;
        int16_t start;
        int key;
        int result;
        int16_t selected;
    };
    // With six items on the left, moving within a column returns MENU_HANDLED and crossing columns
    // returns MENU_REDRAW. Right adds six and Left takes six away, so Right on 1 lands on 7, while
    // Right on 5 would land on 11 and stays. Letters match only in the current column: 'H' from
    // the left finds nothing, but 'h' from 6 finds "Hard" at 8.
    const std::vector<Case> cases = {
        {"Right on the sixth left item", 5, KEY_RIGHT, MENU_HANDLED, 5},
        {"Down on the sixth left item", 5, KEY_DOWN, MENU_REDRAW, 6},
        {"Tab on the sixth left item", 5, KEY_TAB, MENU_REDRAW, 6},
        {"Up on the first right item", 6, KEY_UP, MENU_REDRAW, 5},
        {"Right on a left item with a neighbour", 1, KEY_RIGHT, MENU_REDRAW, 7},
        {"Left on a right item", 10, KEY_LEFT, MENU_REDRAW, 4},
        {"Left on a left item", 2, KEY_LEFT, MENU_HANDLED, 2},
        {"Tab on the last item", 10, KEY_TAB, MENU_REDRAW, 0},
        {"Down inside the right column", 7, KEY_DOWN, MENU_HANDLED, 8},
        {"Up inside the right column", 8, KEY_UP, MENU_HANDLED, 7},
        {"Down on the last right item", 10, KEY_DOWN, MENU_HANDLED, 10},
        {"a letter of the right column from the left", 0, 'H', MENU_HANDLED, 0},
        {"a letter inside the right column", 6, 'h', MENU_HANDLED, 8},
        {"Enter on a right item", 9, KEY_ENTER, MENU_CHOSEN, 9},
        {"Escape", 8, KEY_ESC, MENU_CANCEL, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        int16_t selected = c.start;
        EXPECT_EQ(menu_step_two_columns(items, 11, selected, 6, 1, 4, nullptr, c.key), c.result);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST_F(MenuColumns, CrossingDrawsTheOldCaptionUnselected)
{
    const char* const items[] = {"I", "J", "S", "T"};
    terminal.flags = 0;
    move_to(1, 4);
    draw_menu_item("J", true);
    move_to(1, 4);
    int16_t selected = 1;
    // Two items per column: Down on item 1 crosses to item 2, so this step must repaint "J" itself
    // without the highlight.
    EXPECT_EQ(menu_step_two_columns(items, 4, selected, 2, 1, 4, nullptr, KEY_DOWN), MENU_REDRAW);
    flush_output();
    shown();
    EXPECT_EQ(screen.text(1, 4, 3), " J ");
    EXPECT_EQ(screen.cell(2, 4).bg, DEFAULT_COLOUR);
}

TEST_F(MenuColumns, RightColumnHandlersSeeTheirIndexInTheColumn)
{
    const char* const items[] = {"I", "J", "L", "O", "S", "T", "Z"};
    const ItemHandler handlers[] = {nullptr, nullptr, nullptr, nullptr,
                                    nullptr, uses_a_and_q, nullptr};
    int16_t selected = 5;
    // Item 5 is the second one of the right column, which starts at 4, so its handler is passed
    // index 1.
    EXPECT_EQ(menu_step_two_columns(items, 7, selected, 4, 10, 2, handlers, MENU_KEY_A),
              MENU_HANDLED);
    EXPECT_EQ(selected, 5);
    EXPECT_EQ(handler_log.indices, std::vector<int16_t>{1});
}

using PopupList = MenuTest;

TEST_F(PopupList, KeysMoveChooseOrLeave)
{
    struct Case {
        const char* name;
        std::string keys;
        int result;
    };
    // Each case starts on entry 1 ("bullet"); a choice returns its index plus one, and leaving
    // returns 0. Down and Up stop at the ends, Tab wraps to the first entry, and Right is ignored.
    // Left, B, Escape and any letter leave.
    const std::vector<Case> cases = {
        {"Right is ignored", std::string(RIGHT) + ENTER, 2},
        {"Down", std::string(DOWN) + A, 3},
        {"Down on the last entry", std::string(DOWN) + DOWN + ENTER, 3},
        {"Up", std::string(UP) + ENTER, 1},
        {"Up on the first entry", std::string(UP) + UP + ENTER, 1},
        {"Tab on the last entry wraps", std::string(DOWN) + TAB + ENTER, 1},
        {"Left leaves", LEFT, 0},
        {"B leaves", B, 0},
        {"a letter leaves", "d", 0},
        {"Escape leaves", ESC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fake_push_keys(c.keys);
        EXPECT_EQ(run_popup_list(DOT_CHOICES, 3, 1, 10, 4), c.result);
        // Each case's keys must be used up exactly; none is left for a following menu.
        EXPECT_EQ(fake_pending_keys(), 0u);
    }
}

TEST_F(PopupList, StaysOnRightAndLeavesBlanksOnLeft)
{
    // Filling the rows around the pop-up shows which cells it draws over and what it leaves
    // behind.
    fill_rows(3, 9, 'X');
    shown();
    fake_push_keys(std::string(RIGHT) + DOWN + LEFT);
    EXPECT_EQ(run_popup_list(DOT_CHOICES, 3, 0, 10, 4), 0);

    // As shown while the last key was awaited: Right left the pop-up open and
    // Down moved the selection; the frame and entries are in reverse video,
    // the selected entry in normal video.
    shown();
    // The frame starts at the given column 10 and is eight wide: six for "bullet" plus two
    // borders.
    EXPECT_EQ(screen.text(9, 4, 10), "X+------+X");
    EXPECT_EQ(screen.text(9, 5, 10), "X|dot   |X");
    EXPECT_EQ(screen.text(9, 6, 10), "X|bullet|X");
    EXPECT_EQ(screen.text(9, 7, 10), "X|blank |X");
    EXPECT_EQ(screen.text(9, 8, 10), "X+------+X");
    EXPECT_TRUE(screen.cell(10, 4).reverse);
    EXPECT_TRUE(screen.cell(11, 5).reverse);
    EXPECT_TRUE(screen.cell(15, 7).reverse);
    EXPECT_FALSE(screen.cell(11, 6).reverse);
    // The cursor waits at the start of the selected entry's row.
    EXPECT_EQ(screen.cursor_x, 10);
    EXPECT_EQ(screen.cursor_y, 6);

    flush_output();
    shown();
    for (int row = 4; row <= 8; ++row) {
        SCOPED_TRACE(row);
        // Once the pop-up has left, its area is blank rather than the old 'X's, while rows 3 and 9
        // outside it are untouched.
        EXPECT_EQ(screen.text(9, row, 10), "X        X");
        EXPECT_FALSE(screen.cell(12, row).reverse);
    }
    EXPECT_EQ(screen.text(9, 3, 10), "XXXXXXXXXX");
    EXPECT_EQ(screen.text(9, 9, 10), "XXXXXXXXXX");
}

TEST_F(PopupList, IsRaisedUntilItsBottomIsOnTheScreen)
{
    fake_push_keys(ENTER);
    // Rows 18 to 22 do not fit, so the pop-up is drawn higher. Enter then chooses the first entry
    // and returns 1.
    EXPECT_EQ(run_popup_list(DOT_CHOICES, 3, 0, 10, 18), 1);
    shown();
    // 20 lines: the bottom frame on row 19, the top on row 15.
    EXPECT_EQ(screen.text(10, 15, 8), "+------+");
    EXPECT_EQ(screen.text(10, 16, 8), "|dot   |");
    EXPECT_EQ(screen.text(10, 19, 8), "+------+");
}

TEST_F(PopupList, SelectedIndentedEntryKeepsOneLeadingBlankInReverse)
{
    terminal.flags = 0;
    attr_reverse();   // the pop-up's video
    draw_popup_entry("  player1", true, 13);
    put_char('|');
    flush_output();
    shown();
    // Only the first leading blank stays in reverse; the rest of the selected entry is normal
    // video. Reverse video is back for the '|' drawn after it.
    EXPECT_EQ(screen.text(0, 0, 12), "  player1 | ");
    EXPECT_TRUE(screen.cell(0, 0).reverse);
    EXPECT_FALSE(screen.cell(1, 0).reverse);
    EXPECT_FALSE(screen.cell(9, 0).reverse);
    EXPECT_TRUE(screen.cell(10, 0).reverse);
}

using BracketSelector = MenuTest;

TEST_F(BracketSelector, ValueHasTheWidthOfTheLongestChoice)
{
    int index = 2;
    move_to(5, 0);
    EXPECT_EQ(bracket_selector(DOT_CHOICES, 3, index, 0), MENU_HANDLED);
    // Nine columns: the longest choice's six, two brackets and a trailing blank.
    EXPECT_EQ(terminal.cursor_x, 5 + 9);
    flush_output();
    shown();
    EXPECT_EQ(screen.text(5, 0, 9), "[blank ] ");
}

TEST_F(BracketSelector, LeftAndRightStepWithinTheChoices)
{
    struct Case {
        int index;
        int key;
        int result;
        int new_index;
        const char* shown;
    };
    // Left and Right stop at the first and last choice and still report MENU_HANDLED. Any other
    // key returns 0 and draws nothing, so the nine columns stay blank.
    const std::vector<Case> cases = {
        {1, KEY_LEFT, MENU_HANDLED, 0, "[dot   ] "},
        {0, KEY_LEFT, MENU_HANDLED, 0, "[dot   ] "},
        {1, KEY_RIGHT, MENU_HANDLED, 2, "[blank ] "},
        {2, KEY_RIGHT, MENU_HANDLED, 2, "[blank ] "},
        {1, 'x', 0, 1, "         "},
        {1, KEY_BACKSPACE, 0, 1, "         "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " key " << c.key);
        restart();
        int index = c.index;
        EXPECT_EQ(bracket_selector(DOT_CHOICES, 3, index, c.key), c.result);
        EXPECT_EQ(index, c.new_index);
        flush_output();
        shown();
        EXPECT_EQ(screen.text(0, 0, 9), c.shown);
    }
}

TEST_F(BracketSelector, EnterOpensThePopupWhereTheValueStarts)
{
    struct Case {
        const char* name;
        std::string keys;
        int new_index;
    };
    const std::vector<Case> cases = {
        {"a new choice", std::string(DOWN) + ENTER, 2},
        {"left without a choice", ESC, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fake_push_keys(c.keys);
        move_to(12, 4);
        int index = 1;
        // Enter always reports MENU_REDRAW, whether a choice was made or the pop-up was left with
        // Escape. Escape keeps the old index.
        EXPECT_EQ(bracket_selector(DOT_CHOICES, 3, index, KEY_ENTER), MENU_REDRAW);
        EXPECT_EQ(index, c.new_index);
        // The cursor is back where the value starts, so the caller can redraw the value in place.
        EXPECT_EQ(terminal.cursor_x, 12);
        EXPECT_EQ(terminal.cursor_y, 4);
        // Not flushed again, so the model still shows the pop-up opened at (12, 4), with "bullet"
        // selected two rows down.
        shown();
        EXPECT_EQ(screen.text(12, 4, 8), "+------+");
        EXPECT_EQ(screen.text(12, 6, 8), "|bullet|");
    }
}

TEST_F(BracketSelector, MenuItemChoosesFromThePopupAndIsDrawnAgain)
{
    const char* const items[] = {"Board BG", "Other"};
    // A lambda without captures converts to the plain function pointer an ItemHandler is. It
    // stores the choice in the global log because a handler has no other state.
    ItemHandler dot_selector = [](int key, int16_t&) {
        return bracket_selector(DOT_CHOICES, 3, handler_log.dot_choice, key);
    };
    const ItemHandler handlers[] = {dot_selector, nullptr};
    // Enter opens the pop-up, Down and Enter choose "bullet", the menu is
    // drawn again and the item cannot be chosen; Down and Enter choose "Other".
    fake_push_keys(std::string(ENTER) + DOWN + ENTER + DOWN + ENTER);
    menu = Menu{items, 2, 0, MENU_X, MENU_Y, handlers};
    EXPECT_EQ(run_menu(menu), 2);
    EXPECT_EQ(handler_log.dot_choice, 1);
    flush_output();
    shown();
    // The redraw shows the new choice in brackets two cells after the caption "Board BG".
    EXPECT_EQ(screen.text(0, MENU_Y, 22), "  Board BG  [bullet]  ");
    EXPECT_EQ(screen.text(0, MENU_Y + 1, 12), "  Other     ");
}
