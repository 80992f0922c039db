// Replays as a player meets them: a short game played in the terminal is
// watched again with "replay last", checked with "verify" and exported for
// asciinema, and each ends on the screen the game ended on.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

constexpr int COLUMNS = 80;
constexpr int ROWS = 24;
constexpr int MARGIN = (COLUMNS - 44) / 2;
constexpr int FIELD_LEFT = MARGIN + 11;   // screen column of cell column 0
constexpr int FIELD_TOP = 4;              // screen row of field row 0 on a tall screen
constexpr int FIELD_ROWS = 20;
constexpr int SCORE_ROW = FIELD_TOP + 2;
constexpr int GRAVITY_WAIT_MS = 3000;     // level 0 steps every 799 ms
constexpr int REPLAY_WAIT_MS = 30000;     // the game's few seconds at its pace, and a wide margin

// Cells in the field drawn with the falling-piece look ("##") and with the
// landed look ("# "), each cell two columns wide.
int cells_drawn_as(const PtyScreen& screen, std::string_view look)
{
    int count = 0;
    for (int row = FIELD_TOP; row < FIELD_TOP + FIELD_ROWS; ++row) {
        std::string text = screen.text_at(row, FIELD_LEFT, 20);
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            count += text.compare(i, 2, look) == 0;
    }
    return count;
}

int falling_cells(const PtyScreen& screen) { return cells_drawn_as(screen, "##"); }
int landed_cells(const PtyScreen& screen) { return cells_drawn_as(screen, "# "); }

// The top row of the falling piece, -1 when none shows.
int falling_top(const PtyScreen& screen)
{
    for (int row = 0; row < FIELD_ROWS; ++row)
        if (screen.text_at(FIELD_TOP + row, FIELD_LEFT, 20).find("##") != std::string::npos)
            return row;
    return -1;
}

std::vector<std::string> rows_of(const PtyScreen& screen)
{
    std::vector<std::string> rows;
    for (int row = 0; row < ROWS; ++row)
        rows.push_back(screen.row_text(row));
    return rows;
}

// The screen's text with its rows joined: a line longer than the screen
// reads whole again, as it wrapped at the full width.
std::string joined_screen(const PtyScreen& screen)
{
    std::string text;
    for (int row = 0; row < ROWS; ++row)
        text += screen.text_at(row, 0, COLUMNS);
    return text;
}

std::string file_text(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

int exit_status(const CommandResult& result)
{
    return WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
}

// The line verify and replay print for an unfinished one-player game whose
// play agrees with its record.
std::string agreeing_line(const std::string& path, int score)
{
    std::string result = "unfinished, score " + std::to_string(score) + " lines 0 level 0";
    return path + ": recorded " + result + "; played " + result + ": the same\n";
}

class ScreenReplay : public ::testing::Test {
protected:
    PtyScreen game{COLUMNS, ROWS};
    const ProgramDir& dir = game.program_dir();
    std::vector<std::string> last_screen;   // the game's rows just before it was left
    int last_score = -1;

    // The game's seed, its own replay folder and configuration file, for
    // every program the test runs.
    EnvVars env(EnvVars more = {}) const
    {
        more.insert(more.begin(), {{"BLOKFALL_SEED", "7"},
                                   {"XDG_DATA_HOME", dir.directory() + "/data"},
                                   {"BLOKFALL_CONFIG", dir.config_file()}});
        return more;
    }

    void drop_and_wait_for_next(std::string_view moves, int landed)
    {
        game.send(moves);
        game.send(" ");
        ASSERT_TRUE(game.wait_until([&] { return landed_cells(game) == landed && falling_cells(game) == 4; }))
            << game.dump();
    }

    // Two pieces moved, turned and dropped, the third left to fall a row;
    // the game is left with Escape right after a gravity step, and Escape
    // again once it asks, so the screen kept (the question's) is the last
    // one it drew, and the menus are left after it.
    void play_short_game()
    {
        ASSERT_TRUE(dir.ready());
        ASSERT_TRUE(game.start({"nomenu"}, env()));
        ASSERT_TRUE(game.wait_for_text("PRESS KEY")) << game.dump();
        game.send("k");
        ASSERT_TRUE(game.wait_until([&] { return falling_cells(game) == 4; })) << game.dump();
        drop_and_wait_for_next(std::string(LEFT) + LEFT, 4);
        drop_and_wait_for_next(std::string(RIGHT) + UP, 8);
        int top = falling_top(game);
        ASSERT_TRUE(game.wait_until([&] { return falling_top(game) > top; }, GRAVITY_WAIT_MS)) << game.dump();
        ASSERT_TRUE(game.wait_for_quiet(20));
        last_score = std::stoi(game.text_at(SCORE_ROW, MARGIN + 2, 6));
        game.send(ESC);
        ASSERT_TRUE(game.wait_for_text("Esc again leaves")) << game.dump();
        ASSERT_TRUE(game.wait_for_quiet(600));
        last_screen = rows_of(game);
        game.send(ESC);
        ASSERT_TRUE(game.wait_for_text("Input Setup")) << game.dump();
        game.send(ESC);
        ASSERT_TRUE(game.wait_for_text("1-Player Game")) << game.dump();
        game.send(ESC);
        ASSERT_TRUE(exits_cleanly(game));
    }

    // The one file in the replay folder.
    std::string replay_file() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.directory() + "/data/blokfall/replays"))
            names.push_back(entry.path().string());
        return names.size() == 1 ? names[0] : "";
    }

    std::optional<CommandResult> verify(const std::vector<std::string>& files) const
    {
        std::vector<std::string> words{"blokfall", "verify"};
        words.insert(words.end(), files.begin(), files.end());
        return run_command(dir, words, env(), false);
    }
};

}  // namespace

TEST_F(ScreenReplay, WatchingTheLastGameEndsOnItsScreenWithTheSameResult)
{
    play_short_game();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(last_score, 0) << "the hard drops score";
    const std::string file = replay_file();
    ASSERT_FALSE(file.empty());

    PtyScreen watch{COLUMNS, ROWS};
    ASSERT_TRUE(watch.start({"replay", "last"}, env()));
    ASSERT_TRUE(watch.wait_for_text("SAME RESULT", REPLAY_WAIT_MS)) << watch.dump();
    ASSERT_TRUE(watch.wait_for_quiet(50));
    // Every row as the game left it, but the one the message stands in.
    int message_row = -1;
    for (int row = 0; row < ROWS; ++row) {
        if (watch.row_text(row).find("SAME RESULT") != std::string::npos) {
            message_row = row;
            continue;
        }
        EXPECT_EQ(watch.row_text(row), last_screen[row]) << "row " << row << "\n" << watch.dump();
    }
    EXPECT_GE(message_row, FIELD_TOP);
    EXPECT_LT(message_row, FIELD_TOP + FIELD_ROWS);
    EXPECT_TRUE(watch.alternate_screen());

    // It waits for a key, then prints what verify would on the shell's screen.
    ASSERT_TRUE(watch.wait_for_quiet(300));
    ASSERT_TRUE(watch.wait_exit(0) == std::nullopt) << "it waits for a key";
    watch.send("x");
    EXPECT_TRUE(exits_cleanly(watch, 0));
    EXPECT_FALSE(watch.alternate_screen());
    std::string line = agreeing_line(file, last_score);
    line.pop_back();
    EXPECT_NE(joined_screen(watch).find(line), std::string::npos) << line << "\n" << watch.dump();
}

TEST_F(ScreenReplay, VerifyAgreesWithTheGameAndNotWithACopyMissingAHardDrop)
{
    play_short_game();
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = replay_file();
    ASSERT_FALSE(file.empty());

    std::optional<CommandResult> agreed = verify({file});
    ASSERT_TRUE(agreed);
    EXPECT_EQ(exit_status(*agreed), 0) << agreed->err;
    EXPECT_EQ(agreed->out, agreeing_line(file, last_score));
    EXPECT_EQ(agreed->err, "");

    // The first hard drop's key becomes a wait that ran out, at the same time.
    std::string changed_text = file_text(file);
    size_t drop = changed_text.find(" 32\n");
    ASSERT_NE(drop, std::string::npos) << changed_text;
    changed_text.erase(drop, 3);
    const std::string changed = dir.directory() + "/changed.replay";
    write_file(changed, changed_text);

    std::optional<CommandResult> differs = verify({changed});
    ASSERT_TRUE(differs);
    EXPECT_EQ(exit_status(*differs), 1) << differs->out << differs->err;
    EXPECT_EQ(differs->out.rfind(changed + ": recorded unfinished, score " + std::to_string(last_score) + " ", 0), 0u)
        << differs->out;
    EXPECT_TRUE(differs->out.ends_with(": they differ\n")) << differs->out;
    EXPECT_EQ(differs->out.find("played unfinished, score " + std::to_string(last_score) + " "), std::string::npos)
        << "the dropped rows no longer score: " << differs->out;

    // Several files: one line each, in order, and the worst status.
    const std::string missing = dir.directory() + "/missing.replay";
    std::optional<CommandResult> all = verify({file, changed, missing});
    ASSERT_TRUE(all);
    EXPECT_EQ(exit_status(*all), 2);
    EXPECT_EQ(all->out, agreed->out + differs->out);
    EXPECT_EQ(std::count(all->err.begin(), all->err.end(), '\n'), 1) << all->err;
}

TEST_F(ScreenReplay, AsciinemaShowsTheCastEndingOnTheGamesScreen)
{
    play_short_game();
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = replay_file();
    ASSERT_FALSE(file.empty());
    const std::string cast = dir.directory() + "/game.cast";

    std::optional<CommandResult> exported = run_command(
        dir, {"blokfall", "replay", file, "-cast", cast}, env({{"COLUMNS", "80"}, {"LINES", "24"}}), false);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exit_status(*exported), 0) << exported->err;
    EXPECT_EQ(exported->out, agreeing_line(file, last_score));

    std::string header = file_text(cast).substr(0, file_text(cast).find('\n'));
    EXPECT_EQ(header.rfind("{\"version\": 2, \"width\": 80, \"height\": 24, ", 0), 0u) << header;

    // asciinema prints the recording's output to a terminal of its own,
    // which it switches to raw mode: the bytes pass as they are.
    std::optional<CommandResult> shown = run_command(
        dir, {"asciinema", "cat", cast}, env({{"ASCIINEMA_CONFIG_HOME", dir.directory() + "/asciinema"}}), true);
    ASSERT_TRUE(shown);
    ASSERT_NE(exit_status(*shown), 127) << "asciinema is missing: ./test.sh installs it";
    EXPECT_EQ(exit_status(*shown), 0) << shown->err;
    EXPECT_EQ(shown->err, "");

    PtyScreen player{COLUMNS, ROWS};
    player.show(shown->out);
    for (int row = 0; row < ROWS; ++row)
        EXPECT_EQ(player.row_text(row), last_screen[row]) << "row " << row << "\n" << player.dump();
}

TEST(ScreenReplayVerify, UnreadableFilesGiveStatusTwoAndOneLineNamingEach)
{
    ProgramDir dir;
    ASSERT_TRUE(dir.ready());
    const std::string damaged = dir.directory() + "/damaged.replay";
    write_file(damaged, "blokfall replay 2\nmode 99\n");
    const std::string folder = dir.directory() + "/folder.replay";
    fs::create_directory(folder);
    const std::string empty = dir.directory() + "/empty.replay";
    write_file(empty, "");

    for (const std::string& path : {damaged, folder, empty, dir.directory() + "/missing.replay"}) {
        std::optional<CommandResult> result = run_command(dir, {"blokfall", "verify", path}, {}, false);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(exit_status(*result), 2) << path;
        EXPECT_EQ(result->out, "") << path;
        EXPECT_EQ(result->err.rfind("blokfall: " + path + ": ", 0), 0u) << result->err;
        EXPECT_EQ(std::count(result->err.begin(), result->err.end(), '\n'), 1) << result->err;
        EXPECT_TRUE(result->err.ends_with("\n")) << result->err;
    }
}

// A game that a signal or a lost terminal ends is still kept, as unfinished,
// and the program still ends as that signal ends it.
TEST(ScreenReplayCutShort, SignalsAndAHangupKeepTheGameAsUnfinished)
{
    struct Case {
        const char* name;
        int signal_number;   // 0: the terminal hangs up
    };
    for (const Case& c : {Case{"hangup", SIGHUP}, Case{"termination", SIGTERM}, Case{"interrupt", SIGINT},
                          Case{"terminal gone", 0}}) {
        SCOPED_TRACE(c.name);
        PtyScreen game{COLUMNS, ROWS};
        const ProgramDir& dir = game.program_dir();
        ASSERT_TRUE(dir.ready());
        const std::string data = dir.directory() + "/data";
        ASSERT_TRUE(game.start({"nomenu"}, {{"XDG_DATA_HOME", data}, {"BLOKFALL_CONFIG", dir.config_file()}}));
        ASSERT_TRUE(game.wait_for_text("PRESS KEY")) << game.dump();
        game.send("k");
        ASSERT_TRUE(game.wait_until([&] { return falling_cells(game) == 4; })) << game.dump();
        // A gravity step first: a drop key on a piece just in is not taken.
        int top = falling_top(game);
        ASSERT_TRUE(game.wait_until([&] { return falling_top(game) > top; }, GRAVITY_WAIT_MS)) << game.dump();
        game.send(" ");
        ASSERT_TRUE(game.wait_until([&] { return landed_cells(game) == 4; })) << game.dump();
        if (c.signal_number != 0)
            game.send_signal(c.signal_number);
        else
            game.hang_up();
        std::optional<int> status = game.wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), c.signal_number != 0 ? c.signal_number : SIGHUP);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(data + "/blokfall/replays"))
            files.push_back(file_text(entry.path().string()));
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(files[0].find("\nend\nresult unfinished\nscore "), std::string::npos) << files[0];
    }
}
