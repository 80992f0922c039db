/*
 * Tests the key help that print_key_help writes and that help_text("keys") returns. The help is a
 * table giving the bound key of each action for the single, player1 and player2 binding sets,
 * followed by the fixed keys and the path of the configuration file. Bindings come from "[stdin]"
 * lines that read_config_lines takes from a text source. key_name and find_binding then report the
 * keys in force for a set or for a key. The helpers cut the key columns out of the table and pull
 * the "[stdin]" example out of the README, so that example is checked against the binding code.
 */
#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "frame/command_line.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_internal.h"
#include "support/test_fixture.h"

namespace {

using KeyHelp = BlokfallTest;

void read_text(std::string_view text)
{
    // This feeds the text to the same line reader that a configuration file goes through.
    LineSource source = text_source(text);
    read_config_lines(source);
}

// The rows of the key table, from "left" to "sdrop", without the meanings.
std::vector<std::string> key_rows(const std::string& help)
{
    std::vector<std::string> rows;
    // The search starts at the newline before the "left" row. Each row is cut to 2 indent + 8
    // action + 3 × 9 key columns = 37 characters, which leaves out the meaning. The loop stops
    // after BINDING_SLOTS rows or at the end of the text.
    size_t at = help.find("\n  left ");
    for (int i = 0; i < BINDING_SLOTS && at != std::string::npos; ++i) {
        size_t end = help.find('\n', at + 1);
        rows.push_back(help.substr(at + 1, 2 + 8 + 3 * 9));
        at = end;
    }
    return rows;
}

// The "[stdin]" example of the README's "Two players" section: the
// indented lines from "[stdin]" on, without their indentation.
std::string readme_stdin_example()
{
    std::ifstream readme(BLOKFALL_README);
    std::string line;
    // This skips to the heading and then to the indented "[stdin]" line. If either one is missing,
    // the stream fails and an empty string is returned, which the README test reports as no
    // example.
    while (std::getline(readme, line) && line != "## Two players") {
    }
    while (std::getline(readme, line) && line != "    [stdin]") {
    }
    if (!readme)
        return "";
    std::string example = "[stdin]\n";
    // The example ends at the first line without the four-space indent.
    while (std::getline(readme, line) && line.starts_with("    "))
        example += line.substr(4) + "\n";
    return example;
}

constexpr std::array<BindingCode, BINDING_SLOTS> ALL_ACTIONS = {
    BIND_LEFT, BIND_RIGHT, BIND_UP, BIND_DOWN, BIND_A, BIND_B,
    BIND_ROT, BIND_ROT_A, BIND_ROT_B, BIND_HDROP, BIND_SDROP,
};

// The names of the keys in force for every action of one set.
std::vector<std::string> key_names(BindingCode set)
{
    std::vector<std::string> names;
    for (BindingCode action : ALL_ACTIONS)
        names.push_back(key_name(static_cast<BindingCode>(action | set)));
    return names;
}

std::string key_help()
{
    std::string out;
    print_key_help(out);
    return out;
}

}  // namespace

TEST_F(KeyHelp, DefaultKeysTheFixedKeysAndWhereToChangeThem)
{
    // The path set here is the one the last sentence of the help names.
    config_file.path = "/games/blokfall.cfg";
    const std::string expected =
        "Keys in effect (single: one-player games and all menus; \"-\": no key):\n"
        "  action  single   player1  player2  meaning\n"
        "  left    LFT      LFT      -        move left; in menus, change a value\n"
        "  right   RGT      RGT      -        move right; in menus, change a value\n"
        "  up      UP       UP       -        rotate; in menus, previous item\n"
        "  down    DWN      DWN      -        soft drop; in menus, next item\n"
        "  a       -        -        -        rotate clockwise; in menus, choose\n"
        "  b       -        -        -        rotate anticlockwise; in menus, back\n"
        "  rot     UP       UP       -        rotate in the chosen direction\n"
        "  rot-a   -        -        -        rotate clockwise\n"
        "  rot-b   -        -        -        rotate anticlockwise\n"
        "  hdrop   SPACE    SPACE    -        hard drop\n"
        "  sdrop   DWN      DWN      -        soft drop\n"
        "\n"
        "Fixed keys:\n"
        "  Enter or p           pause a game or a match; in menus, Enter chooses\n"
        "  Escape or Backspace  leave the game (a game asks first); in menus, back\n"
        "  q                    quit at once, without saving (a game asks first)\n"
        "  Ctrl+L               redraw the screen\n"
        "\n"
        "Change them in the game under Options, Input Setup, or in the [stdin]\n"
        "section of /games/blokfall.cfg.\n";
    // Both entry points must give the same text.
    EXPECT_EQ(key_help(), expected);
    EXPECT_EQ(help_text("keys"), expected);
}

TEST_F(KeyHelp, ShowsTheBindingsReadFromTheFile)
{
    struct Case {
        const char* file;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {// The general set only: player 1 keeps the arrows, a taken default goes.
         "[stdin]\nright=LFT\na=x\nhdrop=0\nrot-b=03B\n",
         {"  left    -        LFT      -        ",
          "  right   LFT      RGT      -        ",
          "  up      UP       UP       -        ",
          "  down    DWN      DWN      -        ",
          "  a       x        -        -        ",
          "  b       -        -        -        ",
          "  rot     UP       UP       -        ",
          "  rot-a   x        -        -        ",
          "  rot-b   0+3B     -        -        ",
          "  hdrop   0        SPACE    -        ",
          "  sdrop   DWN      DWN      -        "}},
        {// Both players bound: player 2's extra actions follow its base keys,
         // and the up arrow, player 2's rot-a in a game, is no longer
         // player 1's rot.
         "[stdin]\np1left=a\np1hdrop=s\np2left=j\np2right=l\np2up=i\np2down=k\n"
         "p2a=o\np2b=u\np2hdrop=m\np2rot-a=UP\n",
         {"  left    LFT      a        j        ",
          "  right   RGT      RGT      l        ",
          "  up      UP       UP       i        ",
          "  down    DWN      DWN      k        ",
          "  a       -        -        o        ",
          "  b       -        -        u        ",
          "  rot     UP       -        i        ",
          "  rot-a   -        -        UP       ",
          "  rot-b   -        -        u        ",
          "  hdrop   SPACE    s        m        ",
          "  sdrop   DWN      DWN      k        "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Bindings read for one case would otherwise still be in force for the next one.
        reset_all_subsystems();
        read_text(c.file);
        EXPECT_EQ(key_rows(key_help()), c.rows);
    }
}

// Clearing locale_flags drops the British word forms. The expected text is built by replacing
// "anti" with "counter", so "anticlockwise" becomes "counterclockwise".
TEST_F(KeyHelp, RotationWordFollowsTheLocale)
{
    std::string american = key_help();
    for (size_t at; (at = american.find("anticlockwise")) != std::string::npos;)
        american.replace(at, 4, "counter");
    locale_flags = 0;
    EXPECT_EQ(key_help(), american);
    EXPECT_NE(american.find("  rot-b   -        -        -        rotate counterclockwise\n"), std::string::npos);
}

TEST_F(KeyHelp, ReadmeExampleGivesPlayer2EveryActionAndLeavesPlayer1Alone)
{
    std::string example = readme_stdin_example();
    ASSERT_GT(example.size(), std::string("[stdin]\n").size()) << "no example in " << BLOKFALL_README;
    // These are recorded before reading, so the checks that follow show that the example changed
    // neither set.
    std::vector<std::string> general = key_names(0);
    std::vector<std::string> player1 = key_names(BIND_PLAYER1);

    read_text(example);
    SCOPED_TRACE(example);
    ConfigSection* stdin_section = find_section("stdin");
    ASSERT_NE(stdin_section, nullptr);
    // A line the binding reader does not take stays as an option, so an empty "stdin" list means
    // every example line was a binding.
    EXPECT_EQ(stdin_section->first_option, nullptr) << "every line is a binding";
    EXPECT_EQ(key_names(0), general);
    EXPECT_EQ(key_names(BIND_PLAYER1), player1) << "player 1 keeps its default keys";
    for (BindingCode action : ALL_ACTIONS) {
        std::string name = key_name(static_cast<BindingCode>(action | BIND_PLAYER2));
        SCOPED_TRACE(action);
        ASSERT_EQ(name.size(), 1u) << "one letter for every action of player 2";
        // Player 2's key must not also be one of player 1's.
        EXPECT_EQ(std::count(player1.begin(), player1.end(), name), 0);
        // Player 2's in a match, and the menu keys in the two-player setup too.
        uint8_t key = static_cast<uint8_t>(name[0]);
        // READ_GAME asks for the binding in force during a match. A plain 0 asks for the menus,
        // where only the base actions are checked.
        EXPECT_TRUE(find_binding(key, READ_GAME) & READ_PLAYER2);
        if (!(action & BIND_EXTRA)) {
            EXPECT_TRUE(find_binding(key, 0) & READ_PLAYER2);
        }
    }
}
