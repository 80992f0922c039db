/*
 * Tests load_highscores and print_highscores against a configuration file kept on the fake
 * platform. SetUp points config_file.path at that file in the test folder, so both functions find
 * it there.
 */
#include <string>

#include "config/config.h"
#include "highscore_fixture.h"

namespace {

// The configuration file lives on the fake platform.
class HighscoreStorage : public HighscoreFileTest {
protected:
    void SetUp() override
    {
        HighscoreFileTest::SetUp();
        config_file.path = path_of("blokfall.cfg");
    }
};

TEST_F(HighscoreStorage, LoadMergesTheGivenFileAndTheConfiguration)
{
    // Before any configuration file exists, loading with no path reports false. Afterwards a null
    // path still merges the configuration, and the CFG entry seen before is not added a second
    // time.
    EXPECT_FALSE(load_highscores(nullptr));
    write_file("blokfall.cfg", "level=3\n[hiscore]\n" + line_of("CFG", 8000));
    std::string other = write_file("other", line_of("OTHER", 9000) + line_of("CFG", 8000));
    EXPECT_TRUE(load_highscores(other.c_str()));
    EXPECT_EQ(table_words(), (Words{"OTHER 9000", "CFG 8000"}));
    EXPECT_TRUE(load_highscores(nullptr));
    EXPECT_EQ(table_words(), (Words{"OTHER 9000", "CFG 8000"}));
}

TEST_F(HighscoreStorage, PrintedListComesFromTheConfiguration)
{
    // The printout is built from what is in the configuration file at the time of the call.
    print_highscores();
    EXPECT_EQ(fake_take_output(), "No saved scores\n");
    write_file("blokfall.cfg", "[hiscore]\n" + encode_highscore_entry(make_entry("ANNA", 123456, 0, 5, 42)) + "\n");
    print_highscores();
    EXPECT_EQ(fake_take_output(),
              "    Name      Score  Lvl  Lines\n"
              " 1. ANNA     123456  0-5    42 \n");
}

}  // namespace
