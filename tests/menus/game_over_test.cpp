/*
 * Runs the end-of-game screens through the fake terminal and key queue, checking name editing, the
 * name entry, the drawing of field and Save button, and the choice between the GAME OVER and
 * CONGRATULATIONS! boxes. It also checks saving a highscore to the configuration file, the main
 * menu's highscore list, and leaving the program. Each case queues its key bytes before calling
 * the screen, which consumes them as it runs. The result is then read back by feeding the fake
 * terminal's output into a ScreenModel: shown flushes pending output first, flushed reads only
 * what already went out. GameOverTest::restart resets every subsystem and the game so that table
 * cases stay independent. Death tests run the screen in a child process, which reports through
 * standard error whether it wrote the file.
 */
#include "menus/menus.h"
#include "menus/menus_internal.h"

#include "config/config.h"
#include "game/game.h"
#include "highscores/highscores.h"
#include "saving/saving.h"
#include "support/fake_platform.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Key bytes as the terminal delivers them (no bindings: A and B are the raw
// action codes 5 and 6).
constexpr char LEFT[] = "\x01";
// UP, DOWN and A here are the same action codes 3, 4 and 5 that edit_name_char takes directly in
// the editing cases.
constexpr char UP[] = "\x03";
constexpr char DOWN[] = "\x04";
constexpr char A[] = "\x05";
constexpr char B[] = "\x06";
constexpr char BACKSPACE[] = "\b";
constexpr char TAB[] = "\t";
// Enter arrives as carriage return, which the key reader gives as 10.
constexpr char ENTER[] = "\r";
constexpr char ESC[] = "\033";   // only ever the last key pushed, or it starts a sequence
// Escape in the name entry asks before the highscore is dropped; the second
// one drops it.
const std::string ESC_TWICE = std::string(ESC) + ESC;

// In the cases below name_entry returns 1 for Save, 2 for Play again and 0 for Escape, while
// game_over_screen returns 1 for Play again and 0 for Escape.
const char* const CHOICES[] = {"Play again", "Exit"};

// Highscores are saved into this configuration file, so its existence shows whether a save
// happened.
const std::string CONFIG_FILE_PATH = "/games/blokfall.cfg";

// A death test sees only the child's standard error, and the file the child
// saves lives in the child's fake platform: the child tells as it exits.
void report_config_file()
{
    // Registered with atexit inside the child, so it runs as the screen's exit ends the process,
    // and the death test matches its line on standard error.
    std::fputs(fake_file(CONFIG_FILE_PATH) ? "config written\n" : "config not written\n", stderr);
}

// Where a name entry run by a test stands on the screen.
constexpr int FIELD_X = 4;
constexpr int FIELD_Y = 2;
// The seven-character field is followed by a gap, putting "[ Save ]" ten columns right of the
// field's start.
constexpr int SAVE_X = FIELD_X + 10;

// The congratulations box on an 80-column screen that is not tall: the box at
// (9, 3), its name field at (13, 7), the table box that follows at (9, 3)
// with the score window from (11, 5).
constexpr int BOX_Y = 3;
constexpr int WINDOW_X = 11;
constexpr int WINDOW_Y = 5;

// The standard terminal colour numbers, compared against cell backgrounds.
constexpr int BLUE = 4;
constexpr int GREEN = 2;

// Pads with spaces to NAME_LENGTH and puts the terminator at NAME_LENGTH, so the buffer holds one
// more element than the name. Longer text is cut: "ABCDEFGHI" gives "ABCDEFG".
NameBuffer name_of(const std::string& text)
{
    NameBuffer name;
    name.fill(' ');
    name[NAME_LENGTH] = '\0';
    text.copy(name.data(), std::min<size_t>(text.size(), NAME_LENGTH));
    return name;
}

// Reads up to the terminator, so the padding spaces are part of the text: name_of("AB") reads "AB
// ".
std::string name_text(const NameBuffer& name) { return name.data(); }

HighscoreEntry entry(const std::string& name, int32_t score)
{
    // Value initialisation zeroes the name, so the copied characters are followed by a terminator
    // as long as the name is shorter than the buffer.
    HighscoreEntry e{};
    name.copy(e.name.data(), name.size());
    e.score = score;
    return e;
}

class GameOverTest : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        restart();
    }
    // current_game points at this fixture's member, so it is cleared before the fixture goes away.
    void TearDown() override { current_game = nullptr; }

    // A fresh start for the next case of a table: colour mode with line
    // drawing, no configuration file yet.
    void restart()
    {
        reset_all_subsystems();
        terminal.flags = 0;
        // The configuration file must point at the path that config_written and the death tests
        // check.
        config_file.path = config_file_path();
        game = Game{};
        current_game = &game;
        // A fresh model, so nothing fed in an earlier case remains on the checked screen.
        screen = ScreenModel{80, 25};
    }

    std::string config_file_path() const { return CONFIG_FILE_PATH; }
    bool config_written() const { return fake_file(config_file_path()).has_value(); }

    // What the program has flushed so far, as the terminal shows it.
    ScreenModel& flushed()
    {
        // Does not flush, so output the program still holds back is left out; the narrow-screen
        // and highscore-list tests rely on this to see the screen while a key was awaited.
        return show_flushed(screen);
    }

    // Everything drawn so far, as the terminal shows it.
    ScreenModel& shown()
    {
        flush_output();
        return flushed();
    }

    // The name restarts from start on every call. The keys are queued before name_entry runs and
    // consumed by it, and its result is returned unchanged.
    int enter_name(const std::string& keys, const std::string& start = "")
    {
        name = name_of(start);
        fake_push_keys(keys);
        return name_entry(name, CHOICES, FIELD_X, FIELD_Y);
    }

    // A table of count entries P1, P2, ... scoring 90000, 89000, ...
    void fill_table(int count)
    {
        // fill_table(10) gives a tenth entry of 81000, which the box-choosing cases compare
        // against.
        for (int i = 0; i < count; ++i)
            insert_highscore(entry("P" + std::to_string(i + 1), 90000 - 1000 * i));
    }

    int congratulate(int32_t score, const std::string& keys)
    {
        game.players[0].score = score;
        // The keys must include whatever ends the screen, or the reads would find the queue empty.
        fake_push_keys(keys);
        return congratulations_screen(CHOICES);
    }

    bool table_holds(const std::string& entry_name, int32_t score)
    {
        for (const HighscoreEntry& e : highscore_table)
            if (e.name.data() == entry_name && e.score == score)
                return true;
        return false;
    }

    bool row_contains(int row, const std::string& text)
    {
        return screen.row_text(row).find(text) != std::string::npos;
    }

    Game game{};
    NameBuffer name{};
    ScreenModel screen{80, 25};
};

}  // namespace

// ---- Editing the name --------------------------------------------------------

using NameEdit = GameOverTest;

// Cursor positions 0 to 6 are the name's characters and 7 is the Save button. Key codes: 1 Left, 2
// Right, 3 Up, 5 A, 6 B, 8 Backspace, 9 Tab, 127 Delete. Typing writes at the cursor even past
// blanks, so '?' at 3 of an empty name gives "   ?". A rejected key such as '#' leaves both name
// and cursor unchanged.
TEST_F(NameEdit, KeysChangeTheNameAndMoveTheCursor)
{
    struct Case {
        const char* name;
        std::string before;
        int cursor;
        int key;
        std::string after;
        int new_cursor;
    };
    const std::vector<Case> cases = {
        {"small letter as capital", "", 0, 'a', "A", 1},
        {"capital", "AB", 2, 'Q', "ABQ", 3},
        {"punctuation", "", 3, '?', "   ?", 4},
        {"digit", "", 0, '7', "7", 1},
        {"space overwrites", "ABC", 1, ' ', "A C", 2},
        {"seventh character gives Save the focus", "ABCDEF", 6, 'g', "ABCDEFG", 7},
        {"not a name character", "AB", 1, '#', "AB", 1},
        {"accented capital", "", 0, 0xC4, "\xC4", 1},
        {"small accented as its capital", "", 0, 0xF6, "\xD6", 1},
        {"other Latin-1 letter", "", 0, 0xE9, "", 0},
        {"A steps forward as Up does", "K", 0, 5, "L", 0},
        {"A on 9", "9", 0, 5, " ", 0},
        {"Up on an accented capital keeps it", "\xC5", 0, 3, "\xC5", 0},
        {"Left", "ABC", 2, 1, "ABC", 1},
        {"Left at the start", "ABC", 0, 1, "ABC", 0},
        {"Left from Save", "ABCDEFG", 7, 1, "ABCDEFG", 6},
        {"Right", "ABC", 6, 2, "ABC", 7},
        {"Tab to Save", "ABC", 2, 9, "ABC", 7},
        {"letters do nothing on Save", "ABCDEFG", 7, 'x', "ABCDEFG", 7},
        {"Backspace on Save deletes the seventh", "ABCDEFG", 7, 8, "ABCDEF", 6},
        {"Backspace closes the gap", "ABCDEFG", 3, 8, "ABDEFG", 2},
        {"Backspace at the start", "ABC", 0, 8, "ABC", 0},
        {"Delete", "ABCDEFG", 1, 127, "ACDEFG", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameBuffer n = name_of(c.before);
        // edit_name_char edits the buffer in place and returns the new cursor.
        EXPECT_EQ(edit_name_char(n, c.cursor, c.key), c.new_cursor);
        EXPECT_EQ(name_text(n), name_text(name_of(c.after)));
        // No edit may touch the terminator, even Delete closing the gap at the end.
        EXPECT_EQ(n[NAME_LENGTH], '\0');
    }
}

TEST_F(NameEdit, UpAndBWalkTheWholeCycleBothWays)
{
    // The order Up steps through, wrapping from the final space back to 'A'; B must step the same
    // cycle backwards.
    const std::string cycle = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.!?-0123456789 ";
    for (size_t i = 0; i < cycle.size(); ++i) {
        char c = cycle[i];
        char next = cycle[(i + 1) % cycle.size()];
        NameBuffer n = name_of(std::string(1, c));
        edit_name_char(n, 0, 3);
        EXPECT_EQ(n[0], next) << "after " << c;
        edit_name_char(n, 0, 6);
        EXPECT_EQ(n[0], c) << "back from " << next;
    }
}

// ---- The name entry --------------------------------------------------------

using NameEntry = GameOverTest;

TEST_F(NameEntry, TypedSmallLettersGiveCapitalsAndEnterSaves)
{
    // The three letters leave the cursor at 3 while Enter is awaited, and Enter on the field
    // saves, giving 1.
    EXPECT_EQ(enter_name(std::string("abc") + ENTER), 1);
    EXPECT_EQ(name_text(name), "ABC    ");
    shown();
    EXPECT_EQ(screen.text(FIELD_X, FIELD_Y, 7), "ABC    ");
    // Where the cursor stood while Enter was awaited.
    EXPECT_EQ(screen.cursor_x, FIELD_X + 3);
    EXPECT_EQ(screen.cursor_y, FIELD_Y);
    // The cursor's cell is reverse video; the others stand on blue in colour mode.
    EXPECT_TRUE(screen.cell(FIELD_X + 3, FIELD_Y).reverse);
    EXPECT_FALSE(screen.cell(FIELD_X + 2, FIELD_Y).reverse);
    EXPECT_EQ(screen.cell(FIELD_X + 2, FIELD_Y).bg, BLUE);
}

TEST_F(NameEntry, TheBackspaceKeyDeletesBackwardsAndTheDeleteKeyForwards)
{
    // As a Linux terminal sends them: Backspace is its erase character 0x7F,
    // Delete an escape sequence.
    const std::string backspace = "\x7f";
    // The fake terminal's erase character is 0x7F, so this reads as Backspace while the sequence
    // reads as Delete (127).
    const std::string delete_key = "\033[3~";
    EXPECT_EQ(enter_name("abc" + backspace + ENTER), 1);
    EXPECT_EQ(name_text(name), "AB     ");
    // Two Lefts from position 3 put the cursor on 'B', which Delete removes, closing the gap.
    EXPECT_EQ(enter_name("abc" + std::string(LEFT) + LEFT + delete_key + ENTER), 1);
    EXPECT_EQ(name_text(name), "AC     ");
}

TEST_F(NameEntry, SevenCharactersHighlightTheSaveButton)
{
    // After the seventh letter the cursor moves to Save, so the name field shows no reverse cell
    // and the button is drawn highlighted.
    EXPECT_EQ(enter_name(std::string("abcdefg") + ENTER), 1);
    EXPECT_EQ(name_text(name), "ABCDEFG");
    shown();
    EXPECT_EQ(screen.text(SAVE_X, FIELD_Y, 8), "[ Save ]");
    EXPECT_EQ(screen.cell(SAVE_X + 2, FIELD_Y).bg, GREEN);
    for (int i = 0; i < NAME_LENGTH; ++i)
        EXPECT_FALSE(screen.cell(FIELD_X + i, FIELD_Y).reverse) << i;
}

TEST_F(NameEntry, FocusMovesBetweenFieldAndChoices)
{
    struct Case {
        const char* name;
        std::string keys;      // before a final Enter on the name field
        std::string result;
    };
    // Up from a choice returns to the field at the position it had, except that a cursor on Save
    // returns behind the name: "ab" then Save gives position 2. In the Tab case, Tab moves from
    // position 0 to Save and Backspace there clears the seventh character, leaving the cursor on
    // it for the 'z'.
    const std::vector<Case> cases = {
        // From the Save button the cursor comes back behind the name.
        {"Save, Down, Up", std::string("ab") + TAB + DOWN + UP + "c", "ABC    "},
        {"Save by Tab, then Tab through the choices", std::string("ab") + TAB + TAB + TAB + TAB + "c", "ABC    "},
        {"Save on a full name", std::string("abcdefg") + DOWN + UP + "x", "ABCDEFX"},
        {"blank name from Save", std::string(TAB) + DOWN + UP + "x", "X      "},
        // Any other position stays.
        {"Left, Down, Up", std::string("ab") + LEFT + DOWN + UP + "x", "AX     "},
        {"Exit and back", std::string("ab") + DOWN + DOWN + UP + UP + "c", "ABC    "},
        {"Tab on a character goes to Save", std::string("ab") + LEFT + LEFT + TAB + BACKSPACE + "z",
         "AB    Z"},
        {"other keys on a choice do nothing", std::string("ab") + DOWN + "xy" + B + UP + "c",
         "ABC    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        EXPECT_EQ(enter_name(c.keys + ENTER), 1);
        EXPECT_EQ(name_text(name), c.result);
    }
}

TEST_F(NameEntry, DownHighlightsPlayAgain)
{
    // The entry must end before the screen is read; two Escapes end it with 0 while Play again
    // stays highlighted.
    EXPECT_EQ(enter_name(std::string("ab") + DOWN + ESC_TWICE), 0);
    shown();
    EXPECT_EQ(screen.text(FIELD_X, FIELD_Y + 2, 12), " Play again ");
    EXPECT_EQ(screen.cell(FIELD_X + 1, FIELD_Y + 2).bg, BLUE);
    EXPECT_NE(screen.cell(FIELD_X + 1, FIELD_Y + 3).bg, BLUE);
    EXPECT_EQ(screen.cursor_x, FIELD_X);
    EXPECT_EQ(screen.cursor_y, FIELD_Y + 2);
}

TEST_F(NameEntry, ChoicesAndEscapeEndTheEntry)
{
    struct Case {
        const char* name;
        std::string keys;
        int result;
    };
    // Every way out keeps the typed name, so the caller can still use it.
    const std::vector<Case> cases = {
        {"Escape on the field", std::string("ab") + ESC_TWICE, 0},
        {"Escape on a choice", std::string("ab") + DOWN + ESC_TWICE, 0},
        {"Enter on Play again", std::string("ab") + DOWN + ENTER, 2},
        {"A on Play again", std::string("ab") + DOWN + A, 2},
        {"Enter on Save", std::string("ab") + TAB + ENTER, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        EXPECT_EQ(enter_name(c.keys), c.result);
        EXPECT_EQ(name_text(name), "AB     ");
    }
}

TEST_F(NameEntry, Utf8AccentedLettersEnterAsLatin1)
{
    struct Case {
        const char* name;
        std::string keys;
        std::string result;
    };
    // A two-byte UTF-8 letter is read as one Latin-1 byte, and a small letter becomes its capital.
    // A letter outside the allowed set is dropped, as is a lead byte with no continuation, and the
    // next byte is read normally.
    const std::vector<Case> cases = {
        {"Ä", "\xC3\x84", "\xC4"},
        {"ä as its capital", "\xC3\xA4", "\xC4"},
        {"Å Ö Ü", "\xC3\x85\xC3\x96\xC3\x9C", "\xC5\xD6\xDC"},
        {"å ö ü", "\xC3\xA5\xC3\xB6\xC3\xBC", "\xC5\xD6\xDC"},
        {"é is no name character", "\xC3\xA9" "a", "A"},
        {"a lead byte without its continuation", "\xC3" "b", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        EXPECT_EQ(enter_name(c.keys + ENTER), 1);
        EXPECT_EQ(name_text(name), name_text(name_of(c.result)));
    }
    restart();
    enter_name(std::string("\xC3\x84") + ENTER);
    shown();
    // The Latin-1 byte held in the name is drawn back as its UTF-8 character.
    EXPECT_EQ(screen.cell(FIELD_X, FIELD_Y).glyph, "\u00C4");
}

// ---- Field and button looks ------------------------------------------------

using NameEntryLooks = GameOverTest;

TEST_F(NameEntryLooks, SaveButtonBytes)
{
    struct Case {
        const char* name;
        uint16_t flags;
        bool highlighted;
        std::string bytes;
    };
    // Mono mode uses bold, or reverse when highlighted. Colour mode draws the brackets in bold
    // blue and the label in bold white on a blue background, or black on green when highlighted.
    // Each form ends with a reset of attributes.
    const std::vector<Case> cases = {
        {"mono", TERM_MONO, false, "\033[1m[ Save ]\033[m"},
        {"mono, highlighted", TERM_MONO, true, "\033[7m[ Save ]\033[m"},
        {"colour", 0, false,
         "\033[44m\033[1;34m[\033[44m\033[1;37m Save \033[44m\033[1;34m]\033[m"},
        {"colour, highlighted", 0, true, "\033[0;30m\033[42m[ Save ]\033[m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        terminal.flags = c.flags;
        draw_save_button(c.highlighted);
        flush_output();
        EXPECT_EQ(fake_take_output(), c.bytes);
    }
}

TEST_F(NameEntryLooks, NameFieldByTerminalMode)
{
    struct Case {
        const char* name;
        uint16_t flags;
        const char* text;
        int other_bg;   // of a character away from the cursor
    };
    // Only colour mode shows blanks on blue; the other modes mark the empty places with
    // underscores on the default background.
    const std::vector<Case> cases = {
        {"colour", 0, "AB     ", BLUE},
        {"light background", TERM_LIGHT_BG, "AB_____", DEFAULT_COLOUR},
        {"mono", TERM_MONO, "AB_____", DEFAULT_COLOUR},
        {"zk", TERM_ZK, "AB_____", DEFAULT_COLOUR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        terminal.flags = c.flags;
        draw_name_field(name_of("AB"), 1);
        shown();
        EXPECT_EQ(screen.text(0, 0, 7), c.text);
        EXPECT_TRUE(screen.cell(1, 0).reverse);
        EXPECT_FALSE(screen.cell(0, 0).reverse);
        EXPECT_EQ(screen.cell(0, 0).bg, c.other_bg);
        // The pen must be back to normal after the field, or the next text drawn would take the
        // field's attributes.
        EXPECT_EQ(screen.pen.reverse, false);   // attributes are normal afterwards
        EXPECT_EQ(screen.pen.bg, DEFAULT_COLOUR);
    }
}

// ---- Game over and congratulations -----------------------------------------

using GameOver = GameOverTest;

TEST_F(GameOver, ScoreDecidesBetweenTheTwoBoxes)
{
    struct Case {
        const char* name;
        int32_t score;
        int table_entries;    // from 90000 down by 1000
        int32_t tenth_score;  // replaces the tenth entry's score when not 0
        const char* title;
    };
    // A score of 12000 or more qualifies while the table has a free place. A full table instead
    // needs more than the tenth entry: 50000 against a tenth of 50000 is not enough, and 12000
    // falls below the filled tenth of 81000.
    const std::vector<Case> cases = {
        {"11999, empty table", 11999, 0, 0, "GAME OVER"},
        {"12000, empty table", 12000, 0, 0, "CONGRATULATIONS!"},
        {"12000, nine entries", 12000, 9, 0, "CONGRATULATIONS!"},
        {"equal to the tenth", 50000, 10, 50000, "GAME OVER"},
        {"one above the tenth", 50001, 10, 50000, "CONGRATULATIONS!"},
        {"12000 below a full table", 12000, 10, 0, "GAME OVER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fill_table(c.table_entries);
        if (c.tenth_score != 0)
            highscore_table[HIGHSCORE_COUNT - 1].score = c.tenth_score;
        game.players[0].score = c.score;
        fake_push_keys(ESC_TWICE);
        EXPECT_EQ(game_over_screen(), 0);
        shown();
        EXPECT_TRUE(row_contains(BOX_Y, c.title)) << screen.row_text(BOX_Y);
        // Neither box saves anything when left with Escape.
        EXPECT_FALSE(config_written());
    }
}

TEST_F(GameOver, GameOverBoxOffersPlayAgain)
{
    game.players[0].score = 500;
    fake_push_keys(ENTER);
    EXPECT_EQ(game_over_screen(), 1);
    shown();
    // The box stands over player 1's field, from column 13.
    EXPECT_EQ(screen.cell(13, 3).glyph, "\u250C");
    EXPECT_TRUE(row_contains(3, "GAME OVER"));
    EXPECT_EQ(screen.text(15, 5, 12), " Play again ");
    EXPECT_EQ(screen.text(15, 6, 6), " Exit ");
}

TEST_F(GameOver, LeavingWithoutSavingWritesNothing)
{
    struct Case {
        const char* name;
        std::string keys;
        int result;
    };
    const std::vector<Case> cases = {
        {"Escape", std::string("abc") + ESC_TWICE, 0},
        {"Play again", std::string("abc") + DOWN + ENTER, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fill_table(3);
        EXPECT_EQ(congratulate(50000, c.keys), c.result);
        EXPECT_FALSE(config_written());
        // The fourth place stays empty, showing the score did not enter the table either.
        EXPECT_EQ(highscore_table[3].score, 0);
        shown();
        EXPECT_TRUE(row_contains(BOX_Y, "CONGRATULATIONS!"));
    }
}

// Escape in the name entry asks in the box's message lines; any other key
// puts the messages back and keeps the entry where it was (the key itself
// only answers), so the score is still saved.
TEST_F(GameOver, EscapeAsksBeforeTheHighscoreIsDropped)
{
    // Each key list ends the screen. After the kept entry, the first Enter saves and the second
    // leaves the table box, giving 1.
    struct Case {
        const char* name;
        std::string keys;
        int result;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"another key keeps it", std::string("ab") + ESC + "x" + "c" + ENTER + ENTER, 1, true},
        {"on a choice too", std::string("abc") + DOWN + ESC + "x" + UP + ENTER + ENTER, 1, true},
        {"escape again drops it", std::string("abc") + ESC_TWICE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        EXPECT_EQ(congratulate(50000, c.keys), c.result);
        flush_output();
        // The question appears in the output in every case, showing that the first Escape asked
        // rather than left.
        EXPECT_NE(fake_output().find("Esc again leaves"), std::string::npos);
        EXPECT_EQ(config_written(), c.saved);
        if (c.saved) {
            EXPECT_EQ(std::string(highscore_table[0].name.data()).substr(0, 3), "ABC");
        } else {
            shown();
            EXPECT_EQ(screen.text(11, 5, 22), "You have a highscore! ") << "the messages are back";
        }
    }
}

TEST_F(GameOver, PlayAgainClearsTheBoxRightOfTheField)
{
    EXPECT_EQ(congratulate(50000, std::string("abc") + DOWN + ENTER), 1);
    shown();
    // The box reaches column 32, which Play again clears across all nine rows, while column 9
    // still shows its left edge.
    for (int row = BOX_Y; row < BOX_Y + 9; ++row) {
        EXPECT_EQ(screen.text(32, row, 3), "   ") << row;
        EXPECT_NE(screen.cell(9, row).glyph, " ") << row;   // the rest of the box stays
    }
}

TEST_F(GameOver, BlankNameSavesNothingAndShowsTheTable)
{
    fill_table(2);
    // Enter on a blank name skips the save but still shows the table box, and the second Enter
    // leaves it with 1.
    EXPECT_EQ(congratulate(50000, std::string(ENTER) + ENTER), 1);
    EXPECT_FALSE(config_written());
    EXPECT_EQ(highscore_table[2].score, 0);
    shown();
    EXPECT_TRUE(row_contains(BOX_Y, "HIGHSCORES"));
    EXPECT_EQ(screen.text(WINDOW_X, WINDOW_Y, 19), " 1. P1        90000");
    EXPECT_EQ(screen.text(WINDOW_X, WINDOW_Y + 1, 19), " 2. P2        89000");
}

TEST_F(GameOver, SavedEntryIsShownInItsScoreWindow)
{
    struct Case {
        const char* name;
        int32_t score;        // among nine entries 90000 .. 82000
        int first_rank;
        std::string own_line;
    };
    // The window shows five ranks with the new line third when it can (rank 8 shows ranks 5 to 9).
    // It is held at rank 1 near the top, and at the last five ranks near the bottom, so rank 10
    // shows 6 to 10.
    const std::vector<Case> cases = {
        {"rank 2", 89500, 1, " 2. ABC       89500"},
        {"rank 4", 87500, 1, " 4. ABC       87500"},
        {"rank 8", 83500, 5, " 8. ABC       83500"},
        {"rank 10, nothing below", 81000, 6, "10. ABC       81000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fill_table(9);
        EXPECT_EQ(congratulate(c.score, std::string("abc") + ENTER + ENTER), 1);
        shown();
        EXPECT_TRUE(row_contains(BOX_Y, "HIGHSCORES"));
        bool own_shown = false;
        for (int i = 0; i < 5; ++i) {
            std::string line = screen.text(WINDOW_X, WINDOW_Y + i, 19);
            char rank[4];
            std::snprintf(rank, sizeof rank, "%2d.", c.first_rank + i);
            EXPECT_EQ(line.substr(0, 3), rank) << line;
            own_shown = own_shown || line == c.own_line;
        }
        EXPECT_TRUE(own_shown);
        EXPECT_EQ(screen.text(WINDOW_X, WINDOW_Y + 5, 19), std::string(19, ' '));
        // The column right of the table box is cleared for the next game.
        EXPECT_EQ(screen.text(32, BOX_Y + 1, 1), " ");

        // The entry reached the file.
        reset_highscores();
        // Reloading from the file after reset shows that the entry was written, not only inserted
        // in memory.
        ASSERT_TRUE(load_highscores(nullptr));
        EXPECT_TRUE(table_holds("ABC", c.score));
    }
}

TEST_F(GameOver, FailedSaveShowsTheErrorAndKeepsTheName)
{
    fake_fail_replace(config_file_path(), true);
    // The first Enter fails to save and shows the error. 'x' then overwrites the first character
    // of the kept name, the next Enter fails again, and the two Escapes leave with 0.
    EXPECT_EQ(congratulate(50000, std::string("abc") + ENTER + "x" + ENTER + ESC_TWICE), 0);
    shown();
    EXPECT_EQ(screen.text(11, 5, 22), "ERROR! Could not save ");
    EXPECT_EQ(screen.text(11, 6, 22), "score to file.        ");
    // The entry started again on the first character of the name it kept.
    EXPECT_EQ(screen.text(13, 7, 7), "XBC    ");
    EXPECT_FALSE(config_written());
}

// Ctrl+L after the screen was lost: the box comes back with what it held,
// the name typed so far, the error of a failed save, the table's ranks.
TEST_F(GameOver, RedrawKeyDrawsTheBoxAgainAsItWas)
{
    // Ctrl+L as a byte.
    constexpr char REDRAW[] = "\x0c";
    constexpr std::string_view CLEAR_SCREEN = "\033[H\033[2J";
    struct Case {
        const char* name;
        std::string keys_before;
        bool failing_save;
        const char* shown_text;
    };
    const Case cases[] = {
        {"name so far", "abc", false, "ABC"},
        {"failed save", std::string("abc") + ENTER, true, "ERROR! Could not save"},
        {"table", std::string("abc") + ENTER, false, "1. ABC"},
    };
    // Lays out the screen for the fake terminal's size before the box is drawn, so a redraw uses
    // the same layout. Only the output after the last clear-screen sequence is replayed into a
    // fresh model, so the redrawn screen can be compared row by row with the undisturbed one.
    auto screen_after = [&](const Case& c, const std::string& keys) {
        restart();
        fake_fail_replace(config_file_path(), c.failing_save);
        fake_set_terminal_size(80, 25);
        repaint_screen();   // laid out for that size, as the redraw will be
        congratulate(50000, keys);
        flush_output();
        // What the screen shows since it was last cleared, the cursor at its top left.
        std::string output = fake_take_output();
        ScreenModel cleared{80, 25};
        cleared.feed(output.substr(output.rfind(CLEAR_SCREEN) + CLEAR_SCREEN.size()));
        // Every sequence in the replayed output must be one the model understands, or the compared
        // rows would not be what a terminal shows.
        EXPECT_EQ(cleared.unknown_sequences, 0);
        std::string rows;
        for (int row = 0; row < 25; ++row)
            rows += cleared.row_text(row) + "\n";
        return rows;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string undisturbed = screen_after(c, c.keys_before + ESC_TWICE);
        ASSERT_NE(undisturbed.find(c.shown_text), std::string::npos) << undisturbed;
        EXPECT_EQ(screen_after(c, c.keys_before + REDRAW + ESC_TWICE), undisturbed);
    }
}

TEST_F(GameOver, TallScreenPutsTheBoxLower)
{
    // The tall layout moves the box's title from row 3 to row 7.
    terminal.flags = TERM_TALL;
    EXPECT_EQ(congratulate(50000, ESC_TWICE), 0);
    shown();
    EXPECT_TRUE(row_contains(7, "CONGRATULATIONS!"));
    EXPECT_EQ(screen.text(11, 9, 21), "You have a highscore!");
}

TEST_F(GameOver, NarrowScreenMovesTheBoxesLeft)
{
    terminal.screen_columns = 32;
    fill_table(1);
    // Saving into a table of one entry, then Enter to leave the table box.
    EXPECT_EQ(congratulate(50000, std::string("abc") + ENTER + ENTER), 1);
    // As shown while the table box waited for its key: the clearing after it
    // is not flushed yet.
    flushed();
    // The congratulations box moved to columns 5..30, the table box to 7..30.
    EXPECT_EQ(screen.cell(5, 11).glyph, "\u2514");
    EXPECT_EQ(screen.cell(7, 13).glyph, "\u2514");
    EXPECT_EQ(screen.cell(30, 13).glyph, "\u2518");
    // Column 31, right of both boxes, stays blank.
    for (int row = BOX_Y; row <= 13; ++row)
        EXPECT_EQ(screen.cell(31, row).glyph, " ") << row;
}

// ---- The highscore list of the main menu ------------------------------------

using HighscoreScreen = GameOverTest;

TEST_F(HighscoreScreen, ShowsTheTableUntilAKeyThenClearsIt)
{
    insert_highscore(entry("ANNA", 20000));
    insert_highscore(entry("BERT", 15000));
    fake_push_keys("x");
    show_highscores();
    flushed();
    // The title stands on blue, and the rows after the last entry stay blank.
    EXPECT_EQ(screen.text(1, 4, 12), " Highscores ");
    EXPECT_EQ(screen.cell(2, 4).bg, BLUE);
    EXPECT_EQ(screen.text(1, 5, 31), "    Name      Score  Lvl  Lines");
    EXPECT_EQ(screen.text(1, 6, 30), " 1. ANNA      20000  0-0     0");
    EXPECT_EQ(screen.text(1, 7, 30), " 2. BERT      15000  0-0     0");
    EXPECT_EQ(screen.row_text(8), std::string(80, ' '));
    // The key that closed the list was consumed.
    EXPECT_EQ(fake_pending_keys(), 0u);

    // The clearing waits for the menu's next flush.
    shown();
    for (int row = 4; row <= 7; ++row)
        EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << row;
}

TEST_F(HighscoreScreen, EmptyTableSaysSo)
{
    fake_push_keys(ENTER);
    show_highscores();
    flushed();
    EXPECT_EQ(screen.text(1, 6, 19), "    No saved scores");
}

// ---- Ending the program ----------------------------------------------------

using GameOverExitDeathTest = GameOverTest;

// EXPECT_EXIT runs each screen in a child process that must exit with code 0. Only leaving from
// the table box comes after a save, so only that child reports the file as written.
TEST_F(GameOverExitDeathTest, ExitAndQEndTheProgramWithoutSaving)
{
    struct Case {
        const char* name;
        std::string keys;
        std::function<void()> screen;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"Exit in the name entry", std::string("abc") + DOWN + DOWN + ENTER,
         [] { congratulations_screen(CHOICES); }, false},
        {"q on a choice of the name entry", std::string("abc") + DOWN + "q",
         [] { congratulations_screen(CHOICES); }, false},
        {"Exit in the table box", std::string("abc") + ENTER + DOWN + ENTER,
         [] { congratulations_screen(CHOICES); }, true},
        {"Exit in the game over box", std::string(DOWN) + ENTER,
         [] { game_over_choices(CHOICES, 4, 5); }, false},
        {"q in the highscore list", "q", [] { show_highscores(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        game.players[0].score = 50000;
        fake_push_keys(c.keys);
        EXPECT_EXIT(
            {
                std::atexit(report_config_file);
                c.screen();
            },
            testing::ExitedWithCode(0), c.saved ? "^config written\n$" : "^config not written\n$");
        // The parent's fake platform never saw the child's save, so the file is absent here even
        // in the saving case.
        EXPECT_FALSE(config_written());  // the child's file stays in the child
    }
}
