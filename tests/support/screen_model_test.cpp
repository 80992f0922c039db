/*
 * Feeds ScreenModel short byte strings and checks the resulting cells, attributes, scrolling and
 * the count of sequences it does not understand.
 */
#include "support/screen_model.h"

#include <gtest/gtest.h>

TEST(ScreenModel, NewlineReturnsAndRelativeMovesAreClampedToTheGrid)
{
    ScreenModel screen(10, 3);
    // 5A from row 1 stops at row 0 and X goes to column 5; 20C stops at column 9, and 2B at row 2,
    // where Y fills column 9; 4D then lands on 5, Z is written there, and \b steps back so that W
    // replaces it.
    screen.feed("ab\ncd\033[5A\033[3CX\033[20C\033[2BY\033[4DZ\bW");
    EXPECT_EQ(screen.row_text(0), "ab   X    ");
    EXPECT_EQ(screen.row_text(1), "cd        ");
    EXPECT_EQ(screen.row_text(2), "     W   Y");
    EXPECT_EQ(screen.unknown_sequences, 0);
}

TEST(ScreenModel, ColoursAndAttributesStickToTheCellsWritten)
{
    ScreenModel screen(6, 1);
    screen.feed("\033[42m\033[1;33mA\033[7mB\033[mC\033[4mD");
    EXPECT_EQ(screen.cell(0, 0).bg, 2);
    EXPECT_EQ(screen.cell(0, 0).fg, 3);
    EXPECT_TRUE(screen.cell(0, 0).bold);
    EXPECT_TRUE(screen.cell(1, 0).reverse);
    EXPECT_EQ(screen.cell(2, 0).fg, DEFAULT_COLOUR);
    EXPECT_FALSE(screen.cell(2, 0).bold);
    EXPECT_TRUE(screen.cell(3, 0).underline);
}

TEST(ScreenModel, GlyphTakesOneColumnAndEraseClearsToLineEnd)
{
    ScreenModel screen(5, 2);
    screen.feed("\u250C\u2500xyz\n12345\033[3D\033[K");
    EXPECT_EQ(screen.row_text(0), "\u250C\u2500xyz");
    EXPECT_EQ(screen.row_text(1), "1    ");
}

TEST(ScreenModel, NewlineOnTheLastRowScrollsAndStrangeSequencesAreCounted)
{
    ScreenModel screen(3, 2);
    screen.feed("a\nb\nc\033[2J\033[5m\x01");
    EXPECT_EQ(screen.row_text(0), "b  ");
    EXPECT_EQ(screen.row_text(1), "c  ");
    EXPECT_EQ(screen.unknown_sequences, 3);
}
