// The file operations of the real platform, on real files in a folder of
// each test's own. Checks that need a failing disk or an unprivileged user
// run in a child process, so they run the same way under root.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t UNPRIVILEGED_ID = 65534;  // "nobody" and "nogroup"

void write_file(const std::string& path, std::string_view contents)
{
    std::ofstream file(path, std::ios::binary);
    file << contents;
}

std::string file_contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

mode_t permissions_of(const std::string& path)
{
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// Runs check in a child process; true when it returned true there.
bool true_in_child(const std::function<bool()>& check)
{
    pid_t child = fork();
    if (child == 0)
        _exit(check() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Root may write any file: become an ordinary user when the test runs as root.
bool drop_privileges()
{
    if (geteuid() != 0)
        return true;
    return setgid(UNPRIVILEGED_ID) == 0 && setuid(UNPRIVILEGED_ID) == 0;
}

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/blokfall-platform-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/blokfall.cfg";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
    std::string path;
};

TEST_F(PlatformFiles, ReadGivesEveryByteUpToTheLimit)
{
    using namespace std::string_literals;
    const std::string bytes = "a=1\r\n\x1a\0z\xff"s;
    write_file(path, bytes);
    EXPECT_EQ(platform_read_file(path, 1000), bytes);
    EXPECT_EQ(platform_read_file(path, 3), "a=1");
    EXPECT_EQ(platform_read_file(dir + "/missing", 1000), std::nullopt);

    const std::string big(100000, 'x');  // more than one read's chunk
    write_file(path, big);
    EXPECT_EQ(platform_read_file(path, big.size() + 1), big);
}

TEST_F(PlatformFiles, ReplaceWritesEverythingAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(platform_replace_file(path, "first\n"));
    EXPECT_EQ(file_contents(path), "first\n");
    const std::string second(50000, 's');
    ASSERT_TRUE(platform_replace_file(path, second));
    EXPECT_EQ(file_contents(path), second);
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});
}

TEST_F(PlatformFiles, PermissionsOfTheOldFileAreKept)
{
    write_file(path, "level=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform_replace_file(path, "level=2\n"));
    EXPECT_EQ(permissions_of(path), 0600u);
}

TEST_F(PlatformFiles, NewFileGetsReadWriteForTheOwnerUnderTheUmask)
{
    mode_t old_mask = umask(0027);
    bool replaced = platform_replace_file(path, "level=2\n");
    umask(old_mask);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(permissions_of(path), 0640u);
}

// A file size limit makes the first write short and the next one fail, as a
// full disk does.
TEST_F(PlatformFiles, FailedWriteLeavesTheOldFileByteForByte)
{
    const std::string old = "level=1\n[term]\nbg=1\n";
    write_file(path, old);
    EXPECT_TRUE(true_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10, 10};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               !platform_replace_file(path, std::string(200, 'x'));
    }));
    EXPECT_EQ(file_contents(path), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});
}

TEST_F(PlatformFiles, UnreplaceableFileGivesFalseAndStaysAsItWas)
{
    // A directory in the file's place cannot be replaced, not even by root.
    fs::create_directory(path);
    write_file(path + "/inside", "old");
    EXPECT_FALSE(platform_replace_file(path, "level=4\n"));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(file_contents(path + "/inside"), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});

    EXPECT_FALSE(platform_replace_file(dir + "/missing/blokfall.cfg", "level=4\n"));
}

TEST_F(PlatformFiles, ReadOnlyFileIsNotWritableForAnOrdinaryUser)
{
    const std::string read_only = dir + "/read-only.cfg";
    const std::string writable = dir + "/writable.cfg";
    write_file(read_only, "level=1\n");
    write_file(writable, "level=1\n");
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_TRUE(true_in_child([&] {
        return drop_privileges() && !platform_file_writable(read_only) &&
               platform_file_writable(writable) && platform_file_writable(dir + "/missing.cfg");
    }));
}

TEST_F(PlatformFiles, LinkedFileIsReplacedAndTheLinkStays)
{
    const std::string target = dir + "/real/blokfall.cfg";
    fs::create_directory(dir + "/real");
    write_file(target, "level=1\n");
    ASSERT_EQ(symlink("real/blokfall.cfg", path.c_str()), 0);
    ASSERT_TRUE(platform_replace_file(path, "level=2\n"));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(file_contents(target), "level=2\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"blokfall.cfg", "real"}));
}

// A shared game folder: the folder belongs to root, the file may be written
// by everyone.
TEST_F(PlatformFiles, FileInAFolderThatCannotBeWrittenIsRewrittenInPlace)
{
    write_file(path, std::string(300, 'o'));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    struct stat before{};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_TRUE(true_in_child([&] {
        return drop_privileges() && platform_replace_file(path, "level=2\n");
    }));
    struct stat after{};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
    EXPECT_EQ(file_contents(path), "level=2\n");
    EXPECT_EQ(permissions_of(path), 0666u);
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});
}

TEST_F(PlatformFiles, FailedRewriteInPlaceLeavesTheOldFile)
{
    const std::string old = "level=1\n[term]\nbg=1\n";
    write_file(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_TRUE(true_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{10, 10};
        return drop_privileges() && setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               !platform_replace_file(path, std::string(200, 'x'));
    }));
    EXPECT_EQ(file_contents(path), old);
}

// The next save overwrites what a save killed midway left behind.
TEST_F(PlatformFiles, TemporaryFileOfAKilledSaveDoesNotStay)
{
    write_file(path, "level=1\n");
    EXPECT_FALSE(true_in_child([&] {
        rlimit limit{10, 10};  // SIGXFSZ ends the child in the middle of its write
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 && platform_replace_file(path, std::string(200, 'x'));
    }));
    EXPECT_EQ(entries(), (std::vector<std::string>{"blokfall.cfg", "blokfall.cfg.tmp"}));
    ASSERT_TRUE(platform_replace_file(path, "level=2\n"));
    EXPECT_EQ(file_contents(path), "level=2\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});
}

TEST_F(PlatformFiles, RootKeepsTheOwnerAndModeOfAnotherUsersFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to own a file for another user";
    write_file(path, "level=1\n");
    ASSERT_EQ(chown(path.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform_replace_file(path, "level=2\n"));
    struct stat status{};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, UNPRIVILEGED_ID);
    EXPECT_EQ(status.st_gid, UNPRIVILEGED_ID);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(file_contents(path), "level=2\n");
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    EXPECT_TRUE(true_in_child([&] { return drop_privileges() && platform_replace_file(path, "level=3\n"); }));
    EXPECT_EQ(file_contents(path), "level=3\n");
}

// Whether another process could lock the lock file now.
bool lock_is_free(const std::string& lock_path)
{
    return true_in_child([&] {
        int fd = open(lock_path.c_str(), O_RDONLY);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
}

TEST_F(PlatformFiles, LockIsHeldOnTheFileBesideUntilLetGo)
{
    int lock = platform_lock_file(path);
    ASSERT_GE(lock, 0);
    EXPECT_FALSE(lock_is_free(path + ".lock"));
    platform_unlock_file(lock);
    EXPECT_TRUE(lock_is_free(path + ".lock"));
}

// Where no lock file can be made, the file itself is locked: saves there
// rewrite it in place, so it stays the same file.
TEST_F(PlatformFiles, LockInAFolderThatCannotBeWrittenIsOnTheFile)
{
    write_file(path, "level=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_TRUE(true_in_child([&] {
        if (!drop_privileges())
            return false;
        int lock = platform_lock_file(path);
        bool held = lock >= 0 && !lock_is_free(path);
        platform_unlock_file(lock);
        return held && lock_is_free(path);
    }));
}

TEST_F(PlatformFiles, MissingFoldersAreMadeForTheOwnerOnly)
{
    const std::string folder = dir + "/config/blokfall";
    mode_t old_mask = umask(0022);
    bool made = platform_make_directories(folder);
    umask(old_mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(permissions_of(dir + "/config"), 0700u);
    EXPECT_EQ(permissions_of(folder), 0700u);
    EXPECT_TRUE(platform_make_directories(folder));
    write_file(dir + "/file", "x");
    EXPECT_FALSE(platform_make_directories(dir + "/file/blokfall"));
}

TEST_F(PlatformFiles, ExistingRegularFilesAndTheProgramsOwnPath)
{
    write_file(path, "level=1\n");
    EXPECT_TRUE(platform_file_exists(path));
    EXPECT_FALSE(platform_file_exists(dir));
    EXPECT_FALSE(platform_file_exists(dir + "/missing"));
    EXPECT_EQ(platform_executable_path(), fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
