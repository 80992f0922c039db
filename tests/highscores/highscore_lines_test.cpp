/*
 * Tests the text side of the highscores, using the shared highscore table. It covers the
 * piece-by-piece line reader for DOS-style text, reading encoded entry lines into the table, and
 * writing the table back out as lines. It also covers finding the hiscore section of a
 * configuration file and merging whole files from the fake platform. Each test expects the table
 * to start empty and checks it through table_words, which lists the non-empty entries in table
 * order as "NAME score". Reads merge into the table instead of replacing it, so a test that reads
 * again first calls reset_highscores.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "highscore_fixture.h"

namespace {

// Calls read_line_piece until it returns false and keeps each piece as a string, so a test can
// compare the whole split of a text in one check.
std::vector<std::string> pieces_of(std::string_view text)
{
    LineSource source = text_source(text);
    LinePiece piece;
    std::vector<std::string> pieces;
    while (read_line_piece(source, piece))
        pieces.emplace_back(piece.view());
    return pieces;
}

using HighscoreLines = BlokfallTest;

// The cases pin the DOS text rules. CR is dropped wherever it stands, and LF ends a piece while
// staying in it. A missing final LF still yields the last piece. Ctrl-Z ends the text even in
// mid-line, keeping what came before it. NUL passes as an ordinary byte. A 40-byte line arrives as
// pieces of 18, 18 and 4 plus LF. Empty text gives no pieces.
TEST_F(HighscoreLines, TextIsReadLikeDosTextInPieces)
{
    const std::string long_line(40, 'x');
    const struct {
        std::string text;
        Words pieces;
    } cases[] = {
        {"ab\r\ncd\n", {"ab\n", "cd\n"}},
        {"a\rb\r\r\n", {"ab\n"}},
        {"ab\ncd", {"ab\n", "cd"}},
        {"ab\n\x1A" "cd\n", {"ab\n"}},
        {"ab\x1A\ncd\n", {"ab"}},
        {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
        {long_line + "\n", {long_line.substr(0, 18), long_line.substr(18, 18), "xxxx\n"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pieces_of(c.text), c.pieces) << c.text;
}

// The longest encoded entry, followed by CR LF, must come back whole rather than split into
// pieces, and the line after it must still be read.
TEST_F(HighscoreLines, LongestEntryReadsBackWhole)
{
    HighscoreEntry longest = make_entry("V923-91", 0x7FFFFF8C, 10, 127, 32767);
    std::string line = encode_highscore_entry(longest);
    // Guards the premise: if this entry ever encoded shorter, the test would no longer reach the
    // longest line.
    ASSERT_EQ(line.size(), size_t{MAX_ENCODED_ENTRY});
    std::string text = line + "\r\n" + line_of("NEXT", 5000);
    LineSource source = text_source(text);
    EXPECT_TRUE(read_highscore_lines(source, true));
    EXPECT_EQ(table_words(), (Words{"V923-91 2147483532", "NEXT 5000"}));
    // Lines and end level are the last fields of the line, so their values show that the tail of
    // the long line was not cut off.
    EXPECT_EQ(highscore_table[0].lines, 32767);
    EXPECT_EQ(highscore_table[0].end_level, 127);
}

// With strict set, read_highscore_lines returns false only when the first line fails to decode,
// and then it adds nothing. A bad line further down is skipped and the lines after it still count.
TEST_F(HighscoreLines, StrictReadingFailsOnlyOnABadFirstLine)
{
    std::string list = line_of("ANNA", 5000) + "junk\n" + line_of("BERT", 4000);
    LineSource source = text_source(list);
    EXPECT_TRUE(read_highscore_lines(source, true));
    EXPECT_EQ(table_words(), (Words{"ANNA 5000", "BERT 4000"}));

    // Reads merge, so the table is emptied before the next case.
    reset_highscores();
    std::string bad_first = "junk\n" + line_of("ANNA", 5000);
    source = text_source(bad_first);
    EXPECT_FALSE(read_highscore_lines(source, true));
    EXPECT_TRUE(highscore_table_empty());
    // A new source so that the non-strict read starts again at the junk line; without strict, that
    // line is skipped and ANNA is taken.
    source = text_source(bad_first);
    EXPECT_TRUE(read_highscore_lines(source, false));
    EXPECT_EQ(table_words(), (Words{"ANNA 5000"}));
}

// Entries equal in name, score and lines are copies, so reading the list twice leaves each entry
// once. ANNA and BERT tie at 5000 and stay in reading order below CARL.
TEST_F(HighscoreLines, ReadingTheSameTextAgainAddsNoCopies)
{
    std::string list = line_of("ANNA", 5000) + line_of("BERT", 5000) + line_of("CARL", 9000);
    for (int i = 0; i < 2; ++i) {
        LineSource source = text_source(list);
        read_highscore_lines(source, false);
    }
    EXPECT_EQ(table_words(), (Words{"CARL 9000", "ANNA 5000", "BERT 5000"}));
}

TEST_F(HighscoreLines, EachPieceOfALongLineIsTriedAsALine)
{
    // 18 bytes fill a piece; the entry after them arrives as a piece of its own.
    std::string text = std::string(HIGHSCORE_LINE_SIZE - 1, '#') + line_of("ANNA", 5000);
    LineSource source = text_source(text);
    read_highscore_lines(source, false);
    // The 18 '#' bytes fill the first piece, which does not decode and is skipped. The entry line
    // then arrives as a piece of its own and is taken.
    EXPECT_EQ(table_words(), (Words{"ANNA 5000"}));
}

TEST_F(HighscoreLines, WrittenTableReadsBackTheSame)
{
    insert_highscore(make_entry("ANNA", 123456, 0, 5, 42));
    insert_highscore(make_entry("\xC5SA", 12000, 9, 10, 100));
    insert_highscore(make_entry("B", 12 << 14, 3, 3, 4096));
    // A copy taken before writing, so that the comparison after reset_highscores has the original
    // values.
    const auto written = highscore_table;
    std::string text;
    write_highscores(text);
    // One LF-ended line for each of the three entries; the empty slots write nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

    reset_highscores();
    LineSource source = text_source(text);
    EXPECT_TRUE(read_highscore_lines(source, true));
    // Every slot is compared field by field, the empty slots after the three entries included.
    for (int i = 0; i < HIGHSCORE_COUNT; ++i) {
        EXPECT_EQ(highscore_table[i].name, written[i].name);
        EXPECT_EQ(highscore_table[i].score, written[i].score);
        EXPECT_EQ(highscore_table[i].start_level, written[i].start_level);
        EXPECT_EQ(highscore_table[i].end_level, written[i].end_level);
        EXPECT_EQ(highscore_table[i].lines, written[i].lines);
    }
}

// An empty table yields no text at all, not even an empty line.
TEST_F(HighscoreLines, EmptyTableWritesNothing)
{
    std::string text;
    write_highscores(text);
    EXPECT_EQ(text, "");
}

// read_hiscore_section ignores everything before a line beginning with "[hiscore", so BEFORE is
// dropped. Text after that prefix on the header line is allowed, and junk after the header is
// skipped.
TEST_F(HighscoreLines, SectionStartsAfterItsHeader)
{
    std::string text = line_of("BEFORE", 9000) + "[hiscores and more\n" + "junk\n" +
                       line_of("AFTER", 5000);
    LineSource source = text_source(text);
    read_hiscore_section(source);
    EXPECT_EQ(table_words(), (Words{"AFTER 5000"}));

    reset_highscores();
    // "[hiscor]" lacks the full prefix, so no section starts and nothing is read.
    std::string no_header = "[hiscor]\n" + line_of("ANNA", 5000);
    source = text_source(no_header);
    read_hiscore_section(source);
    EXPECT_TRUE(highscore_table_empty());
}

using HighscoreFiles = HighscoreFileTest;

// A file without a header is read as a bare list. Its decodable lines merge with the entry already
// present, junk is skipped, and the result is ordered by score.
TEST_F(HighscoreFiles, BareListMergesEveryEntry)
{
    insert_highscore(make_entry("OWN", 7000));
    std::string path = write_file("list", line_of("ANNA", 9000) + line_of("BERT", 5000) + "junk\n" +
                                              line_of("CARL", 6000));
    merge_highscore_file(path.c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000", "OWN 7000", "CARL 6000", "BERT 5000"}));
}

// In a configuration file only the lines after the header count, so the other sections' key=value
// lines are never tried as entries. The CR before the header's LF does not stop it from matching.
TEST_F(HighscoreFiles, ConfigurationFileMergesItsSection)
{
    std::string config = "level=3\n"
                         "[term]\n"
                         "bg=1\n"
                         "[stdin]\n"
                         "left=LFT\n"
                         "[tcolors]\n"
                         "i=3\n"
                         "[hiscore]\r\n" +
                         line_of("ANNA", 9000) + line_of("BERT", 5000);
    merge_highscore_file(write_file("blokfall.cfg", config).c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000", "BERT 5000"}));
}

TEST_F(HighscoreFiles, HeaderAsFirstLineStartsTheSection)
{
    // The header may be the file's very first line; both entries after it are still read.
    std::string path = write_file("scores", "[hiscore]\n" + line_of("ANNA", 9000) + line_of("BERT", 5000));
    merge_highscore_file(path.c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000", "BERT 5000"}));
}

TEST_F(HighscoreFiles, MissingFileAddsNothing)
{
    // A path with no file behind it on the fake platform leaves the table empty.
    merge_highscore_file(path_of("missing").c_str());
    EXPECT_TRUE(highscore_table_empty());
}

// A file made by write_highscores merges back with its fields beyond name and score intact, as the
// lines count of 80 shows.
TEST_F(HighscoreFiles, WrittenFileReadsBack)
{
    insert_highscore(make_entry("ANNA", 9000, 2, 7, 80));
    std::string text;
    write_highscores(text);
    std::string path = write_file("written", text);

    reset_highscores();
    merge_highscore_file(path.c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000"}));
    EXPECT_EQ(highscore_table[0].lines, 80);
}

}  // namespace

// A file that never ends, or a huge one, is read up to the limit, with a
// message; the entries within the limit still count.
TEST_F(HighscoreFiles, HugeFileIsCutAtTheLimitWithAMessage)
{
    // The filler line alone is HIGHSCORE_FILE_LIMIT bytes long, so ANNA lies inside the limit and
    // BERT beyond it. Only ANNA is taken, and the message names the file's path.
    std::string huge = line_of("ANNA", 9000) + std::string(HIGHSCORE_FILE_LIMIT, 'x') + "\n" +
                       line_of("BERT", 5000);
    std::string path = write_file("huge", huge);
    merge_highscore_file(path.c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000"}));
    EXPECT_EQ(fake_error_output(), "blokfall: " + path + " is larger than 1024 KB; highscores were read from its start only\n");
}

TEST_F(HighscoreFiles, FileAtTheLimitIsReadWithoutAMessage)
{
    std::string entries = line_of("ANNA", 9000) + line_of("BERT", 5000);
    // Padding with empty lines makes the file exactly HIGHSCORE_FILE_LIMIT bytes, with nothing
    // over. That is read whole, and no message is printed.
    std::string path = write_file("full", entries + std::string(HIGHSCORE_FILE_LIMIT - entries.size(), '\n'));
    merge_highscore_file(path.c_str());
    EXPECT_EQ(table_words(), (Words{"ANNA 9000", "BERT 5000"}));
    EXPECT_EQ(fake_error_output(), "");
}
