#include "menus/menus.h"
#include "menus/menus_internal.h"

#include "config/config.h"
#include "game/game.h"
#include "keyboard/keyboard_internal.h"
#include "support/screen_model.h"
#include "support/test_fixture.h"
#include "terminal/terminal.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Key bytes as the terminal delivers them: the cursor keys are 1..4.
constexpr char LEFT[] = "\x01";
constexpr char RIGHT[] = "\x02";
constexpr char UP[] = "\x03";
constexpr char DOWN[] = "\x04";
constexpr char TAB[] = "\t";
constexpr char ENTER[] = "\r";
constexpr char ESC[] = "\033";
constexpr char F1[] = "\033OP";

// Keys are pressed this far apart, so that a lone Escape is not taken for
// the start of a sequence with the key after it.
constexpr uint32_t KEY_SPACING_MS = 100;

constexpr int HIGHLIGHT_BG = 4;   // blue background of the selected caption in colour

// Where every caller puts the screen, and where its parts land.
constexpr int SCREEN_X = 1;
constexpr int SCREEN_Y = 4;
constexpr int ROWS_X = SCREEN_X + 1;   // the left captions
constexpr int ROWS_Y = SCREEN_Y + 2;
constexpr int RIGHT_X = ROWS_X + 12;   // the right captions
constexpr int LEFT_NAMES_X = ROWS_X + 6;
constexpr int RIGHT_NAMES_X = ROWS_X + 23;
constexpr int LEFT_ROWS = 6;

enum Row { UP_ROW, DWN, LFT, RGT, A_ROW, B_ROW, ROTATE, ROT_CW, ROT_ACW, HARDDROP, SOFTDROP };

// The general set's action of each row.
constexpr std::array<BindingCode, BINDING_ROW_COUNT> ROW_CODES = {
    BIND_UP, BIND_DOWN, BIND_LEFT, BIND_RIGHT, BIND_A, BIND_B,
    BIND_ROT, BIND_ROT_A, BIND_ROT_B, BIND_HDROP, BIND_SDROP,
};

using Names = std::array<std::string, BINDING_ROW_COUNT>;

std::vector<std::string> tabs_to(int row)
{
    return std::vector<std::string>(static_cast<size_t>(row), TAB);
}

std::vector<std::string> operator+(std::vector<std::string> keys, const std::vector<std::string>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

void bind(BindingCode code, uint8_t key)
{
    const uint8_t bytes[2] = {key, 0};
    bind_key(bytes, code);
}

std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class InputSetupTest : public BlokfallTest {
protected:
    // A fresh start for the next case of a table.
    void restart()
    {
        reset_all_subsystems();
        screen = ScreenModel{80, 25};
    }

    void push_keys(const std::vector<std::string>& keys)
    {
        uint32_t at = fake_now();
        for (const std::string& key : keys) {
            fake_push_keys_at(at, key);
            at += KEY_SPACING_MS;
        }
    }

    // Runs the screen on the keys, the last of which should be Enter. The
    // screen's closing clear is not flushed yet, so the model shows the
    // screen as it stood while it waited for that last key.
    ScreenModel& run(int player, const std::vector<std::string>& keys)
    {
        push_keys(keys);
        input_setup_screen(player, SCREEN_X, SCREEN_Y);
        EXPECT_EQ(fake_pending_keys(), 0u);
        return shown();
    }

    ScreenModel& shown()
    {
        return show_flushed(screen);
    }

    // The key name shown beside a row, without its padding.
    std::string name_shown(int row)
    {
        int x = row < LEFT_ROWS ? LEFT_NAMES_X : RIGHT_NAMES_X;
        return trimmed(screen.text(x, ROWS_Y + row % LEFT_ROWS, 6));
    }

    Names names_shown()
    {
        Names names;
        for (int row = 0; row < BINDING_ROW_COUNT; ++row)
            names[row] = name_shown(row);
        return names;
    }

    // The rows whose caption shows the highlight colour.
    std::vector<int> highlighted_rows()
    {
        std::vector<int> rows;
        for (int row = 0; row < BINDING_ROW_COUNT; ++row) {
            int x = row < LEFT_ROWS ? ROWS_X : RIGHT_X;
            if (screen.cell(x + 1, ROWS_Y + row % LEFT_ROWS).bg == HIGHLIGHT_BG)
                rows.push_back(row);
        }
        return rows;
    }

    // The general set's slots, by row.
    std::array<uint16_t, BINDING_ROW_COUNT> general_bindings()
    {
        std::array<uint16_t, BINDING_ROW_COUNT> values{};
        for (int row = 0; row < BINDING_ROW_COUNT; ++row)
            values[row] = bound_value(ROW_CODES[row]);
        return values;
    }


    bool row_is_blank(int row) { return trimmed(screen.row_text(row)).empty(); }

    ScreenModel screen{80, 25};
};

using InputSetup = InputSetupTest;

}  // namespace

TEST_F(InputSetup, ShowsTheRowsInAFrameUnderTheTitleWithTheHint)
{
    run(0, {ENTER});
    EXPECT_EQ(screen.text(SCREEN_X, SCREEN_Y, 28), " Input Setup   single player");
    EXPECT_EQ(screen.cell(SCREEN_X + 1, SCREEN_Y).bg, HIGHLIGHT_BG);
    EXPECT_NE(screen.cell(SCREEN_X + 16, SCREEN_Y).bg, HIGHLIGHT_BG);

    // A frame of 31 columns and 8 rows under the title.
    const int left = SCREEN_X;
    const int right = SCREEN_X + 30;
    const int top = SCREEN_Y + 1;
    const int bottom = SCREEN_Y + 8;
    for (int row = top; row <= bottom; ++row) {
        EXPECT_NE(screen.cell(left, row).glyph, " ") << "row " << row;
        EXPECT_NE(screen.cell(right, row).glyph, " ") << "row " << row;
        EXPECT_EQ(screen.cell(right + 1, row).glyph, " ") << "row " << row;
    }
    EXPECT_EQ(screen.text(left + 1, top, 29).find(' '), std::string::npos);
    EXPECT_EQ(screen.text(left + 1, bottom, 29).find(' '), std::string::npos);

    // Captions in two columns, each key name right of its caption.
    const std::vector<std::string> rows = {
        "  Up  UP      Rotate   UP    ",
        " Dwn  DWN     Rot cw         ",
        " Lft  LFT     Rot acw        ",
        " Rgt  RGT    Harddrop  SPACE ",
        "   A         Softdrop  DWN   ",
        "   B                         ",
    };
    for (int row = 0; row < LEFT_ROWS; ++row)
        EXPECT_EQ(screen.text(ROWS_X, ROWS_Y + row, 29), rows[row]) << "row " << row;
    EXPECT_EQ(highlighted_rows(), std::vector<int>{UP_ROW});

    EXPECT_TRUE(row_is_blank(SCREEN_Y + 9));
    EXPECT_EQ(screen.text(SCREEN_X + 2, SCREEN_Y + 10, 26), "ESC to clear, TAB to skip,");
    EXPECT_EQ(screen.text(SCREEN_X + 2, SCREEN_Y + 11, 15), "ENTER to return");
}

TEST_F(InputSetup, EachPlayerHasItsTitleAndItsDefaultKeys)
{
    struct Case {
        int player;
        const char* title;
        Names names;
    };
    // Player 2 has no default keys; hdrop's space bar is the single player's
    // and player 1's.
    const std::vector<Case> cases = {
        {0, " Input Setup   single player ",
         {"UP", "DWN", "LFT", "RGT", "", "", "UP", "", "", "SPACE", "DWN"}},
        {1, " Input Setup   player1  ", {"UP", "DWN", "LFT", "RGT", "", "", "UP", "", "", "SPACE", "DWN"}},
        {2, " Input Setup   player2  ", {"", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        restart();
        run(c.player, {ENTER});
        EXPECT_EQ(screen.text(SCREEN_X, SCREEN_Y, static_cast<int>(std::string(c.title).size())), c.title);
        EXPECT_EQ(names_shown(), c.names);
        EXPECT_EQ(edit_player, c.player);
    }
}

TEST_F(InputSetup, TheAnticlockwiseCaptionFollowsTheLocale)
{
    locale_flags = 0;
    run(0, {ENTER});
    EXPECT_EQ(screen.text(RIGHT_X, ROWS_Y + ROT_ACW - LEFT_ROWS, 10), "  Rot ccw ");
}

TEST_F(InputSetup, CapturedKeysBecomeBindingsAndShowTheirNames)
{
    // 'j' on Up, F1 on Dwn, 'q' on Lft, the space bar on Rgt.
    run(0, {"j", F1, "q", " ", ENTER});
    EXPECT_EQ(bound_value(BIND_UP), 'j');
    EXPECT_EQ(bound_value(BIND_DOWN), 0x3B00);
    EXPECT_EQ(bound_value(BIND_LEFT), 'q');
    EXPECT_EQ(bound_value(BIND_RIGHT), ' ');
    EXPECT_EQ(bound_value(BIND_ROT), 0);
    // Rotate and Softdrop show the keys of up and down now; the space bar is
    // no longer hdrop's default.
    const Names expected = {"j", "0+3B", "q", "SPACE", "", "", "j", "", "", "", "0+3B"};
    EXPECT_EQ(names_shown(), expected);
    EXPECT_EQ(highlighted_rows(), std::vector<int>{A_ROW});
    // The names of the rows beyond are blank-padded to their full width.
    EXPECT_EQ(screen.text(LEFT_NAMES_X, ROWS_Y + DWN, 6), "0+3B  ");
}

TEST_F(InputSetup, PlayersBindInTheirOwnSet)
{
    for (int player : {1, 2}) {
        SCOPED_TRACE(player);
        restart();
        const BindingCode set = player == 1 ? BIND_PLAYER1 : BIND_PLAYER2;
        run(player, tabs_to(HARDDROP) + std::vector<std::string>{"j", ENTER});
        EXPECT_EQ(bound_value(set | BIND_HDROP), 'j');
        EXPECT_EQ(bound_value(BIND_HDROP), 0);
        EXPECT_EQ(bound_value((set ^ (BIND_PLAYER1 | BIND_PLAYER2)) | BIND_HDROP), 0);
        EXPECT_EQ(name_shown(HARDDROP), "j");
    }
}

TEST_F(InputSetup, KeysThatCannotBindMoveBetweenRows)
{
    struct Case {
        const char* name;
        Row start;
        const char* key;
        Row after;       // the highlighted row afterwards
        Row bound_row;   // the only row bound afterwards, if value is not 0
        uint16_t value;
    };
    const std::vector<Case> cases = {
        {"Up on Up binds it", UP_ROW, UP, DWN, UP_ROW, KEY_UP},
        {"Down on Up moves on", UP_ROW, DOWN, DWN, UP_ROW, 0},
        {"Up on Dwn moves back", DWN, UP, UP_ROW, DWN, 0},
        {"Down on Dwn binds it", DWN, DOWN, LFT, DWN, KEY_DOWN},
        {"Left on Lft binds it", LFT, LEFT, RGT, LFT, KEY_LEFT},
        {"Right on Lft crosses to Rot acw", LFT, RIGHT, ROT_ACW, LFT, 0},
        {"Right on Rgt binds it", RGT, RIGHT, A_ROW, RGT, KEY_RIGHT},
        {"Up on Rgt moves back", RGT, UP, LFT, RGT, 0},
        {"Right on A crosses to Softdrop", A_ROW, RIGHT, SOFTDROP, A_ROW, 0},
        {"Left on A does nothing", A_ROW, LEFT, A_ROW, A_ROW, 0},
        {"Right on B does nothing", B_ROW, RIGHT, B_ROW, B_ROW, 0},
        {"Down on B moves to Rotate", B_ROW, DOWN, ROTATE, B_ROW, 0},
        {"Tab on B moves to Rotate", B_ROW, TAB, ROTATE, B_ROW, 0},
        {"Down on Rotate binds it", ROTATE, DOWN, ROT_CW, ROTATE, KEY_DOWN},
        {"Up on Rot cw binds it", ROT_CW, UP, ROT_ACW, ROT_CW, KEY_UP},
        {"Left on Rotate crosses to Up", ROTATE, LEFT, UP_ROW, ROTATE, 0},
        {"Left on Softdrop crosses to A", SOFTDROP, LEFT, A_ROW, SOFTDROP, 0},
        {"Right on Harddrop does nothing", HARDDROP, RIGHT, HARDDROP, HARDDROP, 0},
        {"Tab on Rot acw moves on", ROT_ACW, TAB, HARDDROP, ROT_ACW, 0},
        {"Tab on Softdrop wraps to Up", SOFTDROP, TAB, UP_ROW, SOFTDROP, 0},
        {"a key on Softdrop binds and wraps", SOFTDROP, "x", UP_ROW, SOFTDROP, 'x'},
        {"Down on Softdrop binds and wraps", SOFTDROP, DOWN, UP_ROW, SOFTDROP, KEY_DOWN},
        {"Escape on Softdrop wraps", SOFTDROP, ESC, UP_ROW, SOFTDROP, 0},
        {"'q' is an ordinary key", A_ROW, "q", B_ROW, A_ROW, 'q'},
        {"B's own byte binds to B", B_ROW, "\x06", ROTATE, B_ROW, 6},
        {"Backspace binds", DWN, "\b", LFT, DWN, KEY_BACKSPACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        run(0, tabs_to(c.start) + std::vector<std::string>{c.key, ENTER});
        EXPECT_EQ(highlighted_rows(), std::vector<int>{c.after});
        std::array<uint16_t, BINDING_ROW_COUNT> expected{};
        expected[c.bound_row] = c.value;
        EXPECT_EQ(general_bindings(), expected);
    }
}

TEST_F(InputSetup, UpOnTheUpRowBindsOrKeepsItAndMovesOnForEveryPlayer)
{
    for (int player : {0, 1, 2}) {
        const BindingCode set = player == 1 ? BIND_PLAYER1 : player == 2 ? BIND_PLAYER2 : 0;
        for (uint8_t before : {uint8_t{0}, uint8_t{KEY_UP}, uint8_t{'k'}}) {
            SCOPED_TRACE(testing::Message() << "player " << player << ", bound before " << int(before));
            restart();
            if (before != 0)
                bind(set | BIND_UP, before);
            run(player, {UP, ENTER});
            EXPECT_EQ(bound_value(set | BIND_UP), KEY_UP);
            EXPECT_EQ(name_shown(UP_ROW), "UP");
            EXPECT_EQ(highlighted_rows(), std::vector<int>{DWN});
        }
    }
}

TEST_F(InputSetup, EscapeRemovesTheBindingAndMovesOn)
{
    bind(BIND_UP, 'j');
    bind(BIND_A, 'z');
    // Escape on Up, Tab to A, Escape there and on B, which has no key at all.
    run(0, {ESC, TAB, TAB, TAB, ESC, ESC, ENTER});
    EXPECT_EQ(bound_value(BIND_UP), 0);
    EXPECT_EQ(bound_value(BIND_A), 0);
    EXPECT_EQ(name_shown(UP_ROW), "UP");   // back to its default key
    EXPECT_EQ(name_shown(A_ROW), "");
    EXPECT_EQ(name_shown(B_ROW), "");
    EXPECT_EQ(highlighted_rows(), std::vector<int>{ROTATE});
}

TEST_F(InputSetup, AKeyTakenFromAnotherRowShowsThereAtOnce)
{
    // 'j' on Up, then on Dwn: Up loses it and shows its default again.
    run(0, {"j", "j", ENTER});
    EXPECT_EQ(bound_value(BIND_UP), 0);
    EXPECT_EQ(bound_value(BIND_DOWN), 'j');
    const Names expected = {"UP", "j", "LFT", "RGT", "", "", "UP", "", "", "SPACE", "j"};
    EXPECT_EQ(names_shown(), expected);
}

TEST_F(InputSetup, TheMenuKeysAreCapturedNotObeyed)
{
    // In a menu 'b' would leave and 'q' end the program; here they are keys.
    bind(BIND_B, 'b');
    run(0, {"b", "q", ENTER});
    EXPECT_EQ(bound_value(BIND_UP), 'b');
    EXPECT_EQ(bound_value(BIND_DOWN), 'q');
    EXPECT_EQ(bound_value(BIND_B), 0);
    EXPECT_EQ(highlighted_rows(), std::vector<int>{LFT});
}

TEST_F(InputSetup, EnterLeavesAndClearsTheTwelveLines)
{
    fill_rows(SCREEN_Y - 1, SCREEN_Y + 12, 'x');
    push_keys({"j", ENTER});
    input_setup_screen(0, SCREEN_X, SCREEN_Y);
    flush_output();
    shown();
    EXPECT_EQ(bound_value(BIND_UP), 'j');
    for (int row = SCREEN_Y; row < SCREEN_Y + 12; ++row)
        EXPECT_TRUE(row_is_blank(row)) << "row " << row << ": " << screen.row_text(row);
    EXPECT_EQ(screen.text(0, SCREEN_Y - 1, 40), std::string(40, 'x'));
    EXPECT_EQ(screen.text(0, SCREEN_Y + 12, 40), std::string(40, 'x'));

    // The editor itself reports the choice.
    push_keys({ENTER});
    EXPECT_EQ(binding_editor(0, ROWS_X, ROWS_Y), MENU_CHOSEN);
}

TEST_F(InputSetup, TheGameSetupOpensItForItsPlayer)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> keys;   // up to the Enter that opens the screen
        BindingCode up;                  // the "up" that the screen binds
        const char* title;
    };
    const std::vector<Case> cases = {
        {"single player", 1, {DOWN, DOWN, ENTER}, BIND_UP, "single player"},
        {"player 2 in a match", GAME_TWO_PLAYERS, {"k", "k", ENTER}, BIND_PLAYER2 | BIND_UP, "player2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        set_option("", "mode", c.mode, OPT_INT);
        bind(BIND_PLAYER2 | BIND_DOWN, 'k');
        Game game{};
        current_game = &game;
        setup_game();
        // 'j' on Up, Enter back to the setup, which Escape leaves.
        push_keys(c.keys + std::vector<std::string>{"j", ENTER, ESC});
        EXPECT_EQ(run_game_setup(), 0);
        EXPECT_EQ(fake_pending_keys(), 0u);
        EXPECT_EQ(bound_value(c.up), 'j');
        EXPECT_NE(fake_take_output().find(c.title), std::string::npos);
        current_game = nullptr;
    }
}
