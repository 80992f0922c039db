/*
 * Tests parse_command_line by passing it lists of words and checking where each option lands. That
 * covers values in the config store (get_int, find_option), the terminal's screen size and flags,
 * the merged highscore table, and the help, version and error text. Options that end the program
 * are run as death tests. In the child, an atexit handler copies the fake platform's in-memory
 * output to standard error, where EXPECT_EXIT matches it against a pattern built by exactly().
 * Tests that check stored values call reset_all_subsystems before each case, so nothing carries
 * over between cases.
 */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/config.h"
#include "frame/command_line.h"
#include "frame/frame.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

namespace {

using namespace std::string_literals;

using Words = std::vector<std::string>;

// No program name goes in front: the first word is parsed as an option, as the cases below show.
// The pointers point into the strings of words, which must outlive the call.
void run(const Words& words)
{
    std::vector<const char*> pointers;
    for (const std::string& word : words)
        pointers.push_back(word.c_str());
    parse_command_line(pointers.data(), static_cast<int>(pointers.size()));
}

// Joins the words with single spaces, only to label failures; an empty list gives "".
std::string joined(const Words& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// A death test sees only the child's standard error, while the fake
// platform keeps the program's output in memory: the child hands it over
// there as it exits.
void show_output_at_exit()
{
    std::fputs(fake_output().c_str(), stderr);
}

void run_until_exit(const Words& words)
{
    // Registered before parsing, so an exit from inside parse_command_line still moves the
    // captured output to standard error.
    std::atexit(show_output_at_exit);
    run(words);
}

// A regular expression that matches exactly the text.
std::string exactly(std::string_view text)
{
    // Each regular-expression metacharacter gets a backslash, and the pattern is anchored at both
    // ends. For example, "(black/white)\n" becomes "^\(black/white\)\n$".
    std::string pattern = "^";
    for (char c : text) {
        if (std::string_view("\\.[]{}()*+?^$|").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// snprintf truncates a name longer than the name field and still ends it with a NUL. The start and
// end levels are fixed because these tests read only name, score and lines.
HighscoreEntry entry(const char* name, int32_t score, int16_t lines)
{
    HighscoreEntry made{};
    std::snprintf(made.name.data(), made.name.size(), "%s", name);
    made.score = score;
    made.start_level = 0;
    made.end_level = 4;
    made.lines = lines;
    return made;
}

using CommandLine = BlokfallTest;
using CommandLineDeathTest = BlokfallTest;
using HelpText = BlokfallTest;

}  // namespace

// ---- Option words ----------------------------------------------------------

TEST_F(CommandLine, EveryWordFormGivesTheSameOption)
{
    // Single dash, double dash, slash and no prefix, each with the argument as the next word and
    // joined by "=".
    const Words forms[] = {
        {"-level", "9"}, {"--level", "9"}, {"/level", "9"}, {"level", "9"},
        {"level=9"}, {"-level=9"}, {"--level=9"}, {"/level=9"},
    };
    for (const Words& words : forms) {
        reset_all_subsystems();
        run(words);
        EXPECT_EQ(get_int("", "level"), 9) << joined(words);
        EXPECT_EQ(fake_output(), "") << joined(words);
    }
}

TEST_F(CommandLine, EmptyOptionWordsAreSkipped)
{
    // "-", "--" and "/" leave no option name once the prefix is removed, and are passed over
    // without any message.
    run({"-", "--", "/", "level", "3"});
    EXPECT_EQ(get_int("", "level"), 3);
    EXPECT_EQ(fake_output(), "");
}

TEST_F(CommandLine, ALowerCaseNextWordIsTheNextOption)
{
    struct Case {
        Words words;
        int16_t menu_mode_before;
        int16_t menu_mode;
        int level;
    };
    // A number argument of 0 switches the menus back on (menu_mode 1). No argument, another number
    // or text that is not a number switches them off.
    const Case cases[] = {
        {{"nomenu"}, 1, 0, 0},
        {{"nomenu", "level", "9"}, 1, 0, 9},  // two options, not nomenu=level
        {{"nomenu", "0"}, 0, 1, 0},            // a digit is an argument even without "-"
        {{"-nomenu", "0"}, 0, 1, 0},
        {{"nomenu=0"}, 0, 1, 0},
        {{"nomenu=5"}, 1, 0, 0},
        {{"-nomenu=x"}, 1, 0, 0},              // not a number: as if none were given
        {{"-nomenu", "-level", "4"}, 1, 0, 4}, // a word with "-" is never an argument
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        menu_mode = c.menu_mode_before;
        run(c.words);
        EXPECT_EQ(menu_mode, c.menu_mode) << joined(c.words);
        EXPECT_EQ(get_int("", "level"), c.level) << joined(c.words);
    }
}

TEST(OptionMatches, BracketsMatchOneCharacterAndWordsTheWholeOption)
{
    struct Case {
        const char* option;
        const char* pattern;
        int matches;
    };
    // Alternatives are separated by "|". A bracket matches exactly one character from its set, and
    // a word must equal the whole option with the same case, so "widt" and "Width" fail. An empty
    // option matches nothing.
    const Case cases[] = {
        {"w", "[wh]|width|height", 1},     {"h", "[wh]|width|height", 1},
        {"height", "[wh]|width|height", 1}, {"wh", "[wh]|width|height", 0},
        {"x", "[wh]|width|height", 0},     {"Width", "[wh]|width|height", 0},
        {"widt", "[wh]|width|height", 0},  {"?", "[?h]|help", 1},
        {"help", "[?h]|help", 1},          {"hiscore", "hiscores|hiscore", 1},
        {"zk-bg", "zk|zk-bg", 1},          {"zk-b", "zk|zk-bg", 0},
        {"", "nomenu", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(option_matches(c.option, c.pattern), c.matches) << c.option << " ~ " << c.pattern;
}

TEST(ParseNumber, ReadsLeadingDigitsAsSixteenBits)
{
    struct Case {
        OptionArgument argument;
        int16_t number;
    };
    // No argument or an empty one gives -1. Leading spaces and tabs are skipped, digits are read
    // up to the first other character, and a sign gives -1. The value wraps to 16 bits: 40000 -
    // 65536 = -25536.
    const Case cases[] = {
        {std::nullopt, -1}, {"", -1},    {"9", 9},     {"  12", 12},
        {"\t7", 7},         {"5x", 5},   {"x5", -1},   {"-3", -1},
        {"+3", -1},         {"0", 0},    {"40000", -25536},
        {"70000", 4464},    // 70000 - 65536
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_number(c.argument), c.number) << c.argument.value_or("(none)");
}

// ---- Game options ----------------------------------------------------------

TEST_F(CommandLine, GameOptionsAreStoredInTheirSection)
{
    struct Case {
        Words words;
        const char* section;
        const char* key;
        int value;
    };
    // A "b" after the mode number adds 4, so "1b" is stored as 5 and "2b" as 6. A p1 or p2 prefix
    // stores the unprefixed key in the player1 or player2 section.
    const Case cases[] = {
        {{"-mode", "0"}, "", "mode", 0},
        {{"-mode", "127"}, "", "mode", 127},
        {{"-mode", "2"}, "", "mode", 2},
        {{"-mode", "1b"}, "", "mode", 5},
        {{"-mode", "2b"}, "", "mode", 6},
        {{"-level", "0"}, "", "level", 0},
        {{"-level", "5x"}, "", "level", 5},
        {{"-height", "3"}, "", "height", 3},
        {{"-height", "5"}, "", "height", 5},
        {{"-lines", "127"}, "", "lines", 127},
        {{"-rotate", "3"}, "", "rotate", 3},
        {{"-softdrop", "20"}, "", "softdrop", 20},
        {{"-p1level", "9"}, "player1", "level", 9},
        {{"-p2level", "9"}, "player2", "level", 9},
        {{"p1height=5"}, "player1", "height", 5},
        {{"--p2lines=0"}, "player2", "lines", 0},
        {{"/p2rotate", "0"}, "player2", "rotate", 0},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        run(c.words);
        const ConfigOption* option = find_option(c.section, c.key);
        ASSERT_NE(option, nullptr) << joined(c.words);
        EXPECT_EQ(option->kind, OPT_INT) << joined(c.words);
        EXPECT_EQ(option_int(*option), c.value) << joined(c.words);
        EXPECT_EQ(fake_output(), "") << joined(c.words);
    }
}

TEST_F(CommandLine, LaterOptionsOverrideTheFileAndEarlierOnes)
{
    // Stands in for a value read from the config file, which the command line then replaces.
    // Within one line the last occurrence wins.
    set_option("", "level", 3, OPT_INT);
    run({"-level", "7"});
    EXPECT_EQ(get_int("", "level"), 7);
    run({"-level", "2", "-level", "8"});
    EXPECT_EQ(get_int("", "level"), 8);
}

TEST_F(CommandLine, LinesMakesTheStoredGameBType)
{
    struct Case {
        int stored_mode;  // -1: no mode stored
        Words words;
        const char* section;
        int mode;
    };
    // Lines makes the mode in the unnamed section B-type, even for -p2lines. No stored mode gives
    // 4, 1 gives 5 and 2 gives 6. A mode already at 5 or 6 stays as it is, so giving lines twice
    // still leaves 5, not 9.
    const Case cases[] = {
        {-1, {"-lines", "10"}, "", 4},
        {1, {"-lines", "10"}, "", 5},
        {2, {"-p2lines", "10"}, "player2", 6},
        {6, {"-lines", "10"}, "", 6},  // already B-type: stays as it is
        {5, {"-lines", "10", "-lines", "20"}, "", 5},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        if (c.stored_mode >= 0)
            set_option("", "mode", c.stored_mode, OPT_INT);
        run(c.words);
        EXPECT_EQ(get_int("", "mode"), c.mode) << joined(c.words);
        EXPECT_NE(find_option(c.section, "lines"), nullptr) << joined(c.words);
    }
}

TEST_F(CommandLineDeathTest, BadGameValuesEndWithStatusOne)
{
    struct Case {
        Words words;
        const char* option;
    };
    const Case cases[] = {
        {{"-mode"}, "mode"},
        {{"-mode", "128"}, "mode"},
        {{"--level=10"}, "level"},
        {{"-level", "x"}, "level"},
        {{"-level", "-5"}, "level"},  // "-5" is no argument, and negatives cannot be given
        {{"-lines", "128"}, "lines"},
        {{"-rotate", "4"}, "rotate"},
        {{"-softdrop", "21"}, "softdrop"},
        {{"-p1height", "25"}, "p1height"},  // only the plain "height" is also the screen's
        {{"-p2level", "10"}, "p2level"},
    };
    for (const Case& c : cases) {
        std::string message = "Invalid argument for option \""s + c.option + "\".  Try -help game.\n";
        EXPECT_EXIT(run_until_exit(c.words), testing::ExitedWithCode(1), exactly(message))
            << joined(c.words);
    }
}

TEST_F(CommandLineDeathTest, UnknownOptionsEndWithStatusOne)
{
    struct Case {
        Words words;
        const char* option;
    };
    // Names are matched with their case, only p1 and p2 are player prefixes, and the name ends at
    // "=". Only one leading "/" is removed, so "//level" reports "/level".
    const Case cases[] = {
        {{"-xyz"}, "xyz"},
        {{"-p3level", "9"}, "p3level"},
        {{"-p1mode", "2"}, "p1mode"},       // mode and softdrop have no player form
        {{"-p2softdrop", "2"}, "p2softdrop"},
        {{"-Level", "9"}, "Level"},
        {{"level=9", "--xyz=1"}, "xyz"},
        {{"//level", "9"}, "/level"},      // only one "/" is removed
        {{"-p"}, "p"},
    };
    for (const Case& c : cases) {
        std::string message =
            "Unrecognized option \""s + c.option + "\".  Try -help for more information.\n";
        EXPECT_EXIT(run_until_exit(c.words), testing::ExitedWithCode(1), exactly(message))
            << joined(c.words);
    }
}

// ---- Terminal options ------------------------------------------------------

TEST_F(CommandLine, WidthAndHeightSetOnlyThisRunsScreen)
{
    struct Case {
        Words words;
        int columns;
        int lines;
        int garbage_height;
    };
    // After the reset the screen is 80 by 20. The width is clamped to 127 and a screen height to
    // 25 (30 gives 25). Heights of 0 to 5 go to the game's garbage height instead. TERM_TALL
    // follows lines of 24 or more, and nothing is written to the term section.
    const Case cases[] = {
        {{"-width", "100"}, 100, 20, 0},
        {{"-w", "32"}, 32, 20, 0},
        {{"w=200"}, 127, 20, 0},     // clamped
        {{"-height", "25"}, 80, 25, 0},  // beyond the garbage heights: the screen
        {{"-h", "30"}, 80, 25, 0},
        {{"h", "24"}, 80, 24, 0},
        {{"-height=22"}, 80, 22, 0},
        {{"-height", "3"}, 80, 20, 3},  // a garbage height
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        run(c.words);
        EXPECT_EQ(terminal.screen_columns, c.columns) << joined(c.words);
        EXPECT_EQ(terminal.screen_lines, c.lines) << joined(c.words);
        EXPECT_EQ(has_term_flag(TERM_TALL), c.lines >= 24) << joined(c.words);
        EXPECT_EQ(first_option("term"), nullptr) << joined(c.words);
        EXPECT_EQ(get_int("", "height"), c.garbage_height) << joined(c.words);
    }
}

TEST_F(CommandLineDeathTest, SizesWithoutANumberEndWithStatusOne)
{
    // The message has no hint after its two spaces. An empty argument after "=" still counts as
    // given, so "-h=" is read as a height without a number rather than as help.
    for (const char* option : {"width", "height", "w"}) {
        Words words = {"-"s + option};
        std::string message = "Invalid argument for option \""s + option + "\".  \n";
        EXPECT_EXIT(run_until_exit(words), testing::ExitedWithCode(1), exactly(message)) << option;
    }
    EXPECT_EXIT(run_until_exit({"-h="}), testing::ExitedWithCode(1),
                exactly("Invalid argument for option \"h\".  \n"));
}

// Below the least size the layouts take, the game could only say "Too small".
TEST_F(CommandLineDeathTest, SizesBelowTheMinimumEndWithStatusOne)
{
    struct Case {
        Words words;
        const char* message;
    };
    // The minimums are 32 columns and 20 lines; 0 fails like any other number below them.
    const Case cases[] = {
        {{"-w", "31"}, "Invalid argument for option \"w\".  The game needs at least 32 columns.\n"},
        {{"-width=0"}, "Invalid argument for option \"width\".  The game needs at least 32 columns.\n"},
        {{"-height", "19"}, "Invalid argument for option \"height\".  The game needs at least 20 lines.\n"},
        {{"h", "6"}, "Invalid argument for option \"h\".  The game needs at least 20 lines.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(run_until_exit(c.words), testing::ExitedWithCode(1), exactly(c.message)) << joined(c.words);
}

TEST_F(CommandLine, TermSwitchesAreStored)
{
    struct Case {
        Words words;
        const char* key;
        int value;
    };
    // Case by case: bg gives 1 for lower-case words starting with "w" and for 1, and 0 for
    // "black", "2" and "White". Mono stores the inverse of its argument in color, and a color
    // argument that is not a number acts as if none were given. Ascii and vt100 share the drawing
    // key. zk with 2 selects the background style.
    const Case cases[] = {
        {{"-bg", "white"}, "bg", 1}, {{"-bg", "w"}, "bg", 1},     {{"-bg", "1"}, "bg", 1},
        {{"bg=wheat"}, "bg", 1},     {{"-bg", "black"}, "bg", 0}, {{"-bg", "2"}, "bg", 0},
        {{"-bg", "White"}, "bg", 0},
        {{"-color"}, "color", 1},    {{"-mono"}, "color", 0},     {{"-mono=0"}, "color", 1},
        {{"color", "0"}, "color", 0}, {{"-color", "x"}, "color", 1},
        {{"-ascii"}, "drawing", 1},  {{"-vt100"}, "drawing", 0},  {{"vt100=0"}, "drawing", 1},
        {{"-ascii=0"}, "drawing", 0},
        {{"-zk"}, "block", BLOCK_STYLE_ZK},      {{"-zk", "1"}, "block", BLOCK_STYLE_ZK},
        {{"-zk", "2"}, "block", BLOCK_STYLE_ZK_BG}, {{"-zk-bg"}, "block", BLOCK_STYLE_ZK_BG},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        run(c.words);
        const ConfigOption* option = find_option("term", c.key);
        ASSERT_NE(option, nullptr) << joined(c.words);
        EXPECT_EQ(option->kind, OPT_INT) << joined(c.words);
        EXPECT_EQ(option_int(*option), c.value) << joined(c.words);
    }
}

TEST_F(CommandLine, TermOptionsTakeEffectWhenApplied)
{
    // Parsing only stores these switches; they become terminal flags when apply_term_settings
    // runs.
    run({"-bg", "white", "-mono", "-vt100"});
    apply_term_settings();
    EXPECT_TRUE(has_term_flag(TERM_LIGHT_BG));
    EXPECT_TRUE(has_term_flag(TERM_MONO));
    EXPECT_FALSE(has_term_flag(TERM_ASCII));
}

TEST_F(CommandLine, BlockAndBgdotStoreTheirTextInFourBytes)
{
    struct Case {
        Words words;
        const char* key;
        std::string bytes;  // the four value bytes
        const char* text;
    };
    // Every case stores four bytes. Two characters get "_" appended as the third, three are kept
    // followed by a NUL, and more than four are cut to four with no NUL. Of the single characters,
    // "x" and "." keep a NUL after them so their text is one character, while "0" gets a space and
    // "_". A leading space is stored as byte 0x1f.
    const Case cases[] = {
        {{"-block", "[]"}, "block", "[]_\0"s, "[]_"},
        {{"-block", "ab"}, "block", "ab_\0"s, "ab_"},
        {{"-block", "x"}, "block", "x\0_\0"s, "x"},
        {{"-block", "0"}, "block", "0 _\0"s, "0 _"},
        {{"-block", "12"}, "block", "12_\0"s, "12_"},
        {{"-block", "[]b"}, "block", "[]b\0"s, "[]b"},
        {{"-block", " #"}, "block", "\x1f#\0\0"s, "\x1f#"},
        {{"-block", "abcde"}, "block", "abcd"s, "abcd"},
        {{"-bgdot", "."}, "bgdot", ".\0_\0"s, "."},
        {{"block=ab"}, "block", "ab_\0"s, "ab_"},
    };
    for (const Case& c : cases) {
        reset_all_subsystems();
        run(c.words);
        const ConfigOption* option = find_option("term", c.key);
        ASSERT_NE(option, nullptr) << joined(c.words);
        EXPECT_EQ(option->kind, OPT_TEXT4) << joined(c.words);
        EXPECT_EQ(std::string(option->value.data(), 4), c.bytes) << joined(c.words);
        EXPECT_STREQ(option_text(option), c.text) << joined(c.words);
    }
}

TEST_F(CommandLine, ZkEmptiesTheDotAndOtherStylesDropTheEmptyDot)
{
    // No reset between the runs, so each one starts from what the previous run stored. -zk stores
    // an empty dot. A later -zk-bg or -block removes that empty dot.
    run({"-zk"});
    ASSERT_NE(find_option("term", "bgdot"), nullptr);
    EXPECT_STREQ(get_text("term", "bgdot"), "");
    EXPECT_EQ(get_int("term", "block"), BLOCK_STYLE_ZK);

    run({"-zk-bg"});
    EXPECT_EQ(find_option("term", "bgdot"), nullptr);
    EXPECT_EQ(get_int("term", "block"), BLOCK_STYLE_ZK_BG);

    run({"-zk", "-block", "[]"});
    EXPECT_EQ(find_option("term", "bgdot"), nullptr);
    EXPECT_STREQ(get_text("term", "block"), "[]_");
}

TEST_F(CommandLine, AVisibleDotSurvivesAnotherBlockStyle)
{
    // A dot given with -bgdot is not empty, so the later block styles leave it in place.
    run({"-bgdot", ".", "-zk-bg", "-block", "ab"});
    EXPECT_STREQ(get_text("term", "bgdot"), ".");
    EXPECT_STREQ(get_text("term", "block"), "ab_");
}

TEST_F(CommandLine, KeyRepeatTimesAreStoredAndApplied)
{
    run({"-repeatdelay", "400", "repeatevery=50"});
    EXPECT_EQ(get_int("term", "repeatdelay"), 400);
    EXPECT_EQ(get_int("term", "repeatevery"), 50);
    // The stored times reach the keyboard only when the settings are applied.
    apply_term_settings();
    EXPECT_EQ(keyboard.repeat_delay_ms, 400);
    EXPECT_EQ(keyboard.repeat_every_ms, 50);
}

TEST_F(CommandLineDeathTest, KeyRepeatTimesOutsideTheirLimitsEndWithStatusOne)
{
    // The limits are 50 to 1000 for the delay and 10 to 250 for the interval. A missing argument
    // or one that is not a number fails the same way.
    const Words cases[] = {{"-repeatdelay", "49"}, {"-repeatdelay", "1001"}, {"-repeatdelay"},
                           {"-repeatevery", "9"}, {"-repeatevery", "251"}, {"repeatevery=x"}};
    for (const Words& words : cases) {
        // The expected name drops the leading dashes and anything from "=", so "repeatevery=x"
        // gives "repeatevery".
        std::string option = words[0].substr(words[0].find_first_not_of('-'));
        option = option.substr(0, option.find('='));
        EXPECT_EXIT(run_until_exit(words), testing::ExitedWithCode(1),
                    exactly("Invalid argument for option \"" + option + "\".  \n"))
            << joined(words);
    }
}

TEST_F(CommandLineDeathTest, MissingTermArgumentsEndWithStatusOne)
{
    EXPECT_EXIT(run_until_exit({"-bg"}), testing::ExitedWithCode(1),
                exactly("Missing argument for option \"bg\".  (black/white)\n"));
    // Without a dash, bg does not take the lower-case word after it, though "-bg white" does. A
    // word starting with "-" is never an argument, as "--bgdot -zk" shows.
    EXPECT_EXIT(run_until_exit({"bg", "white"}), testing::ExitedWithCode(1),  // "white" is the next option
                exactly("Missing argument for option \"bg\".  (black/white)\n"));
    EXPECT_EXIT(run_until_exit({"-block"}), testing::ExitedWithCode(1),
                exactly("Missing argument for option \"block\".  \n"));
    EXPECT_EXIT(run_until_exit({"--bgdot", "-zk"}), testing::ExitedWithCode(1),
                exactly("Missing argument for option \"bgdot\".  \n"));
}

// ---- Highscores ------------------------------------------------------------

TEST_F(CommandLine, HiscoresFileMergesAndTheProgramGoesOn)
{
    config_file.path = "/games/blokfall.cfg";  // no such file
    std::string list = "/games/scores";
    // Each entry is written to the fake file as one encoded line.
    fake_set_file(list, encode_highscore_entry(entry("ANNA", 15000, 40)) + "\n" +
                            encode_highscore_entry(entry("BO", 20000, 50)) + "\n");

    // The file's entries are merged by score, so BO's 20000 comes before ANNA. The third slot
    // stays empty. Parsing goes on to -level without printing anything.
    run({"-hiscores", list, "-level", "4"});
    EXPECT_STREQ(highscore_table[0].name.data(), "BO");
    EXPECT_EQ(highscore_table[0].score, 20000);
    EXPECT_STREQ(highscore_table[1].name.data(), "ANNA");
    EXPECT_EQ(highscore_table[2].score, 0);
    EXPECT_EQ(get_int("", "level"), 4);
    EXPECT_EQ(fake_output(), "");
}

TEST_F(CommandLineDeathTest, HiscoresAlonePrintsTheListWithStatusZero)
{
    config_file.path = "/nonexistent-blokfall-dir/blokfall.cfg";
    // With no saved file and an empty table, "-hiscores" alone prints the notice and exits with
    // status 0.
    EXPECT_EXIT(run_until_exit({"-hiscores"}), testing::ExitedWithCode(0), exactly("No saved scores\n"));

    highscore_table[0] = entry("ANNA", 15000, 40);
    // The expected text comes from highscore_printout over the same table. The bare word "hiscore"
    // is one of the option's accepted spellings.
    std::string list = highscore_printout();
    ASSERT_NE(list.find("ANNA"), std::string::npos);
    EXPECT_EXIT(run_until_exit({"hiscore"}), testing::ExitedWithCode(0), exactly(list));
}

// ---- Help ------------------------------------------------------------------

TEST_F(HelpText, GeneralHelpLinesUpAtColumnEighteen)
{
    config_file.path = "/games/blokfall.cfg";
    const std::string expected =
        "blokfall " BLOKFALL_VERSION "  Linux\n"
        "\n"
        "  -nomenu         Skip menus.\n"
        "  -norecord       Keep no replays of the games.\n"
        "  -replay FILE    Watch a game again (FILE, last or best; -cast OUT).\n"
        "  -verify FILES   Check replays and exit.\n"
        "  -hiscores       Print highscore list and exit.\n"
        "  -hiscores FILE  Read and add highscore entries from FILE.\n"
        "  -help           Print this help and exit.\n"
        "  -help game      List game options and exit.\n"
        "  -help term      List terminal options and exit.\n"
        "  -help keys      List keys in effect and exit.\n"
        "  -?, -h [ARG]    Same as -help ARG (if ARG isn't a number).\n"
        "  -version        Print the version and exit.\n"
        "\n"
        "Options may also be given as option=ARG, --option=ARG etc.\n"
        "\n"
        "Highscores are saved in /games/blokfall.cfg.\n";
    // A number as the argument is not a topic, so "30" gives the same general help, which ends
    // with the highscore path from config_file.
    EXPECT_EQ(help_text(std::nullopt), expected);
    EXPECT_EQ(help_text("30"), expected);
}

TEST_F(HelpText, GameHelpLinesUpAtColumnFifteen)
{
    const std::string expected =
        "Game options:\n"
        "  -mode 1      Single-player game.\n"
        "  -mode 1b     Single-player game in B-type mode.\n"
        "  -level 0-9   Starting level.\n"
        "  -height 0-5  Height of garbage blocks at beginning.\n"
        "  -lines N     Lines limit (B-type mode).\n"
        "  -rotate 0-3  Rotation system.\n"
        "  -softdrop N  Softdrop speed (drop N rows).\n"
        "  -mode 2[b]   Two-player game [B-type mode].\n"
        "               Player options are prefixed with p1 or p2 (e.g. -p1level 9).\n";
    EXPECT_EQ(help_text("game"), expected);
}

TEST_F(HelpText, TermHelpUsesTheLocalesWords)
{
    struct Case {
        uint16_t locale;
        const char* colours;
    };
    const Case cases[] = {
        {LOCALE_BRITISH, "colours"},
        {LOCALE_BRITISH | LOCALE_LATIN1, "colours"},
        {0, "colors"},
    };
    for (const Case& c : cases) {
        // The British flag chooses "colours"; adding LATIN1 does not change the word, and no flags
        // give "colors".
        locale_flags = c.locale;
        const std::string expected =
            "Terminal options:\n"
            "  -w, -width N   Set width to N columns (N >= 32).\n"
            "  -h, -height N  Set height to N lines (N >= 20).\n"
            "  -bg black   Adjust to dark background.\n"
            "  -bg white   Adjust to light background.\n"
            "  -color      Use "s + c.colours + ".\n"
            "  -mono       Don't use " + c.colours + ".\n"
            "  -ascii      Use ASCII characters for line drawing.\n"
            "  -vt100      Use Unicode line-drawing characters for frames.\n"
            "  -block STR  Draw blocks using characters in STR.\n"
            "  -zk         Draw blocks like an older falling-block game for text terminals.\n"
            "  -zk-bg      zk block characters with background.\n"
            "  -repeatdelay N  A held key repeats first after N ms (50-1000, default 250).\n"
            "  -repeatevery N  and then every N ms (10-250, default 33).\n";
        EXPECT_EQ(help_text("term"), expected) << c.locale;
    }
}

TEST(HelpLine, PadsTheDescriptionToItsColumn)
{
    struct Case {
        const char* line;
        int column;
        const char* printed;
    };
    // "  -nomenu" is 9 characters. With column 18, nine spaces bring the description to index 18.
    // With column 10, a single pad space would be left, so two are written. With column 9 the
    // description goes to a new line indented by 9. A leading tab drops the dash, "%s" takes the
    // argument and a period is added.
    const Case cases[] = {
        {"nomenu\tSkip menus", 18, "  -nomenu         Skip menus."},
        {"nomenu\tSkip menus", 10, "  -nomenu  Skip menus."},    // exactly at the column: one space more
        {"nomenu\tSkip menus", 9, "  -nomenu \n         Skip menus."},  // wider: a line of its own
        {"\tOn a line %s", 4, "    On a line by itself."},
        {"w, -w N  Set %s", 30, "  -w, -w N  Set by itself."},  // no tab: as it is
        {"mode 1\t%s", 15, "  -mode 1      by itself."},
    };
    for (const Case& c : cases) {
        std::string out;
        print_help_line(out, c.line, c.column, "by itself");
        EXPECT_EQ(out, c.printed) << c.line;
    }
}

TEST(HelpBlock, ALineFeedEndsEveryLineButAddsNoEmptyLine)
{
    struct Case {
        const char* text;
        const char* printed;
    };
    // Each line of the text goes through print_help_line. An empty line stays empty, and a final
    // line feed adds no empty line. Empty text prints nothing.
    const Case cases[] = {
        {"a\tA\nb\tB", "  -a  A.\n  -b  B.\n"},
        {"a\tA\nb\tB\n", "  -a  A.\n  -b  B.\n"},
        {"a\tA\n\nb\tB", "  -a  A.\n\n  -b  B.\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        print_help_block(out, 6, "", c.text);
        EXPECT_EQ(out, c.printed) << c.text;
    }
}

TEST_F(CommandLineDeathTest, HelpPrintsAndEndsWithStatusZero)
{
    config_file.path = "/games/blokfall.cfg";
    struct Case {
        Words words;
        OptionArgument shown;
    };
    // "-h", "?" and "help" with no dash all take a lower-case word as the topic, and help may come
    // after other options.
    const Case cases[] = {
        {{"-help"}, std::nullopt},
        {{"--help"}, std::nullopt},
        {{"--help", "game"}, "game"},
        {{"-h"}, std::nullopt},
        {{"-?"}, std::nullopt},
        {{"/?"}, std::nullopt},
        {{"-h", "game"}, "game"},   // "h" with a word is help, not the height
        {{"help", "term"}, "term"}, // help takes a lower-case word even without "-"
        {{"--help=game"}, "game"},
        {{"-nomenu", "-help", "term"}, "term"},
        {{"help", "keys"}, "keys"},
        {{"-help", "keys"}, "keys"},
        {{"--help=keys"}, "keys"},
        {{"-h", "keys"}, "keys"},
        {{"?", "keys"}, "keys"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(run_until_exit(c.words), testing::ExitedWithCode(0), exactly(help_text(c.shown)))
            << joined(c.words);
}

TEST_F(CommandLineDeathTest, VersionPrintsOneLineWithStatusZero)
{
    // "=2" is ignored. The version is printed and the program exits before the unknown -xyz after
    // it is reached.
    const Words cases[] = {{"--version"}, {"-version"}, {"version"}, {"/version"},
                           {"--version=2"}, {"-level", "3", "--version", "-xyz"}};
    for (const Words& words : cases)
        EXPECT_EXIT(run_until_exit(words), testing::ExitedWithCode(0),
                    exactly("blokfall " BLOKFALL_VERSION "\n"))
            << joined(words);
}
