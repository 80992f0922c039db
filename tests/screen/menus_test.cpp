// The title, the main menu and the game setup as a player sees them, and
// what reaches the configuration file.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
// With 80 columns the margin is (80 - 34) / 2 = 23, so menu column 1 is screen column 24 and the
// level choices begin at 32.
constexpr int MENU_MARGIN = (COLUMNS - 34) / 2;   // the menus are centred like a 34-column screen
constexpr int MENU_LEFT = MENU_MARGIN + 1;        // menu column 1
constexpr int MENU_TOP = 4;
constexpr int LEVEL_VALUES = MENU_LEFT + 8;       // the choice list right of " Level "
// (80 - 44) / 2 = 18, so the panel's level digits start at column 22.
constexpr int GAME_MARGIN = (COLUMNS - 44) / 2;
constexpr int PANEL_LEVEL_COLUMN = GAME_MARGIN + 4;
// Palette index as cell().bg reports it.
constexpr int HIGHLIGHT_BG = 4;

// set_program_environment clears LANG, LC_ALL and LC_CTYPE before applying this, so LANG alone
// decides the program's locale.
const EnvVars MENU_ENV = {{"BLOKFALL_SEED", "1"}, {"LANG", "C.UTF-8"}};



// Whole-line match, so "level=5" does not count a line "level=50".
bool has_line(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// Only used to print the file in a failure message.
std::string joined(const std::vector<std::string>& lines)
{
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    return text.str();
}

// The parameter is the screen height; the suite runs each test at 24 and 20 rows.
class ScreenMenus : public ::testing::TestWithParam<int> {
protected:
    int rows() const { return GetParam(); }
    // Tall screens put the game four rows down, under the preview.
    int field_top() const { return rows() > 20 ? 4 : 0; }

    // Stops each test before a launch when the temporary program directory could not be made.
    void SetUp() override { ASSERT_TRUE(dir.ready()); }

    // A failed ASSERT ends only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test too.
    void start(const std::vector<std::string>& args = {})
    {
        ASSERT_TRUE(screen.start(args, MENU_ENV));
    }

    void start_at_main_menu()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(wait_for_main_menu()) << screen.dump();
    }

    // The main-menu items shown highlighted (blue background), by position.
    std::vector<int> highlighted_items() const
    {
        std::vector<int> items;
        // Six menu rows, from "1-Player Game" at row 4 to "Highscores" at row 9, read at column
        // 25.
        for (int i = 0; i < 6; ++i)
            if (screen.cell(MENU_TOP + i, MENU_LEFT + 1).bg == HIGHLIGHT_BG)
                items.push_back(i);
        return items;
    }

    // Waiting for both the first and the last item, then for 100 ms without output, makes sure the
    // menu is fully drawn before any key is sent.
    bool wait_for_main_menu()
    {
        return screen.wait_until([&] {
            return screen.text_at(MENU_TOP, MENU_LEFT + 1, 13) == "1-Player Game" &&
                   screen.text_at(MENU_TOP + 5, MENU_LEFT + 1, 10) == "Highscores";
        }) && screen.wait_for_quiet(100);
    }

    // The second test needs "Softdrop Speed", which the two-player setup does not show, so this
    // waits only for the one-player setup.
    bool wait_for_setup_menu()
    {
        return screen.wait_until([&] {
            return screen.text_at(MENU_TOP, MENU_LEFT + 1, 5) == "Level" &&
                   screen.text_at(MENU_TOP + 6, MENU_LEFT + 1, 14) == "Softdrop Speed";
        }) && screen.wait_for_quiet(100);
    }

    bool wait_for_press_key()
    {
        return screen.wait_for_text("PRESS KEY") && screen.wait_for_quiet(100);
    }

    // Searches the trimmed rows joined by newlines, so text split across two rows is not found.
    bool shows(const std::string& text) const { return screen.dump().find(text) != std::string::npos; }

    // The level the setup menu shows highlighted, -1 for none.
    int highlighted_level() const
    {
        // Level n sits at column 32 + 2n, so level 5 is checked at column 42; the first reverse
        // cell wins.
        for (int level = 0; level <= 9; ++level)
            if (screen.cell(MENU_TOP, LEVEL_VALUES + 2 * level).reverse)
                return level;
        return -1;
    }

    // Non-fatal, so the configuration checks after it still run.
    void expect_exit_status_zero()
    {
        EXPECT_TRUE(exits_cleanly(screen));
    }

    // GetParam already works during fixture construction; screen is declared before dir, so the
    // reference binds to a constructed screen.
    PtyScreen screen{COLUMNS, rows()};
    const ProgramDir& dir = screen.program_dir();
};

}  // namespace

TEST_P(ScreenMenus, WalkFromTheMainMenuThroughAGameAndBack)
{
    ASSERT_NO_FATAL_FAILURE(start_at_main_menu());
    // The title's logo above, the version and the credit beside the menu.
    EXPECT_NE(screen.row_text(0), "");
    const std::string title = "blokfall " BLOKFALL_VERSION;
    // MENU_MARGIN + 19 is column 42 on the menu's top row.
    EXPECT_EQ(screen.text_at(MENU_TOP, MENU_MARGIN + 19, static_cast<int>(title.size())), title);
    EXPECT_TRUE(screen.cell(MENU_TOP, MENU_MARGIN + 19).bold);
    EXPECT_EQ(screen.text_at(MENU_TOP + 2, MENU_LEFT + 1, 14), "Mode  [A-type]");

    screen.send(ENTER);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    // A digit picks the level directly; the wait follows the highlight to level 5.
    screen.send("5");
    ASSERT_TRUE(screen.wait_until([&] { return highlighted_level() == 5; })) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    // Row 10 at 24 rows and row 6 at 20 rows, since field_top() is 4 or 0.
    EXPECT_EQ(screen.text_at(field_top() + 6, PANEL_LEVEL_COLUMN, 2), "05") << screen.dump();
    // The main menu has been replaced by the game.
    EXPECT_EQ(screen.row_text(MENU_TOP).find("1-Player Game"), std::string::npos);

    // Escape leaves the game for the setup menu, which keeps the level.
    screen.send(ESC);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    EXPECT_EQ(highlighted_level(), 5);
    EXPECT_FALSE(shows("PRESS KEY"));

    screen.send(ESC);
    ASSERT_TRUE(wait_for_main_menu()) << screen.dump();
    EXPECT_FALSE(shows("Softdrop Speed"));

    // With no scores file in the fresh directory the highscore list is empty; the space then
    // closes it.
    screen.send(std::string("h") + ENTER);
    ASSERT_TRUE(screen.wait_for_text("No saved scores")) << screen.dump();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_until([&] { return !shows("No saved scores"); })) << screen.dump();
    ASSERT_TRUE(wait_for_main_menu()) << screen.dump();

    // Escape in the main menu ends the program, which writes the file read below.
    screen.send(ESC);
    expect_exit_status_zero();
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(has_line(*lines, "level=5")) << joined(*lines);
    EXPECT_TRUE(has_line(*lines, "mode=1")) << joined(*lines);
}

TEST_P(ScreenMenus, QuitInAMenuEndsAtOnceWithoutWritingTheFile)
{
    ASSERT_NO_FATAL_FAILURE(start_at_main_menu());
    // Switching to B-type changes the settings, which leaving would save.
    screen.send(std::string(DOWN) + DOWN + RIGHT);
    ASSERT_TRUE(screen.wait_for_text("[B-type]")) << screen.dump();
    screen.send("q");
    expect_exit_status_zero();
    // The directory starts without the file, so any save would have made one.
    EXPECT_FALSE(dir.config_lines().has_value());
}

TEST_P(ScreenMenus, QuitInAGameEndsAtOnceWithoutWritingTheFileAgain)
{
    ASSERT_NO_FATAL_FAILURE(start_at_main_menu());
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    // The series wrote the file before the game; a save at the end would
    // bring it back.
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(has_line(*lines, "mode=1")) << joined(*lines);
    // Deleted so that any later save would show up as a file again.
    std::filesystem::remove(dir.config_file());
    screen.send("q");
    expect_exit_status_zero();
    EXPECT_FALSE(dir.config_lines().has_value());
}

TEST_P(ScreenMenus, PlayAgainStartsTheNextGameWithoutTheSetupMenu)
{
    ASSERT_NO_FATAL_FAILURE(start_at_main_menu());
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    screen.send(ENTER);
    ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    // Any key leaves "PRESS KEY"; the "k" starts the falling pieces.
    screen.send("k");
    // Hard drops pile the pieces up in the middle until one cannot enter.
    // A drop right after a piece enters is ignored, so keep dropping.
    constexpr int MOST_DROPS = 100;
    // Each pass waits up to 100 ms for "GAME OVER", so the loop runs at most about ten seconds.
    for (int i = 0; i < MOST_DROPS && !screen.wait_for_text("GAME OVER", 100); ++i)
        screen.send(" ");
    ASSERT_TRUE(screen.wait_for_text("Play again")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));

    screen.send(ENTER);
    ASSERT_TRUE(screen.wait_until([&] { return !shows("GAME OVER") && shows("PRESS KEY"); }))
        << screen.dump();
    EXPECT_FALSE(shows("Softdrop Speed"));
    // A score of all zeros at column 20 shows a new game rather than the old one continued.
    EXPECT_EQ(screen.text_at(field_top() + 2, GAME_MARGIN + 2, 6), "000000") << screen.dump();

    // Leaving this game goes back to the setup menu as usual.
    screen.send(ESC);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    screen.send("q");
    expect_exit_status_zero();
}

TEST_P(ScreenMenus, NomenuStartsWithAGameAndTheMenusFollowIt)
{
    // "nomenu" opens in a game; the two Escapes below still lead through both menus.
    ASSERT_NO_FATAL_FAILURE(start({"nomenu"}));
    ASSERT_TRUE(wait_for_press_key()) << screen.dump();
    screen.send(ESC);
    ASSERT_TRUE(wait_for_setup_menu()) << screen.dump();
    screen.send(ESC);
    ASSERT_TRUE(wait_for_main_menu()) << screen.dump();
    // Only the first item is highlighted after this route.
    EXPECT_EQ(highlighted_items(), std::vector<int>{0});
    screen.send(ESC);
    expect_exit_status_zero();
}

TEST_P(ScreenMenus, TwoPlayerSetupShowsBothPlayersAndTheMenuRemembersTheChoice)
{
    dir.write_config("mode=4\n");   // B-type stays when a game is chosen
    ASSERT_NO_FATAL_FAILURE(start_at_main_menu());
    EXPECT_EQ(highlighted_items(), std::vector<int>{0});
    // One step down selects the second item, the two-player game.
    screen.send(std::string(DOWN) + ENTER);
    ASSERT_TRUE(screen.wait_for_text("2P")) << screen.dump();
    ASSERT_TRUE(screen.wait_for_quiet(100));
    // Player labels sit one column left of the menu, with the two players' blocks seven rows apart
    // (rows 4 and 11).
    EXPECT_EQ(screen.text_at(MENU_TOP + 2, MENU_MARGIN, 2), "1P") << screen.dump();
    EXPECT_EQ(screen.text_at(MENU_TOP + 9, MENU_MARGIN, 2), "2P") << screen.dump();
    for (int top : {MENU_TOP, MENU_TOP + 7}) {
        EXPECT_EQ(screen.text_at(top, MENU_LEFT + 3, 5), "Level") << screen.dump();
        EXPECT_EQ(screen.text_at(top + 5, MENU_LEFT + 3, 12), "Rotation Sys") << screen.dump();
    }
    EXPECT_FALSE(shows("Softdrop"));

    screen.send(ESC);
    ASSERT_TRUE(wait_for_main_menu()) << screen.dump();
    EXPECT_FALSE(shows("2P"));
    // The main menu keeps the highlight on the two-player item it was left from.
    EXPECT_EQ(highlighted_items(), std::vector<int>{1});
    screen.send(ESC);
    expect_exit_status_zero();
    std::optional<std::vector<std::string>> lines = dir.config_lines();
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(has_line(*lines, "mode=6")) << joined(*lines);
}

// Test names end in "80x24" or "80x20"; at 20 rows field_top() is 0.
INSTANTIATE_TEST_SUITE_P(Sizes, ScreenMenus, ::testing::Values(24, 20),
                         [](const auto& size) { return "80x" + std::to_string(size.param); });
