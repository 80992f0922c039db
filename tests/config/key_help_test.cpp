#include <string>
#include <vector>

#include "config/config.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "support/test_fixture.h"

namespace {

using KeyHelp = BlokfallTest;

void read_text(std::string_view text)
{
    LineSource source = text_source(text);
    read_config_lines(source);
}

// The rows of the key table, from "left" to "sdrop", without the meanings.
std::vector<std::string> key_rows(const std::string& help)
{
    std::vector<std::string> rows;
    size_t at = help.find("\n  left ");
    for (int i = 0; i < BINDING_SLOTS && at != std::string::npos; ++i) {
        size_t end = help.find('\n', at + 1);
        rows.push_back(help.substr(at + 1, 2 + 8 + 3 * 9));
        at = end;
    }
    return rows;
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
        "  Enter or p           pause a one-player game; in menus, Enter chooses\n"
        "  Escape or Backspace  leave the game; in menus, back\n"
        "  q                    quit at once, without saving\n"
        "  Ctrl+L               redraw the screen\n"
        "\n"
        "Change them in the game under Options, Input Setup, or in the [stdin]\n"
        "section of /games/blokfall.cfg.\n";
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
        reset_all_subsystems();
        read_text(c.file);
        EXPECT_EQ(key_rows(key_help()), c.rows);
    }
}

TEST_F(KeyHelp, RotationWordFollowsTheLocale)
{
    locale_flags = 0;
    std::string help = key_help();
    EXPECT_NE(help.find("  rot-b   -        -        -        rotate counterclockwise\n"), std::string::npos)
        << help;
    EXPECT_EQ(help.find("anticlockwise"), std::string::npos);
}
