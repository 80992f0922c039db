/*
 * Tests the logo drawing, the showing and hiding of the title and the version title by drawing
 * into a 25-row, 80-column screen model. Each test draws, then calls shown() to have the drawn
 * output replayed into that model. It then checks glyphs, colours and attributes of single cells,
 * and whole blank columns or rows. Some tests also read terminal.output or the fake platform's
 * output bytes, or the margin and content_bottom fields the title code sets.
 */
#include "drawing/drawing.h"
#include "frame/frame.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"

#include <algorithm>
#include <string>

namespace {

class TitleTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        // Cleared after the base SetUp so every test starts with no terminal flags set, whatever
        // the base fixture left there.
        terminal.flags = 0;
    }

    // Passes the test's own screen model to show_drawn and returns the model it hands back. The
    // cell checks that follow read from that model.
    ScreenModel& shown()
    {
        return show_drawn(screen);
    }

    // True when each of the rows top to top + rows - 1 shows a space in this column. A count of
    // zero rows checks nothing and gives true.
    bool column_blank(int column, int top, int rows)
    {
        for (int row = top; row < top + rows; ++row)
            if (screen.cell(column, row).glyph != " ")
                return false;
        return true;
    }

    // Tests that need another size assign a new model here before they draw.
    ScreenModel screen{80, 25};
};

}  // namespace

using Logo = TitleTest;

TEST_F(Logo, SixLettersInTheirColoursWithABlankColumnBetween)
{
    draw_logo(2, 1);
    ScreenModel& s = shown();
    struct Letter {
        int column;
        int colour;
    };
    // Each letter's offset from x, and the background colour its top-left cell carries. With x = 2
    // the first letter's corner is at column 2 with colour 1, and the sixth letter's is at column
    // 29 with colour 3.
    for (Letter letter : {Letter{0, 1}, Letter{7, 4}, Letter{12, 6}, Letter{19, 7}, Letter{24, 2},
                          Letter{27, 3}}) {
        // Every letter of the word has a cell in its top-left corner.
        const ScreenCell& corner = s.cell(2 + letter.column, 1);
        EXPECT_EQ(corner.glyph, "▒") << "letter at " << letter.column;
        EXPECT_EQ(corner.bg, letter.colour) << "letter at " << letter.column;
        EXPECT_EQ(s.cell(3 + letter.column, 1).glyph, "░") << "landed-block look";
    }
    // Each gap is the column just before the next letter's offset (6 before 7, 11 before 12, and
    // so on), checked over the logo's three rows.
    for (int gap : {6, 11, 18, 23, 26})
        EXPECT_TRUE(column_blank(2 + gap, 1, 3)) << "gap column " << gap;
    EXPECT_EQ(s.cell(2 + 32, 1).glyph, "░") << "the last letter ends at x + 32";
    // The logo spans columns x to x + 32 and rows y to y + 2. With x = 2 and y = 1, columns 1 and
    // 35 stay blank over rows 0 to 4, and so do rows 0 and 4 entirely.
    EXPECT_TRUE(column_blank(2 + 33, 0, 5));
    EXPECT_TRUE(column_blank(1, 0, 5));
    EXPECT_EQ(s.row_text(0), std::string(80, ' ')) << "three rows high";
    EXPECT_EQ(s.row_text(4), std::string(80, ' ')) << "three rows high";
}

TEST_F(Logo, EndsWithNormalAttributes)
{
    draw_logo(0, 0);
    // Flushed first so that fake_take_output holds every byte the logo wrote. The last three bytes
    // must be the reset-attributes sequence.
    flush_output();
    std::string bytes = fake_take_output();
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\033[m");
}

TEST_F(Logo, LastLetterNarrowsWhenColumnXPlus33IsOffScreen)
{
    struct Case {
        int x;
        int last_column;  // of the last letter
    };
    // On a 40-column screen, x = 6 keeps the full width, ending at 38 = 6 + 32. With x = 7, column
    // x + 33 = 40 is past the edge, and the last letter then ends at 37 = 7 + 30.
    for (Case c : {Case{6, 38}, Case{7, 37}}) {
        SCOPED_TRACE(testing::Message() << "x = " << c.x);
        // Each pass resets everything and sets the flags and width again, so the two cases share
        // no state.
        reset_all_subsystems();
        terminal.flags = 0;
        terminal.screen_columns = 40;
        screen = ScreenModel{40, 5};
        draw_logo(c.x, 0);
        shown();
        bool ends_there = false;
        // Ink in any of the three logo rows at last_column counts as the letter ending there.
        for (int row = 0; row < 3; ++row)
            ends_there = ends_there || screen.cell(c.last_column, row).glyph != " ";
        EXPECT_TRUE(ends_there);
        for (int column = c.last_column + 1; column < 40; ++column)
            EXPECT_TRUE(column_blank(column, 0, 3)) << "column " << column;
    }
}

using Title = TitleTest;

TEST_F(Title, ClaimsFourRowsAndCentresTheLogoForTheMenus)
{
    show_title();
    EXPECT_EQ(terminal.content_bottom, 4);
    // (80 - 34) / 2 = 23 is where the logo's first letter lands: cell (23, 0) has its colour 1 and
    // column 22 stays blank.
    EXPECT_EQ(terminal.margin, (80 - 34) / 2);
    std::string bytes = terminal.output;
    // Four line feeds claim the four rows that content_bottom reports.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 4);
    ScreenModel& s = shown();
    EXPECT_EQ(s.cell(23, 0).bg, 1);
    EXPECT_TRUE(column_blank(22, 0, 5));
}

TEST_F(Title, NoNewRowsWhenTheCursorIsLowAlready)
{
    // With the cursor already on row 6, below the four title rows, the title needs no new rows and
    // writes no line feed.
    cursor_to(0, 6);
    show_title();
    std::string bytes = terminal.output;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 0);
}

TEST_F(Title, HideClearsTheScreenOnceAndSetsTheGameMargin)
{
    show_title();
    shown();
    set_menu_mode(0);
    hide_title();
    ScreenModel& s = shown();
    EXPECT_EQ(terminal.content_bottom, 0);
    // The game margin is (80 - 44) / 2 = 18, and the first 20 rows are cleared.
    EXPECT_EQ(terminal.margin, (80 - 44) / 2);
    for (int row = 0; row < 20; ++row)
        EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << "row " << row;

    // A second hide must write nothing, either to the terminal buffer or to the fake platform's
    // output, so the clearing happens only once.
    hide_title();
    EXPECT_EQ(terminal.output, "");
    EXPECT_EQ(fake_output(), "");
}

TEST_F(Title, FirstHideAtStartClearsTooAsNoTitleHasBeenShown)
{
    set_menu_mode(0);
    hide_title();
    flush_output();
    // The erase-line sequence in the output shows that the screen was cleared even though
    // show_title never ran.
    EXPECT_NE(fake_take_output().find("\033[K"), std::string::npos);
    EXPECT_EQ(terminal.content_bottom, 0);
}

using VersionTitle = TitleTest;

TEST_F(VersionTitle, NameAndVersionInBold)
{
    draw_version_title(19, 4);
    ScreenModel& s = shown();
    const std::string title = " blokfall " BLOKFALL_VERSION " ";
    // The text starts one column left of x, so its leading space is at 18 and the name begins at
    // 19, the cell checked for bold.
    EXPECT_EQ(s.text(18, 4, static_cast<int>(title.size())), title);
    EXPECT_TRUE(s.cell(19, 4).bold);
    EXPECT_FALSE(s.pen.bold) << "normal attributes afterwards";
}
