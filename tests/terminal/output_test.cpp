/*
 * Unit tests of the terminal output primitives on the fake platform. Each test sets fields of the
 * global terminal state, calls a primitive, and compares the exact bytes flushed with the tracked
 * cursor, margin, content bottom or flags afterwards. The helpers flush and take the output in one
 * step, and they place the tracked cursor without writing, so relative moves start from a known
 * position.
 */
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <string>

namespace {

// The bytes of one drawing step, as the terminal receives them.
std::string flushed()
{
    // Tests call this and drop the result to start clean after a setup step, as after select_area
    // below.
    flush_output();
    return fake_take_output();
}

void place_cursor(int x, int y)
{
    terminal.cursor_x = static_cast<int8_t>(x);
    terminal.cursor_y = static_cast<int8_t>(y);
}

}  // namespace

using CursorMoves = BlokfallTest;

TEST_F(CursorMoves, WritesRelativeMovesHorizontalFirst)
{
    struct Case {
        int x, y;
        const char* bytes;
    };
    // All start at (10, 5): the column move is written before the row move, and nothing at all
    // when the cursor is already there; (15, 2) gives 5 right, then 3 up.
    const Case cases[] = {
        {10, 5, ""},
        {7, 7, "\033[3D\033[2B"},
        {12, 5, "\033[2C"},
        {10, 1, "\033[4A"},
        {15, 2, "\033[5C\033[3A"},
        {0, 0, "\033[10D\033[5A"},
    };
    for (const Case& c : cases) {
        place_cursor(10, 5);
        cursor_to(c.x, c.y);
        EXPECT_EQ(flushed(), c.bytes) << c.x << "," << c.y;
        EXPECT_EQ(terminal.cursor_x, c.x);
        EXPECT_EQ(terminal.cursor_y, c.y);
    }
}

TEST_F(CursorMoves, MoveToAddsMarginAndAreaOrigin)
{
    terminal.margin = 3;
    select_area(AREA_FIELD_1, 2, 1);  // single player: origin column 11
    // From (0, 0) the column is 2 + margin 3 + origin 11 = 16, while row 1 gets nothing added;
    // get_cursor then answers inside the area.
    EXPECT_EQ(flushed(), "\033[16C\033[1B");
    int x = 0, y = 0;
    get_cursor(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST_F(CursorMoves, SkipColumnsMovesRight)
{
    place_cursor(4, 2);
    skip_columns(20);
    EXPECT_EQ(flushed(), "\033[20C");
    EXPECT_EQ(terminal.cursor_x, 24);
}

TEST_F(CursorMoves, NewLineIndentsFromColumnZero)
{
    terminal.margin = 2;
    select_area(AREA_FIELD_1, 0, 0);
    flushed();
    new_line(3);  // 3 + margin 2 + origin 11
    // The newline leaves the cursor on column 0 of the next row, so the indent is one rightward
    // move from there.
    EXPECT_EQ(flushed(), "\n\033[16C");
    EXPECT_EQ(terminal.cursor_x, 16);
    EXPECT_EQ(terminal.cursor_y, 1);

    terminal.margin = 0;
    select_area(AREA_SCREEN, 5, 1);
    flushed();
    new_line(0);
    EXPECT_EQ(flushed(), "\n");
    EXPECT_EQ(terminal.cursor_x, 0);
    EXPECT_EQ(terminal.cursor_y, 2);
}

TEST_F(CursorMoves, NewLineBelowTextPushesContentBottomDown)
{
    struct Case {
        int x, y, bottom_before, bottom_after;
    };
    // The content bottom becomes the row below text just written on (6 gives 7) when it lay above
    // that; a cursor at column 1 wrote nothing, and 0 is kept.
    const Case cases[] = {
        {10, 6, 5, 7},  // text on row 6 reaches below the content
        {10, 6, 7, 7},  // already inside
        {1, 6, 5, 5},   // cursor at the start of the line: nothing written
        {10, 6, 0, 0},  // no title shown
    };
    for (const Case& c : cases) {
        place_cursor(c.x, c.y);
        terminal.content_bottom = static_cast<int8_t>(c.bottom_before);
        new_line(0);
        EXPECT_EQ(terminal.content_bottom, c.bottom_after) << c.x << "," << c.bottom_before;
    }
}

TEST_F(CursorMoves, IsOffScreenCountsOriginAndMargin)
{
    terminal.margin = 10;
    select_area(AREA_FIELD_2, 0, 0);  // origin 35
    // Column 34 lands on 34 + 35 + 10 = 79, the last column, while 35 lands on 80; row 19 is still
    // shown, row 20 is not.
    EXPECT_FALSE(is_off_screen(34, 19));
    EXPECT_TRUE(is_off_screen(35, 0));
    EXPECT_TRUE(is_off_screen(0, 20));
}

using PutString = BlokfallTest;

TEST_F(PutString, IsCutBeforeTheLastColumn)
{
    struct Case {
        int x;
        const char* s;
        const char* bytes;
        int result;
        int x_after;
    };
    // Nothing is written to column 79: from 75 only four letters fit, and from 79 none. The result
    // is 1 when anything was written; "\b->" from 10 ends at 11.
    const Case cases[] = {
        {0, "Score", "Score", 1, 5},
        {74, "Score", "Score", 1, 79},
        {75, "Score", "Scor", 1, 79},
        {77, "Score", "Sc", 1, 79},
        {78, "Score", "S", 1, 79},
        {79, "Score", "", 0, 79},
        {10, "", "", 0, 10},
        {10, "\b->", "\b->", 1, 11},
    };
    for (const Case& c : cases) {
        place_cursor(c.x, 0);
        EXPECT_EQ(put_string(c.s), c.result) << c.x << " " << c.s;
        EXPECT_EQ(flushed(), c.bytes) << c.x << " " << c.s;
        EXPECT_EQ(terminal.cursor_x, c.x_after) << c.x << " " << c.s;
    }
}

TEST_F(PutString, SendsLatin1AsUtf8OneColumnEach)
{
    put_string("J\xF6rg\xE9");
    EXPECT_EQ(flushed(), "J\xC3\xB6rg\xC3\xA9");
    EXPECT_EQ(terminal.cursor_x, 5);
}

TEST_F(PutString, DoesNotTranslateLineDrawingAfterTheFirstCharacter)
{
    terminal.flags = 0;
    // With flags 0, where put_char draws a flagged l, q or k as a box line, the unflagged string
    // still goes out byte for byte.
    put_string("lqk");
    EXPECT_EQ(flushed(), "lqk");
}

using PutNumber = BlokfallTest;

TEST_F(PutNumber, WritesSpaceBackspaceThenTheText)
{
    place_cursor(20, 3);
    // A space and a backspace go before the text, and the result counts the columns the text
    // takes: " 07 " is 4 and " 1234567 " is 9, since the width 6 is only a minimum.
    EXPECT_EQ(put_number(" %02d ", 7), 4);
    EXPECT_EQ(flushed(), " \b 07 ");
    EXPECT_EQ(terminal.cursor_x, 24);

    EXPECT_EQ(put_number("%d", -123), 4);
    EXPECT_EQ(flushed(), " \b-123");
    EXPECT_EQ(terminal.cursor_x, 28);

    EXPECT_EQ(put_long(" %06ld ", 1234567), 9);
    EXPECT_EQ(flushed(), " \b 1234567 ");
    EXPECT_EQ(terminal.cursor_x, 37);
}

using PutChar = BlokfallTest;

TEST_F(PutChar, LineDrawingLettersInUtf8AndAscii)
{
    struct Case {
        char letter;
        const char* glyph;
        const char* ascii;
    };
    // Each drawing letter is a box-drawing glyph in UTF-8 mode and an ASCII character under
    // TERM_ASCII, one column either way; an unknown letter such as z goes out as itself or as +.
    const Case cases[] = {
        {'l', "\u250C", "+"}, {'m', "\u2514", "+"}, {'k', "\u2510", "+"},
        {'j', "\u2518", "+"}, {'n', "\u253C", "+"}, {'q', "\u2500", "-"},
        {'x', "\u2502", "|"}, {'t', "\u251C", "+"}, {'u', "\u2524", "+"},
        {'v', "\u2534", "+"}, {'w', "\u252C", "+"}, {'a', "\u2592", "#"},
        {'h', "\u2591", " "}, {'~', "\u00B7", "."}, {'-', "\u2191", "^"},
        {' ', " ", " "},      {'z', "z", "+"},
    };
    for (const Case& c : cases) {
        DrawChar letter = static_cast<DrawChar>(DRAWING_FLAG | c.letter);
        terminal.flags = 0;
        place_cursor(0, 0);
        put_char(letter);
        EXPECT_EQ(flushed(), c.glyph) << c.letter;
        EXPECT_EQ(terminal.cursor_x, 1) << c.letter;

        terminal.flags = TERM_ASCII;
        place_cursor(0, 0);
        put_char(letter);
        EXPECT_EQ(flushed(), c.ascii) << c.letter;
        EXPECT_EQ(terminal.cursor_x, 1) << c.letter;
    }
}

TEST_F(PutChar, LightShadeBecomesSpaceInBlockStyles)
{
    struct Case {
        uint16_t flags;
        const char* bytes;
    };
    // The light shade turns blank under TERM_BLOCK_BG or TERM_ZK, even with TERM_ASCII added, and
    // stays a shade with flags 0 or TERM_ZK_BG.
    const Case cases[] = {
        {0, "\u2591"},
        {TERM_BLOCK_BG, " "},
        {TERM_ZK, " "},
        {TERM_ZK_BG, "\u2591"},
        {TERM_ASCII | TERM_BLOCK_BG, " "},
    };
    for (const Case& c : cases) {
        terminal.flags = c.flags;
        put_char(DRAWING_FLAG | 'h');
        EXPECT_EQ(flushed(), c.bytes) << c.flags;
    }
}

TEST_F(PutChar, PlainBytesAndTheBackspace)
{
    place_cursor(5, 0);
    put_char('A');
    // Widened through a signed char, 0xE9 becomes negative, yet it still goes out as the two UTF-8
    // bytes of 0xE9.
    put_char(static_cast<DrawChar>(static_cast<char>(0xE9)));  // a sign-widened byte
    put_char(0xFC);
    EXPECT_EQ(terminal.cursor_x, 8);
    put_char('\b');
    EXPECT_EQ(terminal.cursor_x, 7);
    EXPECT_EQ(flushed(), "A\xC3\xA9\xC3\xBC\b");
}

TEST_F(PutChar, RepeatWritesNTimes)
{
    terminal.flags = 0;
    EXPECT_EQ(put_repeat(DRAWING_FLAG | 'q', 3), 3);
    EXPECT_EQ(flushed(), "\u2500\u2500\u2500");
    EXPECT_EQ(terminal.cursor_x, 3);
    EXPECT_EQ(put_repeat('*', 0), 0);
    EXPECT_EQ(flushed(), "");
}

TEST_F(PutChar, PrintableCharacters)
{
    EXPECT_TRUE(is_printable(' '));
    EXPECT_TRUE(is_printable('~'));
    // Only space through tilde are printable until set_term_latin1 admits high bytes such as 0xE9,
    // signed or not; 0x9F stays unprintable.
    EXPECT_FALSE(is_printable(127));
    EXPECT_FALSE(is_printable(31));
    EXPECT_FALSE(is_printable(0xE9));
    set_term_latin1(true);
    EXPECT_TRUE(is_printable(0xE9));
    EXPECT_TRUE(is_printable(static_cast<char>(0xE9)));
    EXPECT_FALSE(is_printable(0x9F));
}

using Clearing = BlokfallTest;

TEST_F(Clearing, ClearRectBlanksEachRow)
{
    clear_rect(2, 1, 3, 2);
    // The attributes are reset, then each row gets its blanks, with rows after the first reached
    // by a newline and an indent; the cursor ends after the last blank.
    EXPECT_EQ(flushed(), "\033[m\033[2C\033[1B   \n\033[2C   ");
    EXPECT_EQ(terminal.cursor_x, 5);
    EXPECT_EQ(terminal.cursor_y, 2);

    clear_rect(0, 5, 0, 0);  // at least one row
    // Zero width and height still clear one row, here with an erase to the line's end; the move
    // from (5, 2) to (0, 5) is 5 left and 3 down.
    EXPECT_EQ(flushed(), "\033[m\033[5D\033[3B\033[K");
}

TEST_F(Clearing, ClearAreaOfThePreviewIsEightByTwo)
{
    clear_area(AREA_PREVIEW_1);  // single player, not tall: origin (1, 15)
    EXPECT_EQ(flushed(), "\033[1C\033[15B\033[m        \n\033[1C        ");
}

TEST_F(Clearing, ClearScreenStopsAt21RowsOn22And23Lines)
{
    struct Case {
        int lines, rows;
    };
    // 22 and 23 lines clear only 21 rows, while 20 and 25 lines clear all of theirs; each row
    // after the first is a newline and an erase to the line's end.
    for (Case c : {Case{20, 20}, Case{22, 21}, Case{23, 21}, Case{25, 25}}) {
        reset_terminal();
        set_screen_height(c.lines);
        terminal.margin = 5;
        clear_area(AREA_SCREEN);
        EXPECT_EQ(terminal.margin, 0);
        // The screen area is selected before the margin goes.
        std::string expected = "\033[5C\033[m\033[5D\033[K";
        for (int row = 1; row < c.rows; ++row)
            expected += "\n\033[K";
        EXPECT_EQ(flushed(), expected) << c.lines;
    }
}

TEST_F(Clearing, LineEmptiedFromItsStartShortensTheContent)
{
    struct Case {
        int x, y, bottom_before, bottom_after;
    };
    const Case cases[] = {
        {2, 6, 9, 6},
        {3, 6, 9, 9},  // not from the start of the line
        {2, 4, 9, 9},  // the title rows stay
        {2, 9, 9, 9},
    };
    for (const Case& c : cases) {
        place_cursor(c.x, c.y);
        terminal.content_bottom = static_cast<int8_t>(c.bottom_before);
        clear_to_eol();
        EXPECT_EQ(terminal.content_bottom, c.bottom_after) << c.x << "," << c.y;
    }
    EXPECT_EQ(flushed(), "\033[K\033[K\033[K\033[K");
}

using Attributes = BlokfallTest;

TEST_F(Attributes, StyleCodesPerMode)
{
    constexpr uint16_t COLOUR = 0;
    struct Case {
        uint16_t flags;
        int code;
        const char* bytes;
    };
    // Mostly a reset or a background comes first and the foreground with its intensity last, but
    // black on a colour puts the foreground first (14). Codes 15 and 25 write nothing, TERM_MONO
    // keeps only bold, TERM_ZK drops the background and the reset, and TERM_BLOCK_BG shows style 3
    // in reverse video.
    const Case cases[] = {
        {COLOUR, 1, "\033[41m\033[1;31m"},
        {COLOUR, 3, "\033[43m\033[1;33m"},
        {COLOUR, 7, "\033[47m\033[1;37m"},
        {TERM_LIGHT_BG, 7, "\033[40m\033[1;30m"},
        {COLOUR, 8, "\033[m\033[1;35m"},
        {TERM_LIGHT_BG, 8, "\033[m\033[0;35m"},
        {COLOUR, 9, "\033[44m\033[1;37m"},
        {COLOUR, 10, "\033[m\033[0;34m"},
        {TERM_LIGHT_BG, 10, "\033[m\033[0;36m"},
        {COLOUR, 11, "\033[m\033[0;34m"},
        {COLOUR, 13, "\033[m\033[1;31m"},
        {COLOUR, 14, "\033[0;30m\033[42m"},
        {COLOUR, 16, "\033[m\033[1;30m"},
        {COLOUR, 17, "\033[m\033[1;31m"},
        {COLOUR, 22, "\033[m\033[1;36m"},
        {COLOUR, 23, "\033[m\033[1m"},
        {COLOUR, 24, "\033[44m\033[1;37m"},
        {COLOUR, 15, ""},
        {COLOUR, 25, ""},
        {TERM_MONO, 8, "\033[1m"},
        {TERM_MONO, 11, ""},
        {TERM_MONO, 3, ""},
        {TERM_MONO, 23, ""},
        {TERM_MONO | TERM_ZK, 8, ""},
        {TERM_ZK, 3, "\033[1;33m"},
        {TERM_ZK, 11, "\033[0;34m"},
        {TERM_ZK_BG, 3, "\033[43m\033[1;33m"},
        {TERM_BLOCK_BG, 3, "\033[m\033[0;33m\033[7m"},
        {TERM_BLOCK_BG, 9, "\033[m\033[44m\033[1;37m"},
        {TERM_BLOCK_BG, 11, "\033[m\033[0;34m"},
    };
    for (const Case& c : cases) {
        terminal.flags = c.flags;
        set_style(c.code);
        EXPECT_EQ(flushed(), c.bytes) << "flags " << c.flags << " code " << c.code;
    }
}

TEST_F(Attributes, LevelStyleFollowsPlayerOneLevel)
{
    terminal.flags = 0;
    set_style(STYLE_LEVEL_LABELS);  // level 0 until a caller gives one
    EXPECT_EQ(flushed(), "\033[41m\033[1;37m");

    struct Case {
        int level;
        const char* bytes;
    };
    // White on the dark colours, black (never bold: it would turn grey) on
    // the light ones.
    for (Case c : {Case{0, "\033[41m\033[1;37m"}, Case{1, "\033[0;30m\033[42m"},
                   Case{5, "\033[0;30m\033[46m"}, Case{8, "\033[0;30m\033[43m"},
                   Case{9, "\033[44m\033[1;37m"}, Case{10, "\033[45m\033[1;37m"}}) {
        set_layout_level(c.level);
        set_style(STYLE_LEVEL_LABELS);
        EXPECT_EQ(flushed(), c.bytes) << c.level;
    }
    // With two players the labels are white on blue, as at level 9, whatever level was set last.
    set_layout_two_players(true);
    set_style(STYLE_LEVEL_LABELS);
    EXPECT_EQ(flushed(), "\033[44m\033[1;37m");
}

TEST_F(Attributes, SetColoursWithDefaultBackground)
{
    terminal.flags = 0;
    set_colours(-1, 2, '0');
    // A background of -1 writes a reset in place of a background code, and the third argument is
    // the intensity digit.
    EXPECT_EQ(flushed(), "\033[m\033[0;32m");
    terminal.flags = TERM_BLOCK_BG;
    set_colours(-1, 2, '1');
    EXPECT_EQ(flushed(), "\033[m\033[1;32m");
    terminal.flags = TERM_ZK | TERM_BLOCK_BG;
    // With TERM_ZK and TERM_BLOCK_BG, the same colour for both becomes a foreground plus reverse
    // video.
    set_colours(4, 4, '1');
    EXPECT_EQ(flushed(), "\033[0;34m\033[7m");
}

TEST_F(Attributes, PlainAttributes)
{
    attr_normal();
    attr_reverse();
    attr_underline();
    attr_bold();
    EXPECT_EQ(flushed(), "\033[m\033[7m\033[4m\033[1m");
    terminal.flags = TERM_MONO | TERM_ZK;
    attr_bold();
    EXPECT_EQ(flushed(), "");
}

using ParkCursor = BlokfallTest;

TEST_F(ParkCursor, GoesBelowTheContentOrTheLayout)
{
    struct Case {
        int lines, content_bottom, row;
    };
    // Without a content bottom the cursor parks on the last line, except that 22 and 23 lines park
    // on row 20; a content bottom of 7 parks on row 7.
    const Case cases[] = {
        {20, 0, 19}, {21, 0, 20}, {22, 0, 20}, {23, 0, 20},
        {24, 0, 23}, {25, 0, 24}, {25, 7, 7},
    };
    for (const Case& c : cases) {
        set_screen_height(c.lines);
        terminal.content_bottom = static_cast<int8_t>(c.content_bottom);
        place_cursor(6, 2);
        park_cursor();
        EXPECT_EQ(fake_take_output(), "\033[6D\033[" + std::to_string(c.row - 2) + "B")
            << c.lines << " " << c.content_bottom;
        EXPECT_EQ(terminal.cursor_x, 0);
        EXPECT_EQ(terminal.cursor_y, c.row);
    }
}

TEST_F(ParkCursor, FlushesOnlyThere)
{
    put_string("abc");
    // put_string stays buffered, and park_cursor sends it together with its own move: 3 back to
    // column 0 and down to row 19.
    EXPECT_EQ(fake_output(), "");
    terminal.content_bottom = 0;
    park_cursor();
    EXPECT_EQ(fake_take_output(), "abc\033[3D\033[19B");
}

using TermLifecycle = BlokfallTest;

TEST_F(TermLifecycle, StartSwitchesToRawModeTheAlternateScreenAndAHiddenCursor)
{
    term_start();
    EXPECT_TRUE(fake_raw_mode());
    EXPECT_EQ(fake_take_output(), "\033[?1049h\033[?25l");
}

TEST_F(TermLifecycle, StopWritesItsSequencesOnce)
{
    set_screen_height(25);
    terminal.content_bottom = 0;
    place_cursor(5, 3);
    term_start();
    put_string("x");
    term_stop();
    // The writer sends the game's last bytes shorter (the reset is left out,
    // as the attributes never changed); then the shell's screen and the
    // cursor come back.
    EXPECT_EQ(fake_take_output(), "\033[?1049h\033[?25lx\r\033[21B \n\033[m\033[?25h\033[?1049l");
    EXPECT_FALSE(fake_raw_mode());
    EXPECT_EQ(terminal.flags, TERM_STOPPED);

    // After the first stop the flags are exactly TERM_STOPPED; a second stop writes nothing and
    // leaves the output buffer empty.
    term_stop();
    EXPECT_EQ(fake_take_output(), "");
    EXPECT_EQ(terminal.output, "");
}

TEST_F(Attributes, BlockLetterReadsOnTheBlocksBackground)
{
    struct Case {
        uint16_t flags;
        int colour;
        const char* bytes;  // empty: the block's own attributes stay
    };
    // Dark colours get bold white, while yellow, cyan and white get black; under TERM_LIGHT_BG
    // white gets bold white on black, and TERM_MONO, TERM_BLOCK_BG and TERM_ZK write nothing.
    const Case cases[] = {
        {0, COLOUR_RED, "\033[41m\033[1;37m"},
        {0, COLOUR_YELLOW, "\033[0;30m\033[43m"},   // the background after the reset of intensity 0
        {0, COLOUR_CYAN, "\033[0;30m\033[46m"},
        {0, COLOUR_WHITE, "\033[0;30m\033[47m"},
        {TERM_LIGHT_BG, COLOUR_WHITE, "\033[40m\033[1;37m"},   // the white block is black there
        {TERM_ZK_BG, COLOUR_BLUE, "\033[44m\033[1;37m"},
        {TERM_MONO, COLOUR_RED, ""},
        {TERM_BLOCK_BG, COLOUR_RED, ""},
        {TERM_ZK, COLOUR_RED, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", colour " << c.colour);
        terminal.flags = c.flags;
        EXPECT_EQ(set_block_letter_style(c.colour), *c.bytes != '\0');
        EXPECT_EQ(flushed(), c.bytes);
    }
}
