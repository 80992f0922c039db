// Parses arbitrary command-line words (the bytes split at each NUL) into the
// settings, saves them and reads the file back, as the next run would: the
// parser must not read or write out of bounds, and the settings must come
// back unchanged. Words that end the program (help, a bad option) end the
// run there.

#include "config/config.h"
#include "frame/command_line.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard_internal.h"
#include "saving/saving.h"
#include "support/fake_platform.h"
#include "support/program_state.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t MAX_WORDS = 64;

std::vector<std::string> words_of(std::string_view bytes)
{
    std::vector<std::string> words;
    while (!bytes.empty() && words.size() < MAX_WORDS) {
        size_t end = std::min(bytes.find('\0'), bytes.size());
        words.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return words;
}

// False when the words ended the program.
bool parsed(const std::vector<std::string>& words)
{
    std::vector<const char*> pointers;
    for (const std::string& word : words)
        pointers.push_back(word.c_str());
    try {
        parse_command_line(pointers.data(), static_cast<int>(pointers.size()));
    } catch (const FakeExit&) {
        return false;
    }
    return true;
}

// What a new run starts from, with the saved file on the fake disk.
void start_new_run(const std::string& path)
{
    std::optional<std::string> file = fake_file(path);
    fake_reset();
    reset_program_state();
    config_file.path = path;
    if (file)
        fake_set_file(path, *file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = "/fuzz/blokfall.cfg";
    start_new_run(path);
    fake_throw_at_exit();
    if (!parsed(words_of(std::string_view(reinterpret_cast<const char*>(data), size))))
        return 0;
    const std::string settings = config_file_text();
    const BindingTable bindings = keyboard.bindings;
    if (save_config(LockWait::ON_SCREEN) != 1)
        std::abort();

    start_new_run(path);
    read_config();
    if (config_file_text() != settings || keyboard.bindings != bindings)
        std::abort();
    // Read back unchanged, the file is saved as it is.
    if (save_config(LockWait::ON_SCREEN) != 1 || fake_file(path) != settings)
        std::abort();
    return 0;
}
