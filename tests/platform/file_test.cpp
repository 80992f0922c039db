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
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// Through the temporary file and in place (a folder in the temporary
// file's way), whatever the umask says.
TEST_F(PlatformFiles, PermissionsOfTheOldFileAreKept)
{
    mode_t old_mask = umask(0077);
    for (bool in_place : {false, true}) {
        if (in_place)
            fs::create_directory(path + ".tmp");
        for (mode_t mode : {0600, 0604, 0640, 0664, 0666, 0755}) {
            SCOPED_TRACE(testing::Message() << (in_place ? "in place, " : "renamed, ") << std::oct << mode);
            write_file(path, "level=1\n");
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            EXPECT_TRUE(platform_replace_file(path, "level=2\n"));
            EXPECT_EQ(file_contents(path), "level=2\n");
            EXPECT_EQ(permissions_of(path), mode);
        }
    }
    umask(old_mask);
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
    write_file(path + ".tmp", "level=");
    ASSERT_TRUE(platform_replace_file(path, "level=2\n"));
    EXPECT_EQ(file_contents(path), "level=2\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"blokfall.cfg"});
}

// Over the file size limit the write fails as on a full disk: the signal
// that limit raises does not end the process, and the temporary file goes.
TEST_F(PlatformFiles, SaveOverTheFileSizeLimitFailsAndLeavesNoTemporaryFile)
{
    const std::string old = "level=1\n[term]\nbg=1\n";
    write_file(path, old);
    EXPECT_TRUE(true_in_child([&] {
        rlimit limit{10, 10};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 && !platform_replace_file(path, std::string(200, 'x'));
    }));
    EXPECT_EQ(file_contents(path), old);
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

// Whether another process could lock the file or folder now.
bool lock_is_free(const std::string& lock_path)
{
    return true_in_child([&] {
        int fd = open(lock_path.c_str(), O_RDONLY);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
}

TEST_F(PlatformFiles, LockIsHeldOnTheFileBesideUntilLetGo)
{
    int lock = platform_open_lock(path);
    ASSERT_GE(lock, 0);
    EXPECT_TRUE(lock_is_free(path + ".lock"));
    ASSERT_TRUE(platform_try_lock(lock));
    EXPECT_FALSE(lock_is_free(path + ".lock"));
    EXPECT_TRUE(lock_is_free(dir));

    int second = platform_open_lock(path);
    ASSERT_GE(second, 0);
    EXPECT_FALSE(platform_try_lock(second)) << "taken without waiting, or refused at once";
    platform_unlock_file(lock);
    EXPECT_TRUE(platform_try_lock(second));
    platform_unlock_file(second);
    EXPECT_TRUE(lock_is_free(path + ".lock"));
}

// A lock file that a save could not rely on, or none at all where the
// folder may not be written: the folder is locked, never the file that a
// save renames away.
TEST_F(PlatformFiles, UnusableLockFileLocksTheFolder)
{
    write_file(path, "level=1\n");
    const std::string lock_path = path + ".lock";
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a link to the file", [&] { ASSERT_EQ(symlink("blokfall.cfg", lock_path.c_str()), 0); }},
        {"a folder", [&] { fs::create_directory(lock_path); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock_path.c_str(), 0644), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        make();
        int lock = platform_open_lock(path);
        ASSERT_GE(lock, 0);
        ASSERT_TRUE(platform_try_lock(lock));
        EXPECT_FALSE(lock_is_free(dir));
        EXPECT_TRUE(lock_is_free(path));
        platform_unlock_file(lock);
        fs::remove_all(lock_path);
    }

    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    EXPECT_TRUE(true_in_child([&] {
        if (!drop_privileges())
            return false;
        int lock = platform_open_lock(path);
        bool held = lock >= 0 && platform_try_lock(lock) && !lock_is_free(dir) && lock_is_free(path);
        platform_unlock_file(lock);
        return held && lock_is_free(dir);
    }));
}

// Checks, in a child that an open() waiting forever would fail by its
// alarm, that the thing at path is neither read nor written nor replaced.
bool left_alone(const std::string& path)
{
    return true_in_child([&] {
        alarm(5);
        return !platform_read_file(path, 100) && !platform_file_writable(path) &&
               platform_file_kind(path) == FileKind::OTHER && !platform_replace_file(path, "level=2\n");
    });
}

// What a FIFO, a folder or a device node is, after the attempts.
struct NodeKind {
    std::string name;
    bool (*is)(const struct stat&);
};

void expect_odd_configurations_left_alone(const std::string& dir, const std::vector<NodeKind>& kinds)
{
    for (const NodeKind& kind : kinds) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(kind.name + (linked ? " behind a link" : ""));
            const std::string config = dir + "/" + (linked ? "link.cfg" : kind.name);
            if (linked) {
                ASSERT_EQ(symlink(kind.name.c_str(), config.c_str()), 0);
            }
            EXPECT_TRUE(left_alone(config));
            struct stat status{};
            ASSERT_EQ(stat(config.c_str(), &status), 0);
            EXPECT_TRUE(kind.is(status));
            EXPECT_FALSE(fs::exists(config + ".tmp"));
            if (linked)
                fs::remove(config);
        }
    }
}

TEST_F(PlatformFiles, FifoOrFolderAsTheConfigurationIsLeftAlone)
{
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0666), 0);
    fs::create_directory(dir + "/folder");
    expect_odd_configurations_left_alone(dir, {{"fifo", [](const struct stat& s) { return S_ISFIFO(s.st_mode); }},
                                               {"folder", [](const struct stat& s) { return S_ISDIR(s.st_mode); }}});
}

TEST_F(PlatformFiles, DeviceNodeAsTheConfigurationIsLeftAlone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may make a device node, even in a folder of its own";
    // The zero device, which never ends: a read of it would fill memory.
    ASSERT_EQ(mknod((dir + "/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    expect_odd_configurations_left_alone(dir, {{"zero", [](const struct stat& s) { return S_ISCHR(s.st_mode); }}});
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
