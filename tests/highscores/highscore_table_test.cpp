/*
 * Tests the in-memory highscore table and its display. The first tests cover how insert_highscore
 * orders entries, turns away non-positive scores and copies, and keeps HIGHSCORE_COUNT slots. The
 * rest cover how format_highscore_list and highscore_printout lay rows out in fixed 32-byte
 * columns, and how names are shown under different locale settings. Each test inserts into the
 * shared table and reads the result back through table_words, display_name or the formatted text.
 */
#include <array>
#include <cstring>
#include <string>

#include "config/config.h"
#include "highscore_fixture.h"

namespace {

using HighscoreTable = BlokfallTest;

// Scores of zero or below are never inserted, even into an empty table; a score of 1 is enough.
TEST_F(HighscoreTable, EmptyTableTakesAnyPositiveScore)
{
    insert_highscore(make_entry("ZERO", 0));
    insert_highscore(make_entry("MINUS", -5));
    EXPECT_TRUE(highscore_table_empty());
    insert_highscore(make_entry("ONE", 1));
    EXPECT_EQ(table_words(), (Words{"ONE 1"}));
}

// Entries are kept by descending score. A new entry goes after every entry with the same score, so
// DORA lands behind ANNA and BERT.
TEST_F(HighscoreTable, EqualScoresKeepTheirArrivalOrder)
{
    insert_highscore(make_entry("ANNA", 5000));
    insert_highscore(make_entry("BERT", 5000));
    insert_highscore(make_entry("CARL", 7000));
    insert_highscore(make_entry("DORA", 5000));
    insert_highscore(make_entry("EVA", 6000));
    EXPECT_EQ(table_words(), (Words{"CARL 7000", "EVA 6000", "ANNA 5000", "BERT 5000", "DORA 5000"}));
}

// A copy is an entry whose name, score and lines all match; the levels are not compared. The
// second ANNA is dropped, and slot 1 keeps the first ANNA's start level of 0.
TEST_F(HighscoreTable, SameNameScoreAndLinesIsACopyWhateverTheLevels)
{
    insert_highscore(make_entry("ANNA", 5000, 0, 3, 25));
    insert_highscore(make_entry("ANNA", 5000, 5, 9, 25));     // other levels: a copy
    insert_highscore(make_entry("ANNA", 5000, 0, 3, 26));     // other lines
    insert_highscore(make_entry("ANNE", 5000, 0, 3, 25));     // other name
    insert_highscore(make_entry("ANNA", 5001, 0, 3, 25));     // other score
    EXPECT_EQ(table_words(), (Words{"ANNA 5001", "ANNA 5000", "ANNA 5000", "ANNE 5000"}));
    EXPECT_EQ(highscore_table[1].lines, 25);
    EXPECT_EQ(highscore_table[1].start_level, 0);
    EXPECT_EQ(highscore_table[2].lines, 26);
}

// All ten slots are full, with 11000 at the bottom. An equal score is turned away, and 11001
// replaces J. BEST at the top then pushes BETTER off the end, leaving I 12000 last.
TEST_F(HighscoreTable, EleventhResultMustBeatTheTenth)
{
    for (int i = 0; i < HIGHSCORE_COUNT; ++i)
        insert_highscore(make_entry(std::string(1, char('A' + i)), 20000 - 1000 * i));
    ASSERT_EQ(highscore_table[9].score, 11000);

    insert_highscore(make_entry("EQUAL", 11000));
    EXPECT_EQ(std::string(highscore_table[9].name.data()), "J");

    insert_highscore(make_entry("BETTER", 11001));
    EXPECT_EQ(std::string(highscore_table[9].name.data()), "BETTER");
    EXPECT_EQ(std::string(highscore_table[8].name.data()), "I");

    insert_highscore(make_entry("BEST", 30000));
    EXPECT_EQ(table_words().front(), "BEST 30000");
    EXPECT_EQ(table_words().back(), "I 12000");
}

using HighscoreList = BlokfallTest;

// Without LOCALE_LATIN1 the accented bytes of a stored name come out as plain letters, as ASA and
// AOU! show. With it, the name is shown as stored.
TEST_F(HighscoreList, NamesWithoutLatin1UsePlainLetters)
{
    insert_highscore(make_entry("\xC5SA", 3000));
    insert_highscore(make_entry("\xC4\xD6\xDC!", 2000));
    locale_flags = LOCALE_BRITISH;
    EXPECT_EQ(display_name(0), "ASA");
    EXPECT_EQ(display_name(1), "AOU!");
    locale_flags = LOCALE_BRITISH | LOCALE_LATIN1;
    EXPECT_EQ(display_name(0), "\xC5SA");
    EXPECT_EQ(display_name(1), "\xC4\xD6\xDC!");
}

// Each row takes 32 bytes in fixed columns. The accented name shows with plain letters, as OZIL,
// under the fixture's locale.
TEST_F(HighscoreList, RowsKeepTheirColumns)
{
    insert_highscore(make_entry("ANNA", 123456, 0, 5, 42));
    insert_highscore(make_entry("\xD6ZIL", 12000, 9, 10, 100));
    std::array<char, HIGHSCORE_LIST_SIZE> buffer;
    // Filling the buffer with '#' makes EXPECT_STREQ show whether the text really ends in NUL
    // after the last row.
    buffer.fill('#');
    ASSERT_EQ(format_highscore_list(buffer), 2);
    EXPECT_STREQ(buffer.data(),
                 " 1. ANNA     123456  0-5    42 \n"
                 " 2. OZIL      12000  9-10  100 \n");
}

// Ten rows fill HIGHSCORE_LIST_SIZE exactly. There are nine rows of 32 bytes, then a last row that
// drops the space before its LF, which leaves the final byte for NUL.
TEST_F(HighscoreList, TenRowsFillTheBufferExactly)
{
    for (int i = 0; i < HIGHSCORE_COUNT; ++i)
        insert_highscore(make_entry("P" + std::to_string(i), 50000 - i, 1, 2, i));
    std::array<char, HIGHSCORE_LIST_SIZE> buffer;
    ASSERT_EQ(format_highscore_list(buffer), 10);
    std::string text(buffer.data());
    ASSERT_EQ(text.size(), size_t{HIGHSCORE_LIST_SIZE - 1});
    EXPECT_EQ(text.substr(0, 32), " 1. P0        50000  1-2     0 \n");
    EXPECT_EQ(text.substr(9 * 32), "10. P9        49991  1-2     9\n");
}

// A ten-digit score pushes the later columns right, and the row is cut at 32 bytes. MAXIMUM's
// lines count is lost, but the row still ends in LF, and the next row is unaffected.
TEST_F(HighscoreList, WideNumbersAreCutAtTheRowEnd)
{
    insert_highscore(make_entry("MAXIMUM", 2147483647, 10, 127, 32767));
    insert_highscore(make_entry("NEXT", 1000, 0, 0, 1));
    std::array<char, HIGHSCORE_LIST_SIZE> buffer;
    ASSERT_EQ(format_highscore_list(buffer), 2);
    EXPECT_STREQ(buffer.data(),
                 " 1. MAXIMUM 2147483647  10-127 \n"
                 " 2. NEXT       1000  0-0     1 \n");
}

// highscore_printout adds a heading row above the list, or gives only the message when the table
// is empty.
TEST_F(HighscoreList, PrintoutHasAHeadingOrSaysThereIsNone)
{
    EXPECT_EQ(highscore_printout(), "No saved scores\n");
    insert_highscore(make_entry("ANNA", 123456, 0, 5, 42));
    EXPECT_EQ(highscore_printout(),
              "    Name      Score  Lvl  Lines\n"
              " 1. ANNA     123456  0-5    42 \n");
}

}  // namespace

namespace {

// The printed list holds the accented letters as the screen sends them,
// UTF-8, except where the locale names Latin-1 as its character set.
TEST_F(HighscoreList, PrintoutSendsAccentedLettersInTheLocalesCharacterSet)
{
    struct Case {
        const char* lang;
        const char* name;  // as printed
    };
    const Case cases[] = {
        {"C", "\xC3\x85SA\xC3\x9C"},
        {"de_DE", "\xC3\x85SA\xC3\x9C"},
        {"de_DE.ISO-8859-1", "\xC5SA\xDC"},
        {"C.UTF-8", "ASAU"},   // no Latin-1 on a UTF-8 locale: as the screen shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Everything is reset for each case, so the locale read for one case does not carry into
        // the next.
        reset_all_subsystems();
        fake_set_env("LANG", c.lang);
        read_locale();
        insert_highscore(make_entry("\xC5SA\xDC", 20000, 0, 5, 42));
        // Skips the 32-byte heading to reach the first row.
        std::string row = highscore_printout().substr(32);
        EXPECT_EQ(row.substr(0, 4 + std::strlen(c.name)), std::string(" 1. ") + c.name);
        EXPECT_NE(row.find("20000  0-5    42 \n"), std::string::npos) << row;
    }
}

}  // namespace
