#include "drawing/drawing.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"

#include <string>

namespace {

std::string flushed()
{
    flush_output();
    return fake_take_output();
}

}  // namespace

using FrameLanguage = BlokfallTest;

TEST_F(FrameLanguage, LineLettersRepeatsAndFlaggedSpaces)
{
    struct Case {
        const char* s;
        int n;
        bool ascii;
        const char* bytes;
        int columns;
    };
    // N repeats the previous letter n times, but at least once: n of 0 or 1 both draw one 'q'.
    // Letters outside the drawing set, such as '*', '|', '_' and 'P', are drawn as they are. 'h'
    // draws a shade, or a space in ASCII. A pattern without N ignores n.
    const Case cases[] = {
        {"lqNk", 0, false, "┌─┐", 3},
        {"lqNk", 1, false, "┌─┐", 3},
        {"lqNk", 8, false, "┌────────┐", 10},
        {"lqNk", 4, true, "+----+", 6},
        {"x Nx", 3, false, "│   │", 5},
        {"x Nx", 3, true, "|   |", 5},
        {"m*Nj", 20, false, "└********************┘", 22},
        {"|_N|", 8, false, "|________|", 10},
        {"lqN ", 2, false, "┌── ", 4},
        {" qNk", 3, false, " ───┐", 5},
        {"xhNx", 2, false, "│░░│", 4},
        {"xhNx", 2, true, "|  |", 4},
        {"tqNu", 2, true, "+--+", 4},
        {"P", 5, false, "P", 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh terminal, so the cursor column counts only this case's
        // output.
        reset_terminal();
        terminal.flags = c.ascii ? TERM_ASCII : 0;
        draw_frame_line(c.s, c.n);
        EXPECT_EQ(flushed(), c.bytes) << c.s << " n=" << c.n << " ascii=" << c.ascii;
        EXPECT_EQ(terminal.cursor_x, c.columns) << c.s << " n=" << c.n;
    }
}

TEST_F(FrameLanguage, LeadingBackslashStartsOnTheNextRow)
{
    terminal.flags = 0;
    move_to(9, 12);
    flushed();
    // A leading backslash moves down one row before drawing. A digit after a backslash moves down
    // that many rows and repeats the previous row in each row passed. Here the bars stand on rows
    // 13 to 19, each one reached by one column back and one row down.
    draw_frame("\\x\\6x", 0, 9, 12);
    std::string expected = "\033[1B";
    for (int i = 0; i < 6; ++i)
        expected += "│\033[1D\033[1B";
    expected += "│";
    EXPECT_EQ(flushed(), expected);
    EXPECT_EQ(terminal.cursor_x, 10);
    EXPECT_EQ(terminal.cursor_y, 19);
}

TEST_F(FrameLanguage, MultiLineFrameOnScreen)
{
    ScreenModel screen(30, 22);
    move_to(5, 0);
    // Row 1 is " x Nx", "\2" repeats it on row 2, and the "|_N|" row lands on row 3.
    draw_frame("lqNk\\x Nx\\2|_N|", 8, 5, 0);
    move_to(20, 0);
    // The bars fall on row 0, rows 1–8 as repeats, row 9, rows 10–17, row 18 and row 19. That
    // makes 20 rows, so row 20 stays blank.
    draw_frame("x\\9x\\9x\\x", 0, 20, 0);
    screen.feed(flushed());
    EXPECT_EQ(screen.text(5, 0, 10), "+--------+");
    EXPECT_EQ(screen.text(5, 1, 10), "|        |");
    EXPECT_EQ(screen.text(5, 2, 10), "|        |");
    EXPECT_EQ(screen.text(5, 3, 10), "|________|");
    EXPECT_EQ(screen.text(5, 4, 10), "          ");
    for (int row = 0; row < 20; ++row)
        EXPECT_EQ(screen.text(20, row, 1), "|") << row;
    EXPECT_EQ(screen.text(20, 20, 1), " ");
}

// A row shows at most seven characters. The rest of the pattern up to the next backslash is
// dropped, and the following row still starts on the next line.
TEST_F(FrameLanguage, LinesAreAtMostSevenCharacters)
{
    ScreenModel screen(20, 3);
    draw_frame("ABCDEFGHI\\Z", 0, 0, 0);
    screen.feed(flushed());
    EXPECT_EQ(screen.text(0, 0, 9), "ABCDEFG  ");
    EXPECT_EQ(screen.text(0, 1, 2), "Z ");
}

using Boxes = BlokfallTest;

TEST_F(Boxes, BoxOverwritesItsInside)
{
    ScreenModel screen(12, 6);
    move_to(0, 2);
    put_string("XXXXXXXXXX");
    // The box spans columns 2–7 and rows 1–4. The X characters under its inside are overwritten
    // with spaces, and those outside it stay.
    draw_box(2, 1, 6, 4, nullptr);
    screen.feed(flushed());
    EXPECT_EQ(screen.row_text(1), "  +----+    ");
    EXPECT_EQ(screen.row_text(2), "XX|    |XX  ");
    EXPECT_EQ(screen.row_text(3), "  |    |    ");
    EXPECT_EQ(screen.row_text(4), "  +----+    ");
    EXPECT_EQ(screen.row_text(5), "            ");
}

TEST_F(Boxes, TitleIsCentredInReverseVideo)
{
    struct Case {
        const char* title;
        const char* top;
    };
    // The inner width is 10. " Hi " takes 4 columns and leaves 6, split 3 and 3. " Abc " takes 5
    // and leaves 5, and the extra dash goes to the right.
    for (Case c : {Case{"Hi", "┌─── Hi ───┐"}, Case{"Abc", "┌── Abc ───┐"}}) {
        reset_terminal();
        terminal.flags = 0;
        ScreenModel screen(14, 4);
        draw_box(0, 0, 12, 3, c.title);
        screen.feed(flushed());
        EXPECT_EQ(screen.text(0, 0, 12), c.top);
        EXPECT_EQ(screen.text(0, 1, 12), "│          │");
        EXPECT_EQ(screen.text(0, 2, 12), "└──────────┘");
        EXPECT_TRUE(screen.cell(0, 0).reverse);
        EXPECT_TRUE(screen.cell(11, 0).reverse);
        EXPECT_FALSE(screen.cell(0, 1).reverse);
    }
}
