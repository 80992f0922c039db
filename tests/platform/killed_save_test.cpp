// Saves rewritten in place (where no temporary file can take the file's
// place) killed at random moments, on the real file system: the file must
// always read as the old text or the whole new one.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int KILLS = 200;
constexpr int LONGEST_KILL_DELAY_US = 3000;

std::string file_contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The text without the line feeds a rewrite in place pads it with, which
// every reader takes as empty lines.
std::string without_padding(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A configuration of many lines and one of few, so that each save in place
// makes the file longer or shorter.
std::string long_text()
{
    std::string text = "level=3\n[stdin]\nleft=j\n[term]\n";
    for (int i = 0; i < 60; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
    return text;
}

const std::string SHORT_TEXT = "level=9\n[stdin]\nleft=h\n";

// Saves the two texts in turn until it is killed.
[[noreturn]] void save_forever(const std::string& path)
{
    for (;;) {
        if (!platform_replace_file(path, long_text()) || !platform_replace_file(path, SHORT_TEXT))
            _exit(1);
    }
}

TEST(KilledSaves, SaveInPlaceKilledAtAnyMomentLeavesTheOldOrTheNewText)
{
    char pattern[] = "/tmp/blokfall-kills-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/blokfall.cfg";
    std::ofstream(path) << SHORT_TEXT;
    fs::create_directory(path + ".tmp");  // the temporary name is taken: saves go in place

    const std::set<std::string> whole = {without_padding(long_text()), without_padding(SHORT_TEXT)};
    std::set<std::string> seen;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, LONGEST_KILL_DELAY_US);
    for (int kill_number = 0; kill_number < KILLS; ++kill_number) {
        pid_t child = fork();
        if (child == 0)
            save_forever(path);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saves failed";
        std::string text = without_padding(file_contents(path));
        ASSERT_EQ(whole.count(text), 1u) << "kill " << kill_number << " left:\n" << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen, whole) << "every kill found the same text: the saves did not run";
    fs::remove_all(dir);
}

}  // namespace
