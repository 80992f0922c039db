/*
 * Tests the configuration from single lines up to whole files, their path and their saves, against
 * a fake platform that holds files, environment and output in memory. Text goes through
 * read_config_lines, and the result is read back from config_store, the key bindings, the piece
 * colours and the highscore table. store_meaning flattens the store into sorted strings, so two
 * stores compare by what they hold and not by order. File tests call restart to forget every
 * subsystem while the file stays, then read it again as a later run would.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "config/config.h"
#include "drawing/drawing.h"
#include "game/game.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard_internal.h"
#include "platform/platform.h"
#include "saving/saving.h"
#include "support/test_fixture.h"

namespace {

using namespace std::string_literals;

// Runs the line reader over a string in place of a file.
void read_text(std::string_view text)
{
    LineSource source = text_source(text);
    read_config_lines(source);
}

// True when the root section has no options and no section follows it, so nothing was read into
// the store.
bool store_is_empty()
{
    return !config_store.root.first_option && !config_store.root.next;
}

// The file's bytes, empty when there is none.
std::string file_contents(const std::string& path)
{
    return fake_file(path).value_or("");
}

// Every option of the store as "section/key=I:number" or "section/key=T:text",
// sorted: what a file means, whatever order its lines stand in.
std::vector<std::string> store_meaning()
{
    std::vector<std::string> lines;
    for (const ConfigSection* section = &config_store.root; section; section = section->next.get()) {
        for (const ConfigOption* option = section->first_option.get(); option; option = option->next.get()) {
            // Only OPT_INT is shown as a number; every other kind, OPT_TEXT and OPT_TEXT4 alike,
            // is shown as its text.
            std::string value = option->kind == OPT_INT ? "I:" + std::to_string(option_int(*option))
                                                        : "T:"s + option_text(option);
            lines.push_back(section->name + "/" + option->key + "=" + value);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// snprintf cuts a name too long for the entry's array and still ends it with a zero byte.
HighscoreEntry make_entry(const char* name, int32_t score, int8_t start, int8_t end, int16_t lines)
{
    HighscoreEntry entry{};
    snprintf(entry.name.data(), entry.name.size(), "%s", name);
    entry.score = score;
    entry.start_level = start;
    entry.end_level = end;
    entry.lines = lines;
    return entry;
}

void expect_same_entries(const HighscoreEntry& a, const HighscoreEntry& b)
{
    EXPECT_STREQ(a.name.data(), b.name.data());
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.start_level, b.start_level);
    EXPECT_EQ(a.end_level, b.end_level);
    EXPECT_EQ(a.lines, b.lines);
}

}  // namespace

// ---- Reading lines ----------------------------------------------------------

using ConfigLines = BlokfallTest;

// NOTHING means the line must put no option at all into the store, not merely none under the key
// looked for.
enum class Expect { INT, TEXT, NOTHING };

struct LineCase {
    std::string file;
    const char* section;  // where the option should land
    const char* key;
    Expect expect;
    int number;
    const char* text;
};

TEST_F(ConfigLines, FileLinesReadAsTheGrammarSays)
{
    // Values are integers only from -999 to 999 written without a leading zero, so 05, 1000 and -0
    // stay text. The value starts after the first '=', and spaces around it and a trailing CR are
    // dropped. Keys must start the line, hold no capitals, have at most 11 characters and use
    // hyphens only inside. A zero byte ends the line, and [hiscore] or a leading byte 26 ends
    // reading.
    const std::vector<LineCase> cases = {
        {"level=5", "", "level", Expect::INT, 5, nullptr},
        {"level = 5 \n", "", "level", Expect::INT, 5, nullptr},
        {"level=05\n", "", "level", Expect::TEXT, 0, "05"},
        {"level=1000\n", "", "level", Expect::TEXT, 0, "1000"},
        {"level=-5\n", "", "level", Expect::INT, -5, nullptr},
        {"level=-0\n", "", "level", Expect::TEXT, 0, "-0"},
        {"level=0\n", "", "level", Expect::INT, 0, nullptr},
        {"level=999\n", "", "level", Expect::INT, 999, nullptr},
        {"level=\n", "", "level", Expect::TEXT, 0, ""},
        {"block=a=b\n", "", "block", Expect::TEXT, 0, "a=b"},
        {"level=5\r\n", "", "level", Expect::INT, 5, nullptr},
        {"a-b=1\n", "", "a-b", Expect::INT, 1, nullptr},
        {"abcdefghijk=1\n", "", "abcdefghijk", Expect::INT, 1, nullptr},
        {"[player1]\nlevel=2\n", "player1", "level", Expect::INT, 2, nullptr},
        {"[term] anything\nbg=1\n", "term", "bg", Expect::INT, 1, nullptr},
        {"[player12]\nlevel=2\n", "", "level", Expect::INT, 2, nullptr},
        {"[term\nbg=1\n", "", "bg", Expect::INT, 1, nullptr},
        {"level=5\0junk\n"s, "", "level", Expect::INT, 5, nullptr},
        {"Level=5\n", "", "Level", Expect::NOTHING, 0, nullptr},
        {" level=5\n", "", "level", Expect::NOTHING, 0, nullptr},
        {"level 5\n", "", "level", Expect::NOTHING, 0, nullptr},
        {"-x=1\n", "", "-x", Expect::NOTHING, 0, nullptr},
        {"x-=1\n", "", "x-", Expect::NOTHING, 0, nullptr},
        {"abcdefghijkl=1\n", "", "abcdefghijkl", Expect::NOTHING, 0, nullptr},
        {"\0level=5\n"s, "", "level", Expect::NOTHING, 0, nullptr},
        {"\x1alevel=5\n", "", "level", Expect::NOTHING, 0, nullptr},
        {"[hiscore]\nlevel=5\n", "", "level", Expect::NOTHING, 0, nullptr},
        {"[hiscore]\n[term]\nbg=1\n", "term", "bg", Expect::NOTHING, 0, nullptr},
    };
    // Each case starts from an empty store, so it sees only its own lines. Text after a header's
    // closing bracket is ignored, while [player12] or an unclosed [term leaves the next line in
    // the root.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        clear_store();
        read_text(c.file);
        const ConfigOption* option = find_option(c.section, c.key);
        switch (c.expect) {
        case Expect::INT:
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->kind, OPT_INT);
            EXPECT_EQ(option_int(*option), c.number);
            break;
        case Expect::TEXT:
            ASSERT_NE(option, nullptr);
            EXPECT_STREQ(option_text(option), c.text);
            break;
        case Expect::NOTHING:
            EXPECT_EQ(option, nullptr);
            break;
        }
        // Every accepted line yields exactly one option in the whole store, so a line that landed
        // in a wrong section fails here too.
        EXPECT_EQ(store_meaning().size(), c.expect == Expect::NOTHING ? 0u : 1u);
    }
}

TEST_F(ConfigLines, ByteTwentySixEndsTheFile)
{
    // Byte 26 stops the reader where it stands: the line before it counts, and the one after it is
    // never read.
    read_text("level=5\n\x1amode=2\n");
    EXPECT_EQ(get_int("", "level"), 5);
    EXPECT_EQ(find_option("", "mode"), nullptr);
}

TEST_F(ConfigLines, SectionNamedAgainSelectsTheExistingOne)
{
    // Sections follow the root in the order their headers first appear. The second [term] reuses
    // the first, so color joins bg there.
    read_text("[term]\nbg=1\n[player1]\nlevel=2\n[term]\ncolor=0\n");
    std::vector<std::string> names;
    for (const ConfigSection* section = config_store.root.next.get(); section; section = section->next.get())
        names.push_back(section->name);
    EXPECT_EQ(names, (std::vector<std::string>{"term", "player1"}));
    EXPECT_EQ(store_meaning(), (std::vector<std::string>{"player1/level=I:2", "term/bg=I:1", "term/color=I:0"}));
}

TEST_F(ConfigLines, ADuplicatedKeyKeepsOnlyItsLastLine)
{
    struct Case {
        const char* text;
        std::vector<std::string> meaning;
    };
    // A later line replaces both the value and the kind of an earlier one. block=-1 is an integer
    // between two texts and only ## survives; hdrop with a lone space is replaced by xyzw.
    const Case cases[] = {
        {"level=1\nlevel=2\n", {"/level=I:2"}},
        {"level=3\nmode=2\nlevel=7\n", {"/level=I:7", "/mode=I:2"}},
        {"[term]\nbg=1\n[player1]\nlevel=2\n[term]\nbg=0\n", {"player1/level=I:2", "term/bg=I:0"}},
        {"[term]\nblock=[]b\nblock=-1\nblock=##\n", {"term/block=T:##"}},
        {"[stdin]\nhdrop= \nhdrop=xyzw\n", {"stdin/hdrop=T:xyzw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clear_store();
        read_text(c.text);
        EXPECT_EQ(store_meaning(), c.meaning);
    }
}

// Reading cost per line must not grow with the lines before it: a reader
// that walks the lists for each header or key takes about 40 s for these
// 1.3 MB, a linear one about 0.2 s. The bound leaves room for a slow or
// sanitized build.
TEST_F(ConfigLines, AHundredThousandLinesReadInWellUnderASecond)
{
    using Clock = std::chrono::steady_clock;
    struct FileShape {
        const char* what;
        const char* line;  // %d is the line's number
    };
    const FileShape shapes[] = {
        {"a section per line", "[s%d]\nkey=1\n"},
        {"one section, a key per line", "k%d=1\n"},
    };
    for (const FileShape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::string text;
        char line[32];
        // Every key or section is numbered, so each header and key is new and none is found early
        // in a list by chance.
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(line, sizeof line, shape.line, i);
            text += line;
        }
        clear_store();
        Clock::time_point start = Clock::now();
        read_text(text);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 2.0);
    }
    // These check the second shape's store, because the store is cleared before each shape. The
    // first and last of the 100000 root keys were both kept.
    EXPECT_EQ(get_int("", "k99999"), 1);
    EXPECT_EQ(get_int("", "k0"), 1);
}

TEST_F(ConfigLines, LongLineIsTakenInPiecesOf79)
{
    // block= is 6 bytes and, with 73 b, makes one 79-byte piece. The rest, lines=12 and 13 spaces,
    // is read as a line of its own whose trailing spaces are dropped.
    std::string block(73, 'b');
    read_text("block=" + block + "lines=12" + std::string(13, ' ') + "\n");
    EXPECT_STREQ(get_text("", "block"), block.c_str());
    EXPECT_EQ(get_int("", "lines"), 12);

    clear_store();
    // bgdot= and 94 y make 100 bytes. The first 79 give 73 y, and the remaining 21 y form a piece
    // with no '=' that adds nothing.
    read_text("bgdot=" + std::string(94, 'y') + "\n");
    EXPECT_STREQ(get_text("", "bgdot"), std::string(73, 'y').c_str());
    EXPECT_EQ(store_meaning().size(), 1u);
}

TEST_F(ConfigLines, PiecesNeverExceedTheBuffer)
{
    // 1000 bytes with no line feed, so the reader has to cut pieces on its own.
    std::string junk(1000, '\xff');
    LineSource source = text_source(junk);
    ConfigPiece piece;
    size_t total = 0;
    // Together the pieces cover every byte exactly once: none is dropped or read twice.
    while (read_config_piece(source, piece)) {
        EXPECT_LE(piece.length, CONFIG_LINE_SIZE - 1);
        total += piece.length;
    }
    EXPECT_EQ(total, junk.size());
}

TEST_F(ConfigLines, TcolorsTakesOnlyALetterAndAColourOneToSeven)
{
    struct ColourCase {
        const char* file;
        int piece;
        int colour;  // 0: every colour stays at its default
    };
    // The cases place i at colour index 0, t at 5 and z at 6. A capital letter, a second letter,
    // an unknown letter, a colour of 0 or 8, or a leading zero changes nothing.
    const std::vector<ColourCase> cases = {
        {"[tcolors]\ni=3\n", 0, 3},
        {"[tcolors]\nz=7\n", 6, 7},
        {"[tcolors]\nt=1\n", 5, 1},
        {"[tcolors]\nI=3\n", 0, 0},
        {"[tcolors]\ni=8\n", 0, 0},
        {"[tcolors]\ni=0\n", 0, 0},
        {"[tcolors]\nx=3\n", 0, 0},
        {"[tcolors]\nio=3\n", 0, 0},
        {"[tcolors]\ni=03\n", 0, 0},
    };
    // Reading writes into the global drawing, so each case first restores these value-initialised
    // defaults.
    const auto defaults = DrawingState{}.piece_colours;
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.file);
        drawing.piece_colours = defaults;
        clear_store();
        read_text(c.file);
        auto expected = defaults;
        if (c.colour)
            expected[c.piece] = static_cast<uint8_t>(c.colour);
        EXPECT_EQ(drawing.piece_colours, expected);
        // Lines under [tcolors] set colours directly and never enter the store, whether or not
        // they are valid.
        EXPECT_TRUE(store_is_empty());
    }
}

TEST_F(ConfigLines, TcolorsLinesStayOutOfTheSectionBeforeAndAfterIt)
{
    // x=3 and bg=0 are taken by [tcolors] even though they set nothing. The store keeps only
    // term's bg and player1's level, and has no tcolors section.
    read_text("[term]\nbg=1\n[tcolors]\nx=3\nbg=0\n[player1]\nlevel=4\n");
    EXPECT_EQ(store_meaning(), (std::vector<std::string>{"player1/level=I:4", "term/bg=I:1"}));
    EXPECT_EQ(find_section("tcolors"), nullptr);
}

// ---- Bindings ---------------------------------------------------------------

using ConfigBindings = BlokfallTest;

TEST_F(ConfigBindings, KeyValuesBindTheirKeys)
{
    struct BindCase {
        std::string line;
        BindingCode code;
        uint16_t slot;
    };
    // A slot holds the key's first byte low and its second byte high, so \x1bO gives 0x4F1B. 03B,
    // a zero followed by hex digits, gives first byte 0 and second byte 0x3B, so 0x3B00. Names
    // such as LFT and HT stand for single bytes, and 10 and 32 are decimal byte values. A single
    // character, even a digit, is taken as itself.
    const std::vector<BindCase> cases = {
        {"p1left=LFT", BIND_LEFT | BIND_PLAYER1, 1},
        {"left=HT", BIND_LEFT, 9},
        {"p2rot=03B", BIND_ROT | BIND_PLAYER2, 0x3B00},
        {"rot=0a", BIND_ROT, 0x0A00},
        {"start=10", BIND_B, 10},
        {"hdrop=32", BIND_HDROP, 32},
        {"up=0", BIND_UP, '0'},
        {"up=7", BIND_UP, '7'},
        {"a=x", BIND_A, 'x'},
        {"a==", BIND_A, '='},
        {"rot-b=\x1bO", BIND_ROT_B, 0x4F1B},
        {"p3sdrop=k", BIND_SDROP | BIND_PLAYER2, 'k'},  // any second letter but 1 means player 2
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.line);
        reset_keyboard();
        clear_store();
        read_text("[stdin]\n" + c.line + "\n");
        EXPECT_EQ(bound_value(c.code), c.slot);
        // A binding that took hold is removed from the store, so [stdin] keeps no option for it.
        EXPECT_EQ(first_option("stdin"), nullptr);
    }
}

TEST_F(ConfigBindings, NegativeNumberIsTakenWithoutBinding)
{
    // -1 is consumed like a binding but leaves the slot at 0.
    read_text("[stdin]\nleft=-1\n");
    EXPECT_EQ(bound_value(BIND_LEFT), 0);
    EXPECT_EQ(first_option("stdin"), nullptr);
}

TEST_F(ConfigBindings, InvalidBindingsStayOptionsAndAreWrittenBackUnchanged)
{
    // None of these binds a key. They stay as options and are written back in their order, with
    // only the lone space after hdrop= dropped.
    read_text("[stdin]\nhdrop= \nleft=33\nright=ABCD\nup=UPX\njump=LFT\np=LFT\np1=LFT\ndown=0G\n");
    EXPECT_EQ(keyboard.bindings, BindingTable{});
    EXPECT_EQ(config_file_text(), "[stdin]\nhdrop=\nleft=33\nright=ABCD\nup=UPX\njump=LFT\np=LFT\np1=LFT\ndown=0G\n");
}

TEST_F(ConfigBindings, WrittenInSetAndActionOrder)
{
    auto bind = [](uint8_t first, uint8_t second, BindingCode code) {
        const uint8_t bytes[2] = {first, second};
        bind_key(bytes, code);
    };
    // Each call gives two key bytes: a plain key has 0 second, and a scan code comes second after
    // a 0.
    bind(KEY_LEFT, 0, BIND_LEFT);
    bind('k', 0, BIND_UP);
    bind('s', 0, BIND_SDROP);
    bind(KEY_ENTER, 0, BIND_HDROP);
    bind('r', 0, BIND_ROT_A);
    bind(0, SCAN_F1, BIND_ROT | BIND_PLAYER1);
    bind(KEY_SPACE, 0, BIND_A | BIND_PLAYER1);
    bind(27, 'O', BIND_SDROP | BIND_PLAYER2);
    bind('5', 0, BIND_B | BIND_PLAYER2);
    bind(KEY_DEL, 0, BIND_DOWN | BIND_PLAYER2);
    std::string text;
    write_bindings(text);
    // Lines without a player prefix come first, then p1, then p2, each group in the action order
    // shown. Enter and Space come out as decimal 10 and 32, F1's scan code as 03B and DEL as its
    // raw byte.
    EXPECT_EQ(text,
              "left=LFT\nup=k\nrot-a=r\nhdrop=10\nsdrop=s\n"
              "p1a=32\np1rot=03B\n"
              "p2down=\x7f\np2b=5\np2sdrop=\x1bO\n");

    // Reading the text back must rebuild the same table and consume every line, so the written
    // form is one the reader accepts.
    BindingTable written = keyboard.bindings;
    reset_keyboard();
    read_text("[stdin]\n" + text);
    EXPECT_EQ(keyboard.bindings, written);
    EXPECT_EQ(first_option("stdin"), nullptr);
}

TEST_F(ConfigBindings, SpecialKeyNamesGiveTheirBytes)
{
    // The name at index i stands for byte i + 1 both ways: special_key_code reads it, and
    // append_key_value writes it for a one-byte key.
    for (size_t i = 0; i < SPECIAL_KEY_NAMES.size(); ++i) {
        EXPECT_EQ(special_key_code(SPECIAL_KEY_NAMES[i]), static_cast<int>(i + 1));
        std::string text;
        append_key_value(KeyBytes{static_cast<uint8_t>(i + 1), 0}, 1, text);
        EXPECT_EQ(text, SPECIAL_KEY_NAMES[i]);
    }
    // Names match only in their own case, and an unknown or empty name gives 0.
    EXPECT_EQ(special_key_code("lft"), 0);
    EXPECT_EQ(special_key_code(""), 0);
}

// ---- The path ---------------------------------------------------------------

using ConfigPath = BlokfallTest;

// The environment and the files present, and the path they give.
struct PathCase {
    const char* config_env;       // BLOKFALL_CONFIG
    const char* config_home;      // XDG_CONFIG_HOME
    const char* home;             // HOME
    const char* program;          // the program's own file
    const char* file_beside;      // a file that exists
    std::string path;
    std::string directory;        // made by the first save
};

TEST_F(ConfigPath, FileNamedByTheEnvironmentThenBesideTheProgramThenTheUsersOwn)
{
    // A non-empty BLOKFALL_CONFIG is used as given, even when relative. Otherwise a blokfall.cfg
    // that exists beside the program wins, then XDG_CONFIG_HOME/blokfall if absolute, then
    // HOME/.config/blokfall if HOME is absolute. With neither, it is blokfall.cfg in the working
    // folder. Only a folder under a config home is recorded as to be made.
    const std::vector<PathCase> cases = {
        {"/tmp/mine.cfg", "/xdg", "/home/kim", "/opt/bf/blokfall", "/opt/bf/blokfall.cfg", "/tmp/mine.cfg", ""},
        {"relative.cfg", nullptr, "/home/kim", nullptr, nullptr, "relative.cfg", ""},
        {"", nullptr, "/home/kim", "/opt/bf/blokfall", "/opt/bf/blokfall.cfg", "/opt/bf/blokfall.cfg", ""},
        {nullptr, "/xdg", "/home/kim", "/opt/bf/blokfall", "/opt/bf/blokfall.cfg", "/opt/bf/blokfall.cfg", ""},
        {nullptr, "/xdg", "/home/kim", "/usr/games/blokfall", "/opt/bf/blokfall.cfg",
         "/xdg/blokfall/blokfall.cfg", "/xdg/blokfall"},
        {nullptr, nullptr, "/home/kim", "/usr/games/blokfall", nullptr,
         "/home/kim/.config/blokfall/blokfall.cfg", "/home/kim/.config/blokfall"},
        {nullptr, "", "/home/kim", nullptr, nullptr,
         "/home/kim/.config/blokfall/blokfall.cfg", "/home/kim/.config/blokfall"},
        {nullptr, "xdg", "/home/kim", nullptr, nullptr,
         "/home/kim/.config/blokfall/blokfall.cfg", "/home/kim/.config/blokfall"},
        {nullptr, nullptr, "home", nullptr, nullptr, "blokfall.cfg", ""},
        {nullptr, nullptr, nullptr, nullptr, nullptr, "blokfall.cfg", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path + " from " + (c.program ? c.program : "(none)"));
        // Each case starts from an empty fake platform, so no environment or file carries over
        // from the case before.
        fake_reset();
        fake_set_env("BLOKFALL_CONFIG", c.config_env);
        fake_set_env("XDG_CONFIG_HOME", c.config_home);
        fake_set_env("HOME", c.home);
        if (c.program)
            fake_set_executable(c.program);
        if (c.file_beside)
            fake_set_file(c.file_beside, "level=3\n");
        set_config_path();
        EXPECT_EQ(config_path(), c.path);
        EXPECT_EQ(config_file.directory, c.directory);
    }
}

TEST_F(ConfigPath, FirstSaveMakesTheUsersFolderAndWritesTheFileThere)
{
    fake_set_env("HOME", "/home/kim");
    set_config_path();
    set_option("", "level", 7, OPT_INT);
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    const std::vector<std::string>& log = fake_file_log();
    ASSERT_FALSE(log.empty());
    // The folder is made before anything else is done to the file.
    EXPECT_EQ(log.front(), "mkdir /home/kim/.config/blokfall");
    EXPECT_EQ(fake_file("/home/kim/.config/blokfall/blokfall.cfg").value_or("").substr(0, 8), "level=7\n");
}

// ---- Files ------------------------------------------------------------------

// The file lives in the fake platform's table.
class ConfigFile : public BlokfallTest {
protected:
    void SetUp() override
    {
        BlokfallTest::SetUp();
        // The path is set directly, so these tests do not depend on the path rules or the
        // environment.
        config_file.path = path;
    }

    // Forgets everything the program holds, as a new run would; the file
    // stays, as on a disk.
    void restart()
    {
        // The file is copied out before the reset and put back after it, along with the path, so
        // only the program's own state is forgotten.
        std::optional<std::string> file = fake_file(path);
        reset_all_subsystems();
        if (file)
            fake_set_file(path, *file);
        config_file.path = path;
    }

    void write_file(const std::string& file_path, std::string_view contents)
    {
        fake_set_file(file_path, contents);
    }

    const std::string path = "/games/blokfall.cfg";
};

TEST_F(ConfigFile, MissingFileLeavesEverythingAtItsDefault)
{
    read_config();
    EXPECT_TRUE(store_is_empty());
    EXPECT_EQ(keyboard.bindings, BindingTable{});
}

TEST_F(ConfigFile, ReadDoesNothingWhileTheStoreHoldsOptions)
{
    write_file(path, "level=5\n[term]\nbg=1\n");
    set_option("", "mode", 2, OPT_INT);
    // read_config reads only into an empty store; with mode already set, the file's level and bg
    // are never taken.
    read_config();
    EXPECT_EQ(store_meaning(), std::vector<std::string>{"/mode=I:2"});
}

// Options in the order they were set (as read lines in the file's order);
// a section made since the file was read comes first.
TEST_F(ConfigFile, SaveWritesTheOptionsInTheOrderTheyCameAndEmptiesTheStore)
{
    set_option("term", "bg", 1, OPT_INT);
    set_option("player1", "level", 3, OPT_INT);
    set_option("", "level", 5, OPT_INT);
    set_option("", "mode", 2, OPT_INT);
    set_option("term", "block", "[]", OPT_TEXT4);
    const uint8_t left[2] = {'j', 0};
    bind_key(left, BIND_LEFT);
    // Root options come first, then the [stdin] bindings, then the other sections with the newer
    // player1 ahead of term. Inside each section, options keep the order they were set in.
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_EQ(file_contents(path),
              "level=5\nmode=2\n"
              "[stdin]\nleft=j\n"
              "[player1]\nlevel=3\n"
              "[term]\nbg=1\nblock=[]\n");
    EXPECT_TRUE(store_is_empty());
}

TEST_F(ConfigFile, RoundTripKeepsWhatTheFileMeans)
{
    std::string file =
        "mode=6\nlevel=3\nbgdot=\nblock=-2\n"
        "[player2]\nheight=4\nrotate=1\n"
        "[stdin]\nleft=h\np1rot=03B\np2hdrop=32\np2left=a\nkeep=me\nhdrop= \n"
        "[custom]\nfoo-bar=hello world\nx=abc\n"
        "[tcolors]\ni=3\nz=1\n"
        "[term]\ncolor=0\ndrawing=1\n"
        "[hiscore]\n" +
        encode_highscore_entry(make_entry("ANNA", 23456, 2, 9, 120)) + "\n" +
        encode_highscore_entry(make_entry("BO", 15000, 0, 7, 80)) + "\n";
    write_file(path, file);

    read_config();
    load_highscores(nullptr);
    const std::vector<std::string> options = store_meaning();
    const BindingTable bindings = keyboard.bindings;
    const auto colours = drawing.piece_colours;
    const auto table = highscore_table;
    // Twelve options stay in the store. The four stdin lines that bind keys are consumed, but
    // keep=me and the lone-space hdrop are not, and tcolors and hiscore lines never enter the
    // store.
    ASSERT_EQ(options.size(), 12u);
    ASSERT_EQ(colours[0], 3);
    ASSERT_EQ(table[1].score, 15000);

    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    restart();
    read_config();
    load_highscores(nullptr);
    // The file is compared by meaning, not bytes: store, bindings, colours and the first three
    // scores must all come back unchanged.
    EXPECT_EQ(store_meaning(), options);
    EXPECT_EQ(keyboard.bindings, bindings);
    EXPECT_EQ(drawing.piece_colours, colours);
    for (int i = 0; i < 3; ++i)
        expect_same_entries(highscore_table[i], table[i]);
}

// A run that changes nothing writes nothing, over runs: sections and the
// lines in them keep the file's order.
TEST_F(ConfigFile, SavesKeepTheFilesSectionOrder)
{
    const std::string file = "level=2\nmode=1\n[term]\nbg=1\nblock=[]\n[stdin]\nleft=j\n[player1]\nlevel=3\n";
    write_file(path, file);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        restart();
        read_config();
        ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
        EXPECT_EQ(file_contents(path), file);
        // A save with nothing changed leaves the bytes as they were and never replaces the file.
        EXPECT_EQ(std::count(fake_file_log().begin(), fake_file_log().end(), "replace " + path), 0);
    }
    // A section that the file did not have comes first.
    read_config();
    // The new section lands right after the root options, ahead of every section the file had.
    set_option("player2", "level", 4, OPT_INT);
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_EQ(file_contents(path),
              "level=2\nmode=1\n[player2]\nlevel=4\n[term]\nbg=1\nblock=[]\n[stdin]\nleft=j\n[player1]\nlevel=3\n");
}

// A save in place that was cut short leaves line feeds behind the new
// text: they change nothing that is read.
TEST_F(ConfigFile, TrailingLineFeedsChangeNothingThatIsRead)
{
    const std::string texts[] = {
        "level=3\n[stdin]\nleft=j\n[term]\nbg=1\n",
        "[stdin]\np2left=k\n[hiscore]\n" + encode_highscore_entry(make_entry("ANNA", 23456, 2, 9, 120)) + "\n" +
            encode_highscore_entry(make_entry("BO", 15000, 0, 7, 80)) + "\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        write_file(path, text);
        restart();
        read_config();
        load_highscores(nullptr);
        const std::vector<std::string> options = store_meaning();
        const BindingTable bindings = keyboard.bindings;
        const auto table = highscore_table;

        // 500 line feeds after the text must change nothing that is read: options, bindings and
        // highscores stay the same.
        write_file(path, text + std::string(500, '\n'));
        restart();
        read_config();
        load_highscores(nullptr);
        EXPECT_EQ(store_meaning(), options);
        EXPECT_EQ(keyboard.bindings, bindings);
        for (size_t i = 0; i < table.size(); ++i)
            expect_same_entries(highscore_table[i], table[i]);
    }
}

// A FIFO, a device or a folder in the file's place.
TEST_F(ConfigFile, SomethingElseThanAFileIsLeftAloneWithTheMessage)
{
    fake_set_not_regular(path);
    read_config();
    EXPECT_TRUE(store_is_empty());
    set_option("", "level", 4, OPT_INT);
    // Saving there fails and the store keeps the unsaved option. The exit save then prints the
    // message, and whatever is in the file's place is never replaced or turned into a file.
    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 0);
    EXPECT_EQ(get_int("", "level"), 4);
    fake_take_output();
    save_config_at_exit();
    EXPECT_EQ(fake_take_output(), "ERROR! Could not save configuration to " + path + "\n");
    EXPECT_EQ(std::count(fake_file_log().begin(), fake_file_log().end(), "replace " + path), 0);
    EXPECT_EQ(platform_file_kind(path), FileKind::OTHER);
}

TEST_F(ConfigFile, TcolorsWrittenOnlyWhenAColourDiffers)
{
    write_file(path, "[tcolors]\ni=1\nj=7\nl=5\no=4\ns=2\nt=3\nz=6\n");
    // Every colour in the file equals its default, so nothing of [tcolors] is written and only the
    // [stdin] header remains.
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_EQ(file_contents(path), "[stdin]\n");

    // Once one colour differs, here t at index 5, all seven lines are written.
    drawing.piece_colours[5] = 4;
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_EQ(file_contents(path), "[stdin]\n[tcolors]\ni=1\nj=7\nl=5\no=4\ns=2\nt=4\nz=6\n");
}

TEST_F(ConfigFile, OneCharacterDigitTextComesBackAsAnInteger)
{
    // Stored as one-character text, 5 is written as bgdot=5, which the grammar reads back as an
    // integer.
    set_option("term", "bgdot", "5", OPT_TEXT4);
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    read_config();
    const ConfigOption* option = find_option("term", "bgdot");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->kind, OPT_INT);
    EXPECT_EQ(option_int(*option), 5);
}

TEST_F(ConfigFile, SaveKeepsHighscoresAnotherRunStored)
{
    const HighscoreEntry theirs = make_entry("EVA", 30000, 1, 8, 150);
    const HighscoreEntry ours = make_entry("MAX", 20000, 0, 6, 100);
    write_file(path, "level=1\n[hiscore]\n" + encode_highscore_entry(theirs) + "\n");
    insert_highscore(ours);
    // The save merges the file's highscores with the table. After a new run, EVA's 30000 ranks
    // above MAX's 20000 and third place stays empty.
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);

    restart();
    load_highscores(nullptr);
    expect_same_entries(highscore_table[0], theirs);
    expect_same_entries(highscore_table[1], ours);
    EXPECT_EQ(highscore_table[2].score, 0);
}

TEST_F(ConfigFile, SectionsAfterTheHighscoresAreLost)
{
    write_file(path, "[hiscore]\n[term]\nbg=1\n");
    read_config();
    // Options stop at [hiscore], so the [term] after it never reaches the store.
    EXPECT_TRUE(store_is_empty());
}

TEST_F(ConfigFile, FailedWriteLeavesTheOldFileByteForByte)
{
    const std::string old = "level=1\n[term]\nbg=1\n[hiscore]\n" +
                            encode_highscore_entry(make_entry("OLD", 12345, 0, 5, 40)) + "\n";
    write_file(path, old);
    set_option("", "level", 9, OPT_INT);
    const std::string long_text(200, 'x');
    set_option("", "block", std::string_view(long_text), OPT_TEXT);
    fake_fail_replace(path, true);

    // A failed replace returns 0 and leaves the old file exact, highscores included. Once
    // replacing works again, the same store is saved.
    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 0);
    EXPECT_EQ(file_contents(path), old);
    EXPECT_EQ(get_int("", "level"), 9);  // the store keeps what was not saved

    fake_fail_replace(path, false);
    ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
    EXPECT_NE(file_contents(path).find("level=9\n"), std::string::npos);
}

// Root may write any file, so this is the decision itself, on a file the
// fake platform reports as not writable; tests/platform checks that report
// for an unprivileged user on a real file.
TEST_F(ConfigFile, ReadOnlyFileIsNotReplaced)
{
    write_file(path, "level=1\n");
    fake_set_read_only(path);
    set_option("", "level", 4, OPT_INT);
    // The fake reports the file as not writable, so the save returns 0 without touching it and the
    // store keeps level 4.
    EXPECT_EQ(save_config(LockWait::ON_SCREEN), 0);
    EXPECT_EQ(file_contents(path), "level=1\n");
    EXPECT_EQ(get_int("", "level"), 4);
}

TEST_F(ConfigFile, SaveAtExitReportsAFailureWithThePath)
{
    config_file.path = "/games/missing/blokfall.cfg";
    fake_fail_replace(config_file.path, true);  // as when the folder is missing
    fake_take_output();
    save_config_at_exit();
    EXPECT_EQ(fake_take_output(), "ERROR! Could not save configuration to /games/missing/blokfall.cfg\n");
    // The message names the path, and no file is made there.
    EXPECT_FALSE(fake_file(config_file.path));

    config_file.path = path;
    // With a working path the exit save prints nothing, and an empty store still writes the
    // [stdin] header.
    save_config_at_exit();
    EXPECT_EQ(fake_take_output(), "");
    EXPECT_EQ(file_contents(path), "[stdin]\n");
}

// The file holds level 3 and further down level 7: every run starts at 7,
// and a save writes the key once.
TEST_F(ConfigFile, ADuplicatedKeyStaysTheLastLineOverRuns)
{
    write_file(path, "level=3\nlevel=7\n");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        restart();
        read_config();
        Game game{};
        current_game = &game;
        // setup_game fills the game current_game points to, which is cleared right after so no
        // later test sees it.
        setup_game();
        current_game = nullptr;
        EXPECT_EQ(game.players[0].start_level, 7);
        ASSERT_EQ(save_config(LockWait::ON_SCREEN), 1);
        std::string saved = file_contents(path);
        EXPECT_NE(saved.find("level=7\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("level=3"), std::string::npos) << saved;
        // find and rfind agree only when level= appears once in the saved text.
        EXPECT_EQ(saved.find("level="), saved.rfind("level=")) << saved;
    }
}
