// Feeds arbitrary bytes to the configuration reader as blokfall.cfg and saves
// what it read, to find any byte sequence that reads or writes out of bounds.
// The file lives in the fake platform's table.

#include "config/config.h"
#include "drawing/drawing.h"
#include "highscores/highscores.h"
#include "keyboard/keyboard.h"
#include "saving/saving.h"
#include "support/fake_platform.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fake_reset();
    reset_config();
    reset_keyboard();
    reset_drawing();
    reset_highscores();
    fake_set_file(config_file.path, std::string_view(reinterpret_cast<const char*>(data), size));

    read_config();
    if (save_config(LockWait::ON_SCREEN) != 1)
        std::abort();
    // The saved file must read and save again.
    reset_keyboard();
    read_config();
    if (save_config(LockWait::ON_SCREEN) != 1)
        std::abort();
    return 0;
}
