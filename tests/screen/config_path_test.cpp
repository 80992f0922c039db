// Where the real program keeps its configuration file: beside its own file
// when one is there, else in the user's configuration folder, the same file
// from whatever folder it is started.

#include "screen/pty_screen.h"
#include "screen/screen_checks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int COLUMNS = 80;

std::string file_contents(const fs::path& path)
{
    std::ifstream file(path);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

mode_t permissions_of(const fs::path& path)
{
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A scratch home folder and two folders to start the program from.
class ScreenConfigPath : public ::testing::Test {
protected:
    ProgramDir scratch;
    fs::path home;
    fs::path first;
    fs::path second;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.ready());
        home = fs::path(scratch.directory()) / "home";
        first = fs::path(scratch.directory()) / "first";
        second = fs::path(scratch.directory()) / "second";
        for (const fs::path& dir : {home, first, second})
            fs::create_directory(dir);
    }

    // No BLOKFALL_CONFIG, so the other rules choose.
    EnvVars env_without_named_file(EnvVars more = {}) const
    {
        more.push_back({"BLOKFALL_CONFIG", ""});
        more.push_back({"HOME", home.string()});
        return more;
    }

    // Starts the program from folder with the options and leaves the main
    // menu, which saves the file.
    void run_and_leave(PtyScreen& screen, const fs::path& folder, const std::vector<std::string>& args,
                       const EnvVars& env)
    {
        std::string where = folder.string();
        screen.set_child_setup([where] {
            if (chdir(where.c_str()) != 0)
                _exit(125);
        });
        ASSERT_TRUE(screen.start(args, env));
        ASSERT_TRUE(screen.wait_for_text("1-Player Game")) << screen.dump();
        ASSERT_TRUE(screen.wait_for_quiet(100));
        screen.send(ESC);
        EXPECT_TRUE(exits_cleanly(screen));
    }
};

TEST_F(ScreenConfigPath, StartsThroughPathFromTwoFoldersShareTheUsersFile)
{
    const fs::path folder = home / ".config" / "blokfall";
    PtyScreen from_first(COLUMNS, 24);
    from_first.start_through_path();
    ASSERT_NO_FATAL_FAILURE(run_and_leave(from_first, first, {"level", "6"}, env_without_named_file()));
    PtyScreen from_second(COLUMNS, 24);
    from_second.start_through_path();
    ASSERT_NO_FATAL_FAILURE(run_and_leave(from_second, second, {"height", "3"}, env_without_named_file()));

    std::string saved = file_contents(folder / "blokfall.cfg");
    EXPECT_NE(saved.find("level=6\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("height=3\n"), std::string::npos) << saved;
    EXPECT_EQ(permissions_of(folder), 0700u);
    EXPECT_FALSE(fs::exists(first / "blokfall.cfg"));
    EXPECT_FALSE(fs::exists(second / "blokfall.cfg"));
}

TEST_F(ScreenConfigPath, ConfigHomeFolderIsMadeOnTheFirstSave)
{
    const fs::path config_home = fs::path(scratch.directory()) / "xdg";
    PtyScreen screen(COLUMNS, 24);
    ASSERT_NO_FATAL_FAILURE(run_and_leave(screen, first, {"level", "4"},
                                          env_without_named_file({{"XDG_CONFIG_HOME", config_home.string()}})));
    const fs::path folder = config_home / "blokfall";
    EXPECT_NE(file_contents(folder / "blokfall.cfg").find("level=4\n"), std::string::npos);
    EXPECT_EQ(permissions_of(config_home), 0700u);
    EXPECT_EQ(permissions_of(folder), 0700u);
    EXPECT_FALSE(fs::exists(home / ".config"));
}

TEST_F(ScreenConfigPath, FileBesideTheProgramIsKeptInUse)
{
    PtyScreen screen(COLUMNS, 24);
    const ProgramDir& dir = screen.program_dir();
    ASSERT_TRUE(dir.copy_program());
    dir.write_config("level=5\n");
    ASSERT_NO_FATAL_FAILURE(run_and_leave(screen, first, {"height", "2"}, env_without_named_file()));
    std::string saved = file_contents(dir.config_file());
    EXPECT_NE(saved.find("level=5\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("height=2\n"), std::string::npos) << saved;
    EXPECT_FALSE(fs::exists(home / ".config"));
}

// A link to the program in a folder that holds a file counts for nothing:
// the program's own file is found through the system, not its name.
TEST_F(ScreenConfigPath, LinkToTheProgramDoesNotMoveTheFile)
{
    PtyScreen screen(COLUMNS, 24);
    screen.program_dir().write_config("level=5\n");
    ASSERT_TRUE(screen.start({"help"}, env_without_named_file()));
    const std::string path = (home / ".config" / "blokfall" / "blokfall.cfg").string();
    EXPECT_TRUE(screen.wait_for_written("Highscores are saved in " + path + ".")) << screen.written();
}

}  // namespace
